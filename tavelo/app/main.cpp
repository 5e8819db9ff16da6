// Tavelo, the export viewer: `tavelo [FILE]` shows its main window and opens
// FILE (an .exp, .avi or .jpg export) when one is given. The window finds its
// language files, bitmaps and Tavelo.ini in its working folder's res folder
// (or in a Tavelo folder below it); the working folder is the current folder
// in the build tree and the user's own folder when installed.
#include "common/command_line/help_option.h"
#include "common/command_line/window_arguments.h"
#include "platform/ui/gui_thread.h"
#include "tavelo/app/viewer_dlg.h"
#include "tavelo/app/viewer_start.h"

#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: tavelo [FILE]\nShows the export viewer and opens FILE (.exp, .avi or .jpg).\n";

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::vector<std::string> operands;
    if (!zr::TakeWindowProgramArguments(argc, argv, "tavelo", 1, kUsage, &operands)) return 2;
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavelo"));
    ui::InitGuiThread();
    // The file as named where the program was started (the window may
    // change the current folder to its own).
    std::string file;
    if (!operands.empty() && !operands.front().empty()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(operands.front(), ec);
        file = ec ? operands.front() : absolute.string();
    }
    int code = 1;
    if (tavelo::EnterViewerFolder()) {
        code = 0;
        tavelo::CViewerDlg dialog;
        dialog.StartDisplayThread();
        if (!file.empty()) dialog.SetOpenPath(file);
        dialog.DoModal();
    }
    ui::ShutdownGuiThread();
    return code;
}
