// Orvik, the main client: the application object starts the program in its
// working folder (the current folder) and runs it until the main frame's
// window is gone.
#include "common/command_line/help_option.h"
#include <QApplication>

#include <memory>

#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "platform/ui/gui_thread.h"

int main(int argc, char** argv) {
    // The client takes no options; asked for help it says so and starts nothing.
    if (zr::AnswerHelp(argc, argv,
                       "usage: orvik\nRuns the client in the current folder; it takes no options.\n"))
        return 0;
    ui::PrepareGuiProcess();
    QApplication qt(argc, argv);
    if (!ui::InitGuiThread()) return 1;
    int code = 0;
    {
        orvik::ClientAppOptions options;
        options.makeFrame = [](orvik::CClientApp& app) { return std::make_unique<orvik::CAppMainFrame>(app); };
        orvik::CClientApp app(std::move(options));
        code = app.Run();
    }
    ui::ShutdownGuiThread();
    return code;
}
