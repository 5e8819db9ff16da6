// main() of the window tests: an application object and the GUI thread's
// queue around the tests (link gui_test_main with zr_tests OWN_MAIN), and a
// namespace of this process for named objects, so that test processes
// running side by side never share a "ZRSetupMemMap".
#include "platform/ui/gui_thread.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("ZR_OBJECT_NAMESPACE", ("gui-test-" + std::to_string(getpid())).c_str(), 1);
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    ui::InitGuiThread();
    const int rc = RUN_ALL_TESTS();
    ui::ShutdownGuiThread();
    return rc;
}
