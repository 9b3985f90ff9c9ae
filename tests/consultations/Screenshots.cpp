// Not a test: grabs the four windows of the management consultations on the demo agency, in
// Portuguese and in English, to PNG files in KORVANE_SCREENSHOTS (default: the current folder),
// with their reports as PDF beside them, for a person to look at. Run it under xvfb-run.
#include "consultations/CandidatesByFunctionWindow.h"
#include "consultations/CandidatesByReceiptWayWindow.h"
#include "consultations/SelectionProcessConsultationWindow.h"
#include "consultations/VacancyConsultationWindow.h"
#include "platform/ui/DateEdit.h"
#include "tests/consultations/ConsultationFixture.h"

#include "ui_CountWindow.h"
#include "ui_VacancyConsultationWindow.h"
#include "ui_SelectionProcessConsultationWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// The folder is taken from KORVANE_SCREENSHOTS, or the current directory if unset. It has no
// trailing slash, so callers add '/'.
QString folder()
{
    return qEnvironmentVariable("KORVANE_SCREENSHOTS", QDir::currentPath());
}

} // namespace

/// The demo agency as `korvane-prepare-db --demo` fills it (300 candidates).
class Screenshots : public ConsultationFixture {
protected:
    // Registering the lang folder is what lets the test switch languages.
    Screenshots() : ConsultationFixture(300) { Languages().registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang")); }
    // Restores the base language so tests run after this one are unaffected.
    ~Screenshots() override { Languages().setCurrentLanguage(kBaseLanguage); }

    void save(QWidget* w, const QString& name)
    {
        // Lets pending layout and paint events run before grabbing.
        QApplication::processEvents();
        // For example, "CandidatesByFunctionWindow_dados" in the second language saves
        // folder/CandidatesByFunctionWindow_dados_en.png.
        w->grab().save(folder() + QLatin1Char('/') + name + suffix + QStringLiteral(".png"));
    }
    /// Saves the next report previewed as a PDF of this name.
    void keepReport(const QString& name)
    {
        // Replaces any earlier handler. It finds the preview's save-as-PDF action and toolbar,
        // queues the file path, and clicks the action. It returns Rejected in every case, so the
        // preview closes. If the action or toolbar is missing, nothing is saved.
        services.onModal = [this, name](QDialog& d) {
            auto* saveAction = d.findChild<QAction*>(QStringLiteral("actSalvarPdf"));
            auto* bar = d.findChild<QToolBar*>();
            if (!saveAction || !bar)
                return int(QDialog::Rejected);
            // Queued in services.paths before the click that asks for a file name.
            services.paths.push_back(folder() + QLatin1Char('/') + name + suffix + QStringLiteral(".pdf"));
            QTest::mouseClick(bar->widgetForAction(saveAction), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }

    template <typename Window>
    void countWindow(const QString& name)
    {
        Window w(context());
        w.show();
        QApplication::setActiveWindow(&w);
        Ui::CountWindow& f = w.form();
        // A wide period covers all the demo data.
        typeInto(f.firstDateEdit, QStringLiteral("01012000"));
        typeInto(f.lastDateEdit, QStringLiteral("31122026"));
        clickAction(f.toolBar, f.countAction);
        // The data tab is saved first, then the chart tab after the count.
        save(&w, name + QStringLiteral("_dados"));
        f.pages->setCurrentWidget(f.chartTab);
        save(&w, name);
        // Set before printing so the handler is in place when the preview opens.
        keepReport(name + QStringLiteral("_report"));
        clickAction(f.toolBar, f.printAction);
    }

    void vacancyWindow()
    {
        VacancyConsultationWindow w(context());
        w.show();
        QApplication::setActiveWindow(&w);
        Ui::VacancyConsultationWindow& f = w.form();
        save(&w, QStringLiteral("VacancyConsultationWindow_criterios"));
        click(f.filterButton);
        save(&w, QStringLiteral("VacancyConsultationWindow_listagem"));
        f.pages->setCurrentWidget(f.criteriaTab);
        choose(f.summaryRadio);
        // For each grouping, the window returns to criteria, chooses the grouping, filters, and
        // saves the chart tab.
        for (auto [radio, name] : {std::pair{f.byCompanyRadio, "empresa"}, std::pair{f.bySegmentRadio, "segmento"},
                                   std::pair{f.bySituationRadio, "situacao"}}) {
            f.pages->setCurrentWidget(f.criteriaTab);
            choose(radio);
            click(f.filterButton);
            f.pages->setCurrentWidget(f.chartTab);
            save(&w, QStringLiteral("VacancyConsultationWindow_grafico_") + QString::fromLatin1(name));
        }
        f.pages->setCurrentWidget(f.criteriaTab);
        choose(f.byCompanyRadio);
        keepReport(QStringLiteral("VacancyConsultationWindow_resumo_report"));
        click(f.printButton);
    }

    void selectionWindow()
    {
        SelectionProcessConsultationWindow w(context());
        w.show();
        QApplication::setActiveWindow(&w);
        click(w.form().filterButton);
        save(&w, QStringLiteral("SelectionProcessConsultationWindow"));
        keepReport(QStringLiteral("SelectionProcessConsultationWindow_report"));
        click(w.form().printButton);
    }

    QString suffix;
};

TEST_F(Screenshots, Windows)
{
    // Each window is captured once per language. Only 1033 adds the "_en" suffix, so the two sets
    // of files sit side by side.
    for (const int language : {1046, 1033}) {
        Languages().setCurrentLanguage(language);
        suffix = language == 1033 ? QStringLiteral("_en") : QString();
        countWindow<CandidatesByFunctionWindow>(QStringLiteral("CandidatesByFunctionWindow"));
        countWindow<CandidatesByReceiptWayWindow>(QStringLiteral("CandidatesByReceiptWayWindow"));
        vacancyWindow();
        selectionWindow();
    }
    // Errors are collected across both passes and reported together.
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QStringLiteral("; ")).toStdString();
}
