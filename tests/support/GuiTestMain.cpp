// The main() of test programs that create widgets: one application object for all tests,
// on the offscreen platform unless the environment says otherwise.

#include "platform/ui/WidgetTexts.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::registerWidgetTextAdapters();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
