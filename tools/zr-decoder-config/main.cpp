// zr-decoder-config PLUG-IN: shows the configuration sheet of a player
// plug-in ("Video Decoder Configuration" or "Audio Decoder Configuration",
// with its About page) without a player, and ends when it is closed.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include "common/command_line/help_option.h"
#include "common/command_line/window_arguments.h"
#include "filters/config_sheet/config_sheet.h"
#include "platform/ui/gui_thread.h"
#include "tools/zr-decoder-config/plugin_pages.h"

namespace {

// Turns one operand into a plug-in's About page and shows that page in a configuration sheet. The
// lookup runs before QApplication exists, so a wrong name is answered on stderr and the sheet is
// never started. The exit status is 0 once the sheet has closed, whichever button ended it.
const char kUsage[] =
    "usage: zr-decoder-config PLUG-IN\n"
    "Shows the configuration sheet of a player plug-in: PLUG-IN is its name (ZR_Security, TK68XX_Video,\n"
    "TK9855_Audio, ...), its element (tk68xxvideodec) or its file.\n";

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::vector<std::string> operands;
    if (!zr::TakeWindowProgramArguments(argc, argv, "zr-decoder-config", 1, kUsage, &operands)) return 2;
    if (operands.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    decoder_config::FoundPage found;
    std::vector<std::string> known;
    std::string error;
    if (!decoder_config::FindAboutPage(operands.front(), &found, &known, &error)) {
        std::string names;
        for (const std::string& k : known) names += (names.empty() ? "" : ", ") + k;
        std::fprintf(stderr, "zr-decoder-config: %s\n", error.c_str());
        if (!names.empty()) std::fprintf(stderr, "the plug-ins: %s\n", names.c_str());
        // A slash marks the operand as a path. TK00_Video is a wrong name and gives 2, like a
        // usage error; ./libzrwin.so is a file that yields no page and gives 1.
        return operands.front().find('/') == std::string::npos ? 2 : 1;
    }
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zr-decoder-config"));
    if (!ui::InitGuiThread()) return 1;
    zr_filters::ShowConfigurationSheet(*found.page);
    ui::ShutdownGuiThread();
    return 0;
}
