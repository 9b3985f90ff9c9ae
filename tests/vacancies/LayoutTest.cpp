/*
 * Checks the layout of the company, vacancy and selection-process windows, and the order in which
 * the Tab key walks their fields. visibleControls collects each operator-facing control together
 * with its rectangle in window coordinates. check shows a window and then requires more than five
 * such controls. It also requires each label and tool button to be at least as wide as its size
 * hint, each control to lie inside the window, and no two controls to intersect. If asked, it
 * saves a screenshot. tabChain records the focused object name before each Tab press, so its list
 * begins with the field focused when the window is shown.
 */
#include "tests/vacancies/VacancyFixture.h"
#include "vacancies/CompanyWindow.h"
#include "vacancies/SelectionProcessDialog.h"
#include "vacancies/VacancyWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

/// The controls an operator reads or uses, where they are on the window.
QList<std::pair<QWidget*, QRect>> visibleControls(QWidget* window)
{
    QList<std::pair<QWidget*, QRect>> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Only these five widget kinds count, so frames, group boxes and other containers never
        // take part in the overlap check.
        const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QToolButton*>(w);
        // Line edits inside combo boxes and buttons inside edits belong to their control.
        const bool part = qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QLineEdit*>(w->parentWidget());
        // isVisibleTo answers relative to the window, so controls hidden inside it are left out
        // even though the window itself is now shown.
        if (control && !part && w->isVisibleTo(window))
            out.append({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
    }
    return out;
}

} // namespace

/// Each window in both languages: every label shows its whole text, no two controls overlap.
/// With KORVANE_SCREENSHOT_DIR set, each window is also saved there as a PNG to be looked at.
class LayoutTest : public VacancyFixture {
protected:
    void check(QDialog& window, const QString& name)
    {
        window.show();
        // Pending show and layout events run here, so sizes and positions are final before they
        // are measured.
        QApplication::processEvents();
        const auto controls = visibleControls(&window);
        // An empty list would make every check below pass without testing anything.
        EXPECT_GT(controls.size(), 5);
        for (const auto& [w, rect] : controls) {
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // A label narrower than its size hint would cut off its text; the message names
                // the window and the label's text.
                EXPECT_GE(label->width(), label->sizeHint().width()) << name.toStdString() << ": " << label->text().toStdString();
            }
            if (auto* button = qobject_cast<QToolButton*>(w)) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << name.toStdString() << ": " << button->text().toStdString();
            }
            EXPECT_TRUE(window.rect().contains(rect)) << name.toStdString() << ": " << w->objectName().toStdString();
        }
        // Each pair is compared once, with j above i, so 10 controls give 45 comparisons.
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
                    << name.toStdString() << ": " << controls[i].first->objectName().toStdString() << " overlaps "
                    << controls[j].first->objectName().toStdString();
        const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
        // An unset or empty variable skips saving; otherwise the file is named after the window
        // and language, such as VacancyWindow-en.png.
        if (!folder.isEmpty())
            window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

TEST_F(LayoutTest, TheThreeWindowsInBothLanguages)
{
    // English is registered once before the loop, so switching to 1033 has a language file to
    // load.
    registerEnglish();
    for (int language : {1046, 1033}) {
        languages.setCurrentLanguage(language);
        // 1046 gets the -pt suffix and any other language gets -en, which keeps the screenshots of
        // the two passes apart.
        const QString suffix = language == 1046 ? QStringLiteral("-pt") : QStringLiteral("-en");
        {
            // Each window lives in its own scope, so it is destroyed before the next one is built.
            CompanyWindow w(context());
            check(w, QStringLiteral("CompanyWindow") + suffix);
        }
        {
            VacancyWindow w(context());
            check(w, QStringLiteral("VacancyWindow") + suffix);
        }
        {
            SelectionProcessDialog w(context());
            // Loading candidate 10's entry on vacancy 1 gives the dialog's fields real content to
            // lay out.
            w.prepareEdit(10, 1);
            check(w, QStringLiteral("SelectionProcessDialog") + suffix);
        }
    }
}

namespace {

/// The controls the focus visits from the window's first field, Tab after Tab.
QStringList tabChain(QDialog& window, int steps)
{
    QStringList chain;
    for (int i = 0; i < steps; ++i) {
        QWidget* at = window.focusWidget();
        // A missing focus widget is recorded as an empty name rather than stopping the chain.
        chain << (at ? at->objectName() : QString());
        // The key goes to the focused widget, so Qt moves focus to the next control in the
        // window's tab order.
        QTest::keyClick(at, Qt::Key_Tab);
    }
    return chain;
}

} // namespace

TEST_F(LayoutTest, TabVisitsTheFieldsInReadingOrder)
{
    {
        CompanyWindow w(context());
        w.show();
        // The chain starts at EdtDescricao, the field that holds focus when the window is first
        // shown.
        EXPECT_EQ(tabChain(w, 15), QStringLiteral("EdtDescricao companyNameEdit dbeCnpj addressEdit districtEdit postcodeEdit cityEdit dbcbUf phone1AreaEdit phone1Edit "
                                                  "phone2AreaEdit phone2Edit contactEdit emailEdit furtherInfoMemo").split(QLatin1Char(' ')));
    }
    {
        VacancyWindow w(context());
        w.show();
        // After the twelfth step focus has already left situationListButton, so the next tabChain
        // call continues from the control after it.
        EXPECT_EQ(tabChain(w, 12), QStringLiteral("EdtDescricao companyCombo consultantEdit salaryEdit dbcbSegmento segmentListButton dbcbtipoVaga "
                                                  "vacancyTypeListButton openingDateEdit closingDateEdit dbcbSituacao situationListButton").split(QLatin1Char(' ')));
        // Advertised-in comes after the tool bar.
        EXPECT_TRUE(tabChain(w, 12).contains(QStringLiteral("dbcbTipoAnuncio")));
    }
    {
        SelectionProcessDialog w(context());
        w.prepareEdit(10, 1);
        w.show();
        EXPECT_EQ(tabChain(w, 6), QStringLiteral("vacancyCombo vacancyButton selectionDateEdit statusCombo statusListButton followUpMemo").split(QLatin1Char(' ')));
    }
}
