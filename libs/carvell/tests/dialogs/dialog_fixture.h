#pragma once
// What the dialog tests share: a working folder with the English texts, the
// export root and a pseudo disc drive in the installation settings, the
// modal service that answers boxes and dialogs, and the host window that
// keeps what the export dialog sends it.
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/modal_service.h"
#include "platform/win/install_settings.h"
#include "testing/support/language_folder.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace carvell::test {

// The host's window: keeps the export messages.
class HostWindow : public ui::CDialog {
public:
    struct Message {
        win::UINT msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
    };
    HostWindow() : ui::CDialog(1) {}
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        if (msg >= 3700 && msg < 4000) {
            messages.push_back({msg, wParam, lParam});
            if (onMessage) onMessage(messages.back());
            return 0;
        }
        return ui::CDialog::WindowProc(msg, wParam, lParam);
    }
    std::vector<Message> Of(win::UINT msg) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (m.msg == msg) out.push_back(m);
        return out;
    }
    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;
};

struct DialogEnvironment {
    testutil::TempFolder dir{"carvell-dialogs"};
    testutil::ScopedWorkingFolder here{dir.path()};
    ui::CTestModalService service;

    DialogEnvironment() {
        testutil::InstallEnglishLanguage(dir.path());
        std::filesystem::create_directories(Disc().parent_path());
        WriteSettings(0);
    }
    // `discBytes` 0 leaves the pseudo disc its default size.
    void WriteSettings(uint64_t discBytes) {
        std::ofstream out(dir.path() + "/install.ini");
        out << "[Folders]\nExportRoot=" << Root() << "\nTempExport=" << dir.path() << "/temp\n"
            << "[Disc]\nDrives=stdio:" << Disc().string() << ";stdio:" << dir.path() << "/gone/disc.iso\n";
        if (discBytes) out << "PseudoDiscSize=" << discBytes << "\n";
        out.close();
        win::SetInstallSettingsFile(dir.path() + "/install.ini");
    }
    ~DialogEnvironment() { win::SetInstallSettingsFile(""); }
    std::string Root() const { return dir.path() + "/exports"; }
    std::filesystem::path Disc() const { return std::filesystem::path(dir.path()) / "drive/disc.iso"; }
    std::string DiscAddress() const { return "stdio:" + Disc().string(); }
    std::string GoneDiscAddress() const { return "stdio:" + dir.path() + "/gone/disc.iso"; }
    std::vector<QString> Texts() const {
        std::vector<QString> out;
        for (const auto& b : service.boxes) out.push_back(b.text);
        return out;
    }
};

inline void Pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace carvell::test
