/*
 * Runs the message store and the report server without a window and acts as the host of both.
 * Start reads the language texts, loads the store and then starts the worker thread; Stop ends
 * that thread before the store is saved and emptied. Output, listener failures and texts share
 * m_outLock, because the callbacks can come from the server's threads as well as the caller's.
 */
#include "pexton/core/headless_core.h"

#include "common/language/lang_ini_reader.h"
#include "pexton/core/tray_config.h"
#include "pexton/core/tray_language.h"
#include "platform/win/text_codec.h"

#include <sys/socket.h>

#include <filesystem>
#include <system_error>

namespace pexton {

CHeadlessCore::CHeadlessCore(std::string folder, const CServerSettings& settings, std::ostream& out, std::ostream& err)
    : m_folder(std::move(folder)),
      m_settings(settings),
      m_out(out),
      m_err(err),
      m_store(m_folder, settings.maxRecords) {}

CHeadlessCore::~CHeadlessCore() {
    if (m_started) Stop();
}

bool CHeadlessCore::Start() {
    if (m_started) return true;
    LoadTexts();
    // Load replaces the store's whole list, so it has to be done before a listener can append a
    // report.
    if (!m_store.Load(this)) return false;
    m_thread = std::make_unique<CFileThread>();
    if (!m_thread->CreateThread(win::CREATE_SUSPENDED)) {
        m_thread.reset();
        return false;
    }
    // The result is not looked at: Start returns true even when a listener failed, and
    // ListenerFailures tells which one did.
    m_thread->Init(&m_store, this, m_settings);
    m_thread->ResumeThread();
    m_started = true;
    return true;
}

bool CHeadlessCore::Stop() {
    if (!m_started) return false;
    // Cleared first, so that a second Stop, or the destructor after a Stop, returns at once.
    m_started = false;
    m_thread->SetLanguage(0);
    m_thread->Stop();
    // The thread has to be over before the save, or its loop could still look up records in a list
    // being emptied. m_thread itself is kept, so Port still answers afterwards.
    m_thread->Join(win::INFINITE);
    return m_store.SaveAndClear() != 0;
}

std::vector<std::string> CHeadlessCore::ListenerFailures() const {
    std::lock_guard<std::mutex> g(m_outLock);
    return m_failures;
}

void CHeadlessCore::ShowMessageBox(const std::u16string& text) {
    std::lock_guard<std::mutex> g(m_outLock);
    m_err << "pexton: " << win::Utf16ToUtf8(text) << std::endl;
}

void CHeadlessCore::LoadTexts() {
    // The language the tray program would show in this folder: the index of
    // its settings file and the language file beside it.
    CTrayConfig config;
    std::string problem;
    const ConfigLoad how = LoadTrayConfig(m_folder, &config, &problem);
    if (!problem.empty()) {
        std::lock_guard<std::mutex> g(m_outLock);
        m_err << "pexton: " << problem << std::endl;
    }
    if (how == ConfigLoad::CreationFailed) return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(m_folder.empty() ? "." : m_folder, ec);
    if (ec) return;
    const std::string absolute = folder.lexically_normal().string();
    zr::CLangIniReader reader;
    reader.SetPath(LanguageFilePath(win::Utf8ToUtf16(absolute), config.languageIndex));
    CTrayTexts texts = LoadTrayTexts(reader);
    const std::string missing = MissingLanguageFileWarning(absolute, config.languageIndex);
    // The files are read before the lock is taken, so that Texts and the notices do not wait for
    // the disk. The early returns above leave m_texts as it was.
    std::lock_guard<std::mutex> g(m_outLock);
    if (!missing.empty()) m_err << "pexton: " << missing << std::endl;
    m_texts = std::move(texts);
}

CTrayTexts CHeadlessCore::Texts() const {
    std::lock_guard<std::mutex> g(m_outLock);
    return m_texts;
}

// Without a thread the server counts as stopping, which keeps the store from announcing records
// before Start has made one.
bool CHeadlessCore::IsServerStopping() const { return !m_thread || m_thread->IsStopping(); }

void CHeadlessCore::ShowNotice(const std::u16string& text) {
    std::lock_guard<std::mutex> g(m_outLock);
    m_out << "notice:" << win::Utf16ToUtf8(text) << std::endl;
}

void CHeadlessCore::OnListenerFailed(int family, win::DWORD error) {
    std::string what =
        std::string(family == AF_INET6 ? "IPv6" : "IPv4") + " listener failed with error " + std::to_string(error);
    std::lock_guard<std::mutex> g(m_outLock);
    m_failures.push_back(what);
    m_err << "pexton: " << what << std::endl;
}

}  // namespace pexton
