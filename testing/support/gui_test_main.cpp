// main() of the window tests: an application object and the GUI thread's
// queue around the tests (link gui_test_main with zr_tests OWN_MAIN).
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
