#pragma once

#include "core/DataModule.h"
#include "core/Localization.h"
#include "platform/i18n/LanguageManager.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

/// A program folder with AP001.INI on a fresh database, a data module, the fake desktop, and the
/// hands of an operator: typing, clicking, and saving a previewed report as PDF to read it back.
class ConsultationFixture : public ::testing::Test {
protected:
    /// `demoCandidates` > 0: on the demo agency of that many candidates.
    explicit ConsultationFixture(int demoCandidates = 0) : database(demoCandidates)
    {
        testing_support::writeProgramIni(appDir, database.path());
        dataModule = std::make_unique<DataModule>(appDir, &services);
    }
    ~ConsultationFixture() override { dataModule.reset(); }
    AppContext context() { return AppContext{*dataModule, services, Languages(), appDir}; }
    static QString u(const char* s) { return QString::fromUtf8(s); }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    /// Clicks a radio button on its indicator, where a click chooses it.
    void choose(QWidget* radio)
    {
        const int indicator = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(indicator / 2 + 1, radio->height() / 2));
    }
    /// Clicks the tool button that shows an action.
    void clickAction(QToolBar* bar, QAction* action)
    {
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        click(button);
    }
    /// Types into an edit from its start, as the operator does (a date edit's mask takes digits).
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, text);
    }
    /// Every cell of a view's model, row by row, cells joined by "|".
    static QStringList rowsOf(QAbstractItemView* view)
    {
        QStringList rows;
        QAbstractItemModel* m = view->model();
        while (m->canFetchMore({}))
            m->fetchMore({});
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString().trimmed();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    static QStringList titlesOf(QAbstractItemView* view)
    {
        QStringList titles;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            titles << view->model()->headerData(c, Qt::Horizontal).toString();
        return titles;
    }

    /// From now on every report preview is saved as PDF by its "Salvar como PDF" button and
    /// closed; previewedText() reads the last one back.
    void savePreviewsAsPdf()
    {
        services.onModal = [this](QDialog& d) {
            if (d.objectName() != QStringLiteral("ReportPreview"))
                return int(QDialog::Rejected);
            auto* save = d.findChild<QAction*>(QStringLiteral("actSalvarPdf"));
            auto* bar = d.findChild<QToolBar*>();
            EXPECT_TRUE(save && bar);
            if (!save || !bar)
                return int(QDialog::Rejected);
            // KORVANE_SCREENSHOTS keeps the reports beside the windows' pictures.
            const QString kept = qEnvironmentVariable("KORVANE_SCREENSHOTS");
            const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
            lastPdf = kept.isEmpty() ? dir.path() + QStringLiteral("/preview%1.pdf").arg(++previews)
                                     : kept + QLatin1Char('/') + name + QStringLiteral("%1.pdf").arg(++previews);
            services.paths.push_back(lastPdf);
            QTest::mouseClick(bar->widgetForAction(save), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }
    /// The pages of a PDF as pdftotext -layout reads them.
    static QStringList pdfPages(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000));
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    QStringList previewedPages() { return lastPdf.isEmpty() ? QStringList() : pdfPages(lastPdf); }
    /// The first page of the last previewed report as a picture (pdftoppm, 50 dots per inch).
    QImage previewedPicture()
    {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), lastPdf,
                                             dir.path() + QStringLiteral("/page")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QImage(dir.path() + QStringLiteral("/page-1.png"));
    }
    /// Whether a colour is painted somewhere on a picture.
    static bool shows(const QImage& picture, QColor wanted)
    {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - wanted.red()) < 6 && std::abs(c.green() - wanted.green()) < 6 && std::abs(c.blue() - wanted.blue()) < 6)
                    return true;
            }
        return false;
    }
    /// Keeps pictures of a window, in Portuguese and in English, when KORVANE_SCREENSHOTS names a
    /// folder.
    static void keepPicture(QWidget* w, const QString& name)
    {
        const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        Languages().registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
        Languages().setCurrentLanguage(1033);
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral("_en.png"));
        Languages().setCurrentLanguage(kBaseLanguage);
    }

    testing_support::TestDatabase database;
    QTemporaryDir dir;
    QString appDir = dir.path() + QLatin1Char('/');
    testing_support::FakeServices services;
    std::unique_ptr<DataModule> dataModule;
    QString lastPdf;
    int previews = 0;
};
