#include "app/Windows.h"
#include "candidate/uAP001_010.h"
#include "core/uMainForm.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

/// "Cadastro de Candidatos" as the program wires it: F2, the menu item and the tool button.
class CandidateMenuEntry : public MaintenanceFixture {
protected:
    CandidateMenuEntry()
    {
        form = std::make_unique<TMainForm>(appContext);
        registerWindows(*form, appContext);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    ~CandidateMenuEntry() override { form.reset(); }

    AppContext appContext = context();
    std::unique_ptr<TMainForm> form;
};

TEST_F(CandidateMenuEntry, F2TheMenuAndTheToolButtonOpenTheWindowWithNoCandidate)
{
    QStringList states;
    services.onModal = [&states](QDialog& d) {
        auto& window = dynamic_cast<TFrmAP001_010&>(d);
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
