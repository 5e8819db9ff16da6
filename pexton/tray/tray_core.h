#pragma once
// The tray program's core: the settings file, the event-report server
// thread, the message store, the texts of the chosen language, the tray
// icon and the idle-time library. It lives inside the hidden main dialog
// (CPextonDlg) on the GUI thread; the server thread reaches it through
// IStoreHost and IFileThreadHost and everything it does to windows is
// handed to the GUI thread.
#include "common/language/lang_ini_reader.h"
#include "pexton/core/file_thread.h"
#include "pexton/core/message_store.h"
#include "pexton/core/server_settings.h"
#include "pexton/core/tray_config.h"
#include "pexton/core/tray_texts.h"
#include "pexton/tray/message_list_window.h"
#include "pexton/tray/tray_icon.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pexton {

class CPextonDlg;

struct CTrayCoreOptions {
    // Limits and allowed senders of the server (Env/pexton.ini).
    CServerSettings server;
    // A port used in place of the settings file's (tests: 0, one the system
    // chooses); the file keeps what it holds.
    std::optional<uint32_t> listenPort;
    // The platform tray (tests give a double).
    TrayIconFactory trayIcon;
    // The message list window; none is opened without it.
    MessageListFactory messageList;
};

class CTrayCore : public IStoreHost, public IFileThreadHost, public ITrayIconOwner {
public:
    CTrayCore(CPextonDlg& dialog, CTrayCoreOptions options);
    ~CTrayCore() override;
    CTrayCore(const CTrayCore&) = delete;
    CTrayCore& operator=(const CTrayCore&) = delete;

    // Loads the store, starts the server, reads the settings and the texts,
    // adds the tray icon and calls Initiate of the idle-time library. FALSE
    // when the store cannot be loaded, the server cannot start or no tray
    // icon can be added.
    win::BOOL Start();
    // Removes the icon, calls EndUp, stops the server (which saves the
    // settings) and saves and empties the store; whether the store was saved.
    win::BOOL Stop();

    void OpenMessageList();
    void RefreshMessageList();
    // 'A': icon and tooltip always set; any other mode only when the
    // new-message tooltip is due.
    void UpdateTrayTip(char mode);
    // The language of a Language menu index: reads the texts again and gives
    // them to an open list window. Stored at exit only.
    void ChangeLanguage(uint32_t index);

    win::BOOL SetPort(uint32_t port);
    uint32_t GetPort() const;
    // LoadConfig applies the stored port to the server; 0 when the settings
    // file could not be created.
    win::BOOL LoadConfig();
    void LoadTexts();

    // For the windows: the texts (GUI thread), the store, the list window's
    // end (called by the window when it is destroyed).
    const CTrayTexts& GetTexts() const { return m_texts; }
    QString Text(const char* section, const char* key) const;
    CMessageStore& GetStore() { return m_store; }
    uint32_t GetNewMessageFlag() const { return m_newMessage.load(); }
    void SetNewMessageFlag(uint32_t value) { m_newMessage = value; }
    IMessageListWindow* GetMessageList() const { return m_pMessageList; }
    void OnMessageListClosed(IMessageListWindow* window);
    // Closing the list window ends the program (when there is no tray).
    void SetEndWithMessageList(bool end) { m_bEndWithList = end; }

    const std::u16string& GetWorkingFolder() const { return m_workingFolder; }
    const std::u16string& GetLanguagePath() const { return m_reader.GetPath(); }
    CTrayIcon& GetTrayIcon() { return m_trayIcon; }
    CFileThread* GetServer() { return m_pThread.get(); }

    // IStoreHost (any thread)
    void ShowMessageBox(const std::u16string& text) override;
    CTrayTexts Texts() const override;
    bool IsServerStopping() const override;
    void RequestListRefresh(win::DWORD& refreshTick) override;
    void ShowNotice(const std::u16string& text) override;
    // IFileThreadHost (server thread, SaveConfig on the stopping thread)
    void OnReportStored() override;
    void OnListenerFailed(int family, win::DWORD error) override;
    void SaveConfig(uint32_t port, uint32_t languageIndex) override;
    // ITrayIconOwner
    QString MenuText(const char* section, const char* key) const override { return Text(section, key); }
    uint32_t GetLanguageIndex() const override { return m_nLanguage; }

private:
    void ApplyLanguagePath();

    CPextonDlg& m_dialog;
    CTrayCoreOptions m_options;
    std::atomic<uint32_t> m_newMessage{0};
    CTrayIcon m_trayIcon;
    std::unique_ptr<CFileThread> m_pThread;
    bool m_bThreadRunning = false;
    IMessageListWindow* m_pMessageList = nullptr;
    bool m_bEndWithList = false;
    CMessageStore m_store;
    bool m_bStoreLoaded = false;
    uint32_t m_nLanguage = kNoLanguageIndex;
    zr::CLangIniReader m_reader;
    std::u16string m_workingFolder;
    CTrayTexts m_texts;
    mutable std::mutex m_textsLock;  // the server thread copies the texts
    bool m_bStarted = false;
    bool m_bStopping = false;
};

}  // namespace pexton
