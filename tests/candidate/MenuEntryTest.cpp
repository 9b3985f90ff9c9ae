#include "app/Windows.h"
#include "candidate/CandidateWindow.h"
#include "core/MainWindow.h"
#include "merge/DocumentMergeDialog.h"
#include "search/CandidateFilterWindow.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <utility>

/// "Cadastro de Candidatos" as the program wires it: F2, the menu item and the tool button.
class CandidateMenuEntry : public MaintenanceFixture {
protected:
    CandidateMenuEntry()
    {
        form = std::make_unique<MainWindow>(appContext);
        registerWindows(*form, appContext);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    ~CandidateMenuEntry() override { form.reset(); }

    AppContext appContext = context();
    std::unique_ptr<MainWindow> form;
};

TEST_F(CandidateMenuEntry, F2TheMenuAndTheToolButtonOpenTheWindowWithNoCandidate)
{
    QStringList states;
    services.onModal = [&states](QDialog& d) {
        auto& window = dynamic_cast<CandidateWindow&>(d);
        states << (window.dataSet().isActive() ? QStringLiteral("loaded") : QStringLiteral("empty"));
        return int(QDialog::Rejected);
    };
    QTest::keyClick(form.get(), Qt::Key_F2);
    QAction* item = form->findAction(QStringLiteral("CadastrodeCandidatos1"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QToolButton* button = form->toolButton(QStringLiteral("ToolButton5"));
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(states, (QStringList{QStringLiteral("empty"), QStringLiteral("empty"), QStringLiteral("empty")}));
}

/// "Consulta Seleção Candidatos" as the program wires it: its result opens the candidate window
/// ("Visualizar CV") and the merge dialog ("Imprimir CV") through the program's own openers.
TEST_F(CandidateMenuEntry, TheFilterOpensTheCandidateWindowAndTheMergeDialogOnItsResult)
{
    QTemporaryDir out;
    int firstFound = 0, shown = 0;
    services.onModal = [&](QDialog& d) {
        d.show();  // as a modal run shows it
        if (auto* filter = dynamic_cast<CandidateFilterWindow*>(&d)) {
            QTest::mouseClick(filter->findChild<QToolButton*>(QStringLiteral("runButton")), Qt::LeftButton);  // Executar
            firstFound = filter->result().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
            QTest::mouseClick(filter->findChild<QToolButton*>(QStringLiteral("viewCvButton")), Qt::LeftButton);  // Visualizar CV
            QTest::mouseClick(filter->findChild<QToolButton*>(QStringLiteral("printCvButton")), Qt::LeftButton);  // Imprimir CV
        } else if (auto* candidate = dynamic_cast<CandidateWindow*>(&d)) {
            shown = candidate->dataSet().fieldByName(QStringLiteral("DWCANDIDATO")).asInteger();
        } else if (auto* merge = dynamic_cast<DocumentMergeDialog*>(&d)) {
            for (auto [edit, text] : {std::pair{merge->fneArqModelo(), QStringLiteral(KORVANE_SOURCE_DIR "/merge/templates/curriculo.rtf")},
                                      std::pair{merge->deGravarArq(), out.path()}}) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, text);
            }
            QTest::mouseClick(merge->findChild<QPushButton*>(QStringLiteral("mergeButton")), Qt::LeftButton);  // Mesclar Dados
        }
        d.hide();
        return int(QDialog::Rejected);
    };
    QAction* item = form->findAction(QStringLiteral("ConsultaSeleoCandidatos1"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(services.modalWindows,
              (QStringList{QStringLiteral("TfcsCandidatoFiltroSQL"), QStringLiteral("TFrmAP001_010"), QStringLiteral("TfDlgMesclaDoc")}));
    EXPECT_GT(firstFound, 0);
    EXPECT_EQ(shown, firstFound);
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('\n')).toStdString();
    // The filter's result carries the candidate's name only under its label, never as SNOME, so the
    // merged document takes the name given to a document without a candidate's name.
    const QString document = QDir(out.path()).filePath(QStringLiteral("curriculo.rtf"));
    EXPECT_EQ(services.opened, QStringList{document});
    EXPECT_TRUE(QFileInfo(document).isFile());
}
