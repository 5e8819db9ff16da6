/*
 * Brings the store, the server thread, the settings, the texts and the tray icon up in a fixed
 * order in Start and takes them down in Stop. The language index picks the language file, the
 * texts are read from that file, and the tooltip, the menu and an open list window take their
 * words from them. The server thread meets the GUI thread at three points: an atomic new-message
 * flag, a locked copy of the texts, and work queued for the GUI thread.
 */
#include "pexton/tray/tray_core.h"

#include "libs/rorarur/rorarur.h"
#include "pexton/core/tray_language.h"
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/qt_translations.h"
#include "platform/win/text_codec.h"

#include <sys/socket.h>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace pexton {

namespace {

constexpr const char16_t* kNewMessageTip = u"Pexton: New Message(s)";

// The error_code overload keeps a deleted or unreadable folder from throwing; the result is then
// empty.
std::u16string CurrentFolder() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::u16string() : win::Utf8ToUtf16(here.string());
}

}  // namespace

// The icon and the store are built from m_options, not from the parameter, which has been moved
// from by then. This relies on m_options being declared before both in the class.
CTrayCore::CTrayCore(CPextonDlg& dialog, CTrayCoreOptions options)
    : m_dialog(dialog),
      m_options(std::move(options)),
      m_trayIcon(m_options.trayIcon),
      m_store(std::string(), m_options.server.maxRecords) {}

CTrayCore::~CTrayCore() {
    if (m_bStarted) Stop();
}

// The started mark is set before the first step that can fail, so after a FALSE the destructor
// still runs Stop on whatever was brought up, and a second Start is refused until then.
win::BOOL CTrayCore::Start() {
    if (m_bStarted) return FALSE;
    m_bStarted = true;
    if (!m_store.Load(this)) return FALSE;
    m_bStoreLoaded = true;
    m_pThread = std::make_unique<CFileThread>();
    // Created suspended so that Init can hand over the store, the host and the limits before the
    // thread runs.
    if (!m_pThread->CreateThread(win::CREATE_SUSPENDED)) {
        m_pThread.reset();
        return FALSE;
    }
    m_bThreadRunning = true;
    if (!m_pThread->Init(&m_store, this, m_options.server)) return FALSE;
    m_pThread->ResumeThread();
    // Needs the thread object, because SetPort does nothing without one. The language it reads and
    // the working folder set next together give the path that LoadTexts reads from.
    LoadConfig();
    m_workingFolder = CurrentFolder();
    ApplyLanguagePath();
    LoadTexts();
    m_newMessage = 0;
    if (!m_trayIcon.Create(&m_dialog, WM_TRAY_NOTIFY, QString(), QImage(), IDR_MAINFRAME, this)) return FALSE;
    Initiate();
    return TRUE;
}

// m_bStopping turns away a second call that arrives while the wait below lets the GUI thread do
// other work.
win::BOOL CTrayCore::Stop() {
    if (!m_bStarted || m_bStopping) return FALSE;
    m_bStopping = true;
    m_trayIcon.RemoveIcon();
    EndUp();
    if (m_pThread && m_bThreadRunning) {
        // ChangeLanguage does not tell the thread about a new language, so it is handed over here,
        // ahead of the stop that saves the settings.
        m_pThread->SetLanguage(m_nLanguage);
        m_pThread->Stop();
        // The server thread may still ask this thread for a message box.
        CFileThread* thread = m_pThread.get();
        ui::GuiWaitFor([thread] { return !thread->IsStillActive(); }, win::INFINITE);
        thread->Join(win::INFINITE);
        m_bThreadRunning = false;
    }
    // An open list window hands its changes to the store before it is saved.
    if (m_pMessageList) {
        // This close comes from Stop itself, so it must not post another Exit command.
        m_bEndWithList = false;
        m_pMessageList->Close();
    }
    // A store that never loaded is not written over what may be on disk.
    const win::BOOL saved = m_bStoreLoaded && m_store.SaveAndClear() ? TRUE : FALSE;
    m_bStarted = false;
    m_bStopping = false;
    return saved;
}

win::BOOL CTrayCore::LoadConfig() {
    m_nLanguage = kNoLanguageIndex;
    CTrayConfig config;
    std::string problem;
    const ConfigLoad how = LoadTrayConfig(std::string(), &config, &problem);
    if (how == ConfigLoad::CreationFailed) {
        ShowMessageBox(u"File creation error\n" + win::Utf8ToUtf16(problem));
        return FALSE;
    }
    // A problem without CreationFailed is shown, but the values in config are still applied.
    if (!problem.empty()) ShowMessageBox(win::Utf8ToUtf16(problem));
    m_nLanguage = config.languageIndex;
    // value_or looks at whether a port was given, not at its value: a listenPort of 0 wins over a
    // stored 4000.
    SetPort(m_options.listenPort.value_or(config.port));
    return TRUE;
}

void CTrayCore::SaveConfig(uint32_t port, uint32_t languageIndex) {
    // With a port of the tests' own, the file keeps the port it had.
    if (m_options.listenPort) {
        // Example: with a listenPort of 0 and 4000 in the file, 4000 is written back beside the
        // new language. If the file cannot be created, the port passed in stays.
        CTrayConfig stored;
        if (LoadTrayConfig(std::string(), &stored) != ConfigLoad::CreationFailed) port = stored.port;
    }
    std::string problem;
    if (!SaveTrayConfig(std::string(), port, languageIndex, &problem)) {
        // Takes the locked copy, as this may run outside the GUI thread.
        std::u16string text = Texts().Get("MESSAGE", "CREATION");
        ShowMessageBox((text.empty() ? std::u16string(u"File creation error") : text) + u"\n" +
                       win::Utf8ToUtf16(problem));
    }
}

void CTrayCore::ApplyLanguagePath() { m_reader.SetPath(LanguageFilePath(m_workingFolder, m_nLanguage)); }

void CTrayCore::LoadTexts() {
    CTrayTexts texts = LoadTrayTexts(m_reader);
    // Qt's own texts follow the language the program shows.
    const zr::LanguageRow& language = zr::LanguageRowOfIndex(m_nLanguage);
    ui::LoadQtTranslations(QString::fromLatin1(language.qtLocale), QString::fromLatin1(language.font));
    // The program's questions (the delete prompt) answer in its language.
    ui::SetMessageBoxButtonText(ui::IDYES, QString::fromStdU16String(texts.Get("MESSAGE", "YES")));
    ui::SetMessageBoxButtonText(ui::IDNO, QString::fromStdU16String(texts.Get("MESSAGE", "NO")));
    // The file is read and parsed before the lock is taken, so a server thread asking for the
    // texts waits just for the move.
    std::lock_guard<std::mutex> g(m_textsLock);
    m_texts = std::move(texts);
}

// Reads without the lock, which holds as long as it is called on the GUI thread, where LoadTexts
// replaces the texts. Other threads use Texts.
QString CTrayCore::Text(const char* section, const char* key) const {
    return QString::fromStdU16String(m_texts.Get(section, key));
}

CTrayTexts CTrayCore::Texts() const {
    std::lock_guard<std::mutex> g(m_textsLock);
    return m_texts;
}

// The texts must be replaced before the list window and the tooltip are refreshed, as both would
// otherwise show the old language.
void CTrayCore::ChangeLanguage(uint32_t index) {
    m_nLanguage = index;
    ApplyLanguagePath();
    LoadTexts();
    // An open list stays open, in the new language.
    if (m_pMessageList) m_pMessageList->ApplyLanguage();
    UpdateTrayTip('A');
}

// An unread message with no list open wins over the mode. Example: 'z' with the list open changes
// nothing, while 'A' then sets the online text even if the flag is still 1.
void CTrayCore::UpdateTrayTip(char mode) {
    if (m_newMessage.load() && !m_pMessageList) {
        m_trayIcon.SetIcon(IDR_MAINFRAME);
        m_trayIcon.SetTooltipText(QString::fromStdU16String(kNewMessageTip));
    } else if (mode == 'A') {
        m_trayIcon.SetIcon(IDR_MAINFRAME);
        m_trayIcon.SetTooltipText(Text("MESSAGE", "ONLINE"));
    }
}

void CTrayCore::OpenMessageList() {
    if (m_pMessageList) {
        m_pMessageList->Activate();
        return;
    }
    // The pointer does not own the window; it stays valid until the window reports its end to
    // OnMessageListClosed.
    if (m_options.messageList) m_pMessageList = m_options.messageList(*this);
}

void CTrayCore::RefreshMessageList() {
    if (m_pMessageList) m_pMessageList->Refresh();
}

// A window that is not the current one is ignored. The Exit command is posted, not sent, so the
// closing window can finish before the program starts to end.
void CTrayCore::OnMessageListClosed(IMessageListWindow* window) {
    if (window != m_pMessageList) return;
    m_pMessageList = nullptr;
    if (m_bEndWithList && !m_bStopping) m_dialog.PostMessage(win::WM_COMMAND, ID_APP_EXIT_PEXTON, 0);
}

win::BOOL CTrayCore::SetPort(uint32_t port) { return m_pThread ? m_pThread->SetPort(port) : FALSE; }

uint32_t CTrayCore::GetPort() const { return m_pThread ? m_pThread->GetPort() : 0; }

void CTrayCore::ShowMessageBox(const std::u16string& text) {
    const QString box = QString::fromStdU16String(text);
    if (ui::IsGuiThread()) {
        ui::AfxMessageBox(box);
        return;
    }
    // A server thread never waits for the box: the GUI thread may be waiting
    // for that thread to end (Stop).
    ui::RunOnGuiThread([box] { ui::AfxMessageBox(box); });
}

// Also true while there is no thread, as when Start first loads the store.
bool CTrayCore::IsServerStopping() const { return !m_pThread || m_pThread->IsStopping(); }

void CTrayCore::RequestListRefresh(win::DWORD& refreshTick) { m_dialog.RequestListRefresh(refreshTick); }

void CTrayCore::ShowNotice(const std::u16string& text) { m_dialog.ShowNotice(text); }

void CTrayCore::OnReportStored() {
    // Set before the call is queued, so that UpdateTrayTip finds the flag when it runs on the
    // dialog's thread.
    m_newMessage = 1;
    m_dialog.RunOnDialogThread([](CPextonDlg& dialog) { dialog.GetCore().UpdateTrayTip('z'); });
}

void CTrayCore::OnListenerFailed(int family, win::DWORD error) {
    std::cerr << "pexton: the " << (family == AF_INET6 ? "IPv6" : "IPv4") << " listener could not start (error "
              << error << ")" << std::endl;
}

}  // namespace pexton
