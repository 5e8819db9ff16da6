#pragma once
// Doubles of the tray program's window tests: a tray icon that records what
// it is told and can be clicked, a message list window that records the
// core's calls, and a working folder with the program's language files.
#include "pexton/tray/message_list_window.h"
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/tray_core.h"
#include "pexton/tests/test_support.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/tray_icon.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

#include <QCoreApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pexton::test {

// What a tray icon double was told; it outlives the icon.
struct TrayRecord {
    bool added = false;
    bool removed = false;
    QImage icon;
    QString tip;
    std::function<void(ui::ITrayIcon::Click)> click;
};

class FakeTrayIcon final : public ui::ITrayIcon {
public:
    explicit FakeTrayIcon(std::shared_ptr<TrayRecord> record) : m_record(std::move(record)) {}
    win::BOOL Add(const QImage& icon, const QString& tip) override {
        m_record->added = true;
        m_record->removed = false;
        m_record->icon = icon;
        m_record->tip = tip;
        return TRUE;
    }
    win::BOOL Modify(const QImage& icon, const QString& tip) override {
        m_record->icon = icon;
        m_record->tip = tip;
        return TRUE;
    }
    win::BOOL SetTip(const QString& tip) override {
        m_record->tip = tip;
        return TRUE;
    }
    win::BOOL Remove() override {
        m_record->removed = true;
        return TRUE;
    }
    void SetClickHandler(std::function<void(Click)> handler) override { m_record->click = std::move(handler); }
    void SetPopupMenu(ui::CMenu*, ui::CWnd*) override {}

private:
    std::shared_ptr<TrayRecord> m_record;
};

// What the core asked of its list window.
struct ListRecord {
    int created = 0;
    int refreshes = 0;
    int activations = 0;
    int closes = 0;
    int languages = 0;
    CTrayCore* core = nullptr;
};

class FakeMessageList final : public IMessageListWindow {
public:
    FakeMessageList(CTrayCore& core, std::shared_ptr<ListRecord> record) : m_core(core), m_record(std::move(record)) {}
    void Refresh() override { ++m_record->refreshes; }
    void Activate() override { ++m_record->activations; }
    void ApplyLanguage() override { ++m_record->languages; }
    void Close() override {
        ++m_record->closes;
        m_core.OnMessageListClosed(this);
        delete this;
    }

private:
    CTrayCore& m_core;
    std::shared_ptr<ListRecord> m_record;
};

// Runs the GUI thread's queued work and posted messages.
inline void Drain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A working folder of its own with data/'s language files, and options
// that keep the test to loopback ports of the system's choosing, a tray
// double and a list double.
class TrayFixture {
public:
    explicit TrayFixture(bool withLanguageFiles = true) {
        if (withLanguageFiles) {
            for (const char* name : {"english.ini", "dutch.ini"})
                std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data" / name, m_folder / name);
        }
        options.server.initialPort = 0;
        options.server.stopQuietMs = 0;
        options.listenPort = 0;
        options.trayIcon = [tray = tray]() -> std::unique_ptr<ui::ITrayIcon> {
            return std::make_unique<FakeTrayIcon>(tray);
        };
        options.messageList = [list = list](CTrayCore& core) -> IMessageListWindow* {
            ++list->created;
            list->core = &core;
            return new FakeMessageList(core, list);
        };
    }

    std::string Path(const std::string& name) const { return m_folder / name; }
    void WriteConfig(uint32_t port, uint32_t language) {
        testutil::WriteBytes(Path("Env/config.txt"), ConfigFileBytes(port, language));
    }
    std::string ConfigBytes() const { return testutil::ReadBytes(Path("Env/config.txt")); }

    // Gives the Exit command and waits until the dialog has ended.
    static bool Exit(CPextonDlg& dialog) {
        dialog.SendMessage(win::WM_COMMAND, 32832, 0);
        return ui::GuiWaitFor([&] { return dialog.HasEnded(); }, 10000) != 0;
    }

    // Makes the hidden dialog with the options and initialises it (the core starts).
    bool Start() {
        dialog = std::make_unique<CPextonDlg>(options);
        return dialog->CreateModalWindow() != FALSE;
    }

    std::shared_ptr<TrayRecord> tray = std::make_shared<TrayRecord>();
    std::shared_ptr<ListRecord> list = std::make_shared<ListRecord>();
    CTrayCoreOptions options;

private:
    testutil::TempFolder m_folder{"pexton-tray"};
    testutil::ScopedWorkingFolder m_here{m_folder.path()};

public:
    // Gone before the working folder is left.
    ui::CTestModalService modal;
    std::unique_ptr<CPextonDlg> dialog;
};

}  // namespace pexton::test
