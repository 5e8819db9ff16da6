// Orvik, the main client: the application object starts the program in its
// working folder (the current folder) and runs it until the main frame's
// window is gone.
#include <QApplication>

#include <memory>

#include "orvik/ui/app_main_frame.h"
#include "orvik/ui/orvik_app.h"
#include "platform/ui/gui_thread.h"

int main(int argc, char** argv) {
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
