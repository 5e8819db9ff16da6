#pragma once
// The tray program's core without any window: the message store and the
// event-report server, with notices written as UTF-8 lines to a stream.
// Used by the headless program and by tests.
#include "pexton/core/file_thread.h"
#include "pexton/core/message_store.h"
#include "pexton/core/server_settings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace pexton {

class CHeadlessCore : public IStoreHost, public IFileThreadHost {
public:
    // folder: the working folder ("" = the current one); notices and
    // messages go to out and err.
    CHeadlessCore(std::string folder, const CServerSettings& settings, std::ostream& out, std::ostream& err);
    ~CHeadlessCore() override;

    // Reads the texts of the language that the folder's settings file names
    // (the tray program's language file in the folder), loads the store and
    // starts the server; false when the store can be neither read nor
    // created or the server thread cannot start.
    bool Start();
    // Stops the server (with its quiet time after the last report), saves
    // and empties the store; false when saving failed.
    bool Stop();

    uint32_t Port() const { return m_thread ? m_thread->GetPort() : 0; }
    CFileThread* Server() { return m_thread.get(); }
    CMessageStore& Store() { return m_store; }
    uint32_t NewMessageFlag() const { return m_newMessage.load(); }
    std::vector<std::string> ListenerFailures() const;

    // IStoreHost
    void ShowMessageBox(const std::u16string& text) override;
    CTrayTexts Texts() const override;
    bool IsServerStopping() const override;
    void RequestListRefresh(win::DWORD&) override {}
    void ShowNotice(const std::u16string& text) override;
    // IFileThreadHost
    void OnReportStored() override { m_newMessage = 1; }
    void OnListenerFailed(int family, win::DWORD error) override;
    void SaveConfig(uint32_t, uint32_t) override {}

private:
    void LoadTexts();

    std::string m_folder;
    CServerSettings m_settings;
    std::ostream& m_out;
    std::ostream& m_err;
    mutable std::mutex m_outLock;
    CMessageStore m_store;
    std::unique_ptr<CFileThread> m_thread;
    std::atomic<uint32_t> m_newMessage{0};
    std::vector<std::string> m_failures;
    CTrayTexts m_texts;  // under m_outLock
    bool m_started = false;
};

}  // namespace pexton
