#include "app/Windows.h"
#include "core/uMainForm.h"
#include "tests/consultations/ConsultationFixture.h"

#include <QApplication>
#include <QToolButton>

namespace {

class MenuEntries : public ConsultationFixture {
protected:
    MenuEntries()
    {
        form = std::make_unique<TMainForm>(appContext);
        registerWindows(*form, appContext);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    ~MenuEntries() override { form.reset(); }

    AppContext appContext = context();
    std::unique_ptr<TMainForm> form;
};

TEST_F(MenuEntries, TheKeysMenuItemsAndToolButtonsOpenTheConsultations)
{
    for (const char* key : {"Ctrl+G", "Ctrl+B", "F6", "F5"})
        QTest::keySequence(form.get(), QKeySequence(QString::fromLatin1(key)));
    EXPECT_EQ(services.modalWindows, (QStringList{u("TFrmAP001_012"), u("TFrmAP001_013"), u("TfcsGeral"), u("TfcsProcessoSeletivo")}));
    services.modalWindows.clear();
    for (const char* item : {"PorFunes1", "GraficoCVFormaRecebimento1", "ConsultaVagas1", "ConsProcessoSeletivo1"}) {
        QAction* a = form->findAction(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    click(form->toolButton(u("ToolButton10")));
    click(form->toolButton(u("ToolButton11")));
    EXPECT_EQ(services.modalWindows, (QStringList{u("TfcsProcessoSeletivo"), u("TfcsGeral")}));
}

} // namespace
