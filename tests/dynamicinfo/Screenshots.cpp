// Not a test: grabs the three windows to PNG files in KORVANE_SCREENSHOTS (default: the current
// folder) for a person to look at. Run it under xvfb-run for a real window system.
#include "duplicates/DuplicateSearchWindow.h"
#include "dynamicinfo/CandidateDynamicInfoWindow.h"
#include "dynamicinfo/DynamicInfoFieldsWindow.h"
#include "dynamicinfo/ValueGrid.h"
#include "platform/ui/ChoiceControls.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

QString target(const char* name)
{
    const QString dir = qEnvironmentVariable("KORVANE_SCREENSHOTS", QDir::currentPath());
    return dir + QLatin1Char('/') + QString::fromLatin1(name);
}

/// The window with its open drop-down list painted where it shows on the screen.
QPixmap withPopup(QWidget* window, QComboBox* box)
{
    QPixmap shot = window->grab();
    QWidget* popup = box->view()->window();
    if (popup->isVisible()) {
        QPainter p(&shot);
        p.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    return shot;
}

} // namespace

class Screenshots : public MaintenanceFixture {};

TEST_F(Screenshots, Windows)
{
    if (qEnvironmentVariableIsSet("KORVANE_ENGLISH")) {
        languages.registerFolder(QStringLiteral(KORVANE_SOURCE_DIR "/lang"));
        languages.setCurrentLanguage(1033);
    }
    {
        DynamicInfoFieldsWindow w(context());
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::mouseClick(w.m_groupCombo, Qt::LeftButton);
        withPopup(&w, w.m_groupCombo).save(target("DynamicInfoFieldsWindow.png"));
        w.m_groupCombo->hidePopup();
    }
    {
        database.exec(QStringLiteral("update TCONFIGINFDIN set STIPOCAMPOCOMPL = 'básico;Intermediário;Avançado' where DWCAMPOINFDIN = 1"));
        CandidateDynamicInfoWindow w(context());
        w.LoadCandidate(1);
        w.show();
        QApplication::setActiveWindow(&w);
        w.m_valueGrid->grab();  // lays the grid out
        const QRect cell = w.m_valueGrid->visualRect(w.m_valueGrid->model()->index(0, 1));
        QTest::mouseClick(w.m_valueGrid->viewport(), Qt::LeftButton, {}, cell.center());
        withPopup(&w, w.m_listCombo).save(target("CandidateDynamicInfoWindow.png"));
        w.m_listCombo->hidePopup();
    }
    {
        DuplicateSearchWindow w(context());
        w.setCriteria({QStringLiteral("Silva"), {}, {}, {}, {}, {}, {}});
        w.checkComparison(DuplicateSearchWindow::Comparison::Name);
        w.runSearch(1);
        w.show();
        QApplication::setActiveWindow(&w);
        w.grab().save(target("DuplicateSearchWindow.png"));
    }
}
