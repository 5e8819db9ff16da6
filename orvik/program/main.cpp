// Orvik, the main client: the application object starts the program in its
// working folder (the current folder in the build tree, the user's own folder
// when installed: platform/win/suite_folders.h) and runs it until the main
// frame's window is gone.
#include "common/command_line/help_option.h"
#include "common/command_line/window_arguments.h"
#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/start_notice.h"

namespace {

const char kUsage[] =
    "usage: orvik\nRuns the client in its working folder (installed: ~/.local/share/zr-suite/orvik);\n"
    "it takes no options.\n";

}  // namespace

int main(int argc, char** argv) {
    // The client takes no options; asked for help it says so and starts nothing.
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::vector<std::string> operands;
    if (!zr::TakeWindowProgramArguments(argc, argv, "orvik", 0, kUsage, &operands)) return 2;
    ui::PrepareGuiProcess();
    QApplication qt(argc, argv);
    if (!ui::InitGuiThread()) return 1;
    int code = 1;
    if (ui::EnterWorkingFolderOrSay("orvik")) {
        orvik::ClientAppOptions options;
        options.makeFrame = [](orvik::CClientApp& app) { return std::make_unique<orvik::CAppMainFrame>(app); };
        orvik::CClientApp app(std::move(options));
        code = app.Run();
    }
    ui::ShutdownGuiThread();
    return code;
}
