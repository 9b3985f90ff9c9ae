#include "app/Windows.h"

#include "core/AppContext.h"
#include "core/uMainForm.h"
#include "maillink/uMenu.h"

#include <QCoreApplication>

void registerWindows(TMainForm& mainForm, AppContext& context)
{
    mainForm.setWindowOpener(QStringLiteral("ObtemCVdaweb1Click"), [&mainForm, &context] {
        auto window = std::make_unique<TfMenu>(context, QCoreApplication::arguments(), &mainForm);
        window->setVisible(false);  // designed visible; shown modally below
        mainForm.openModal(std::move(window));
    });
}
