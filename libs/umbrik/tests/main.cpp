// The renderers' tests need an application object for the message-box
// service and the windows of the screen presenter.
#include "platform/ui/gui_thread.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    ui::InitGuiThread();
    const int rc = RUN_ALL_TESTS();
    ui::ShutdownGuiThread();
    return rc;
}
