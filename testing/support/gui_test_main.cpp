// main() of the window tests: an application object and the GUI thread's queue.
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
