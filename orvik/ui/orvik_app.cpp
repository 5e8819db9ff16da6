/*
 * Runs the program from start-up to shutdown and owns what the windows share: the playback block
 * and the setup libraries with their entry points. Run calls InitInstance, enters the Qt event
 * loop only if that succeeded, and calls ExitInstance in either case. Start-up can stop at the
 * instance lock, the password prompt or the frame, and each step relies on the ones before it.
 * Windows reach the shared state through the IClientApp methods, and GetTileTable hands out the
 * block's table itself, not a copy.
 */
#include "orvik/ui/orvik_app.h"

#include "orvik/panels/user_file_notice.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>

#include "common/language/language_table.h"
#include "orvik/core/language_text.h"
#include "orvik/ui/about_dlg.h"
#include "orvik/ui/password_dlg.h"
#include "orvik/ui/splash_dlg.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/qt_translations.h"
#include "platform/win/last_error.h"
#include "platform/win/named_mutex.h"
#include "platform/win/suite_folders.h"
#include "platform/win/sync.h"

namespace orvik {

namespace {

constexpr win::UINT kAutoConnectTimer = 6;
constexpr win::UINT kAutoConnectDelayMs = 500;

template <class Fn>
Fn Bind(win::HMODULE module, const char* name) {
    return win::GetProcAddressAs<Fn>(module, name);
}

// The braces fill the structure by position, so the order here must match the fields of
// BaseSetupEntries. Both base libraries export the same three names, hence one helper for the two.
BaseSetupEntries BindBaseEntries(win::HMODULE module) {
    return {Bind<PFN_DLL_CreateSetupBase>(module, kCreateSetupBaseName),
            Bind<PFN_DLL_QuorraSwitch>(module, kQuorraSwitchName),
            Bind<PFN_DLL_DeleteSetupBase>(module, kDeleteSetupBaseName)};
}

}  // namespace

CClientApp::CClientApp(ClientAppOptions options) : m_options(std::move(options)) {}

CClientApp::~CClientApp() {
    // ExitInstance normally ran; whatever is left goes in the same order.
    ExitInstance();
}

bool CClientApp::InitInstance() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Common controls, OLE, control containment and the settings registry key
    // have no counterpart here: the program keeps its settings in its INI
    // files.

    // One instance per user. The lock is the open handle, so the handle stays
    // open until ExitInstance; a second start ends silently.
    m_hMutex = win::CreateMutex(nullptr, TRUE, m_options.instanceName.c_str());
    // CreateMutex returns a handle even when the name already exists; only the last error tells
    // the two cases apart, so it is read before any other call can change it.
    const bool running = win::GetLastError() == win::ERROR_ALREADY_EXISTS;
    if (running) {
        win::CloseHandle(m_hMutex);
        m_hMutex = nullptr;
        return false;
    }

    // With the error code overload a vanished working folder gives an empty path instead of an
    // exception.
    std::error_code ec;
    if (const std::u16string warning = MissingLanguageFolderWarning(std::filesystem::current_path(ec).string());
        !warning.empty())
        ui::AfxMessageBox(QString::fromStdU16String(warning), ui::MB_OK | ui::MB_ICONWARNING);

    // Qt's own dialogs follow the language chosen for the program's texts.
    const std::string config = m_options.configFile.empty() ? std::string("config.ini") : m_options.configFile;
    // The language is settled before the password prompt, the first dialog of the normal start.
    const zr::LanguageRow& language = zr::LanguageRowFor(EffectiveLangId(ReadConfiguredLangId(config)));
    ui::LoadQtTranslations(QString::fromLatin1(language.qtLocale), QString::fromLatin1(language.font));

    CPasswordDlg prompt(m_options.configFile);
    // A cancelled prompt ends start-up before a frame exists; Run still calls ExitInstance, which
    // gives the instance lock back.
    if (prompt.DoModal() != ui::IDOK) return false;

    if (!m_options.makeFrame) return false;
    m_pFrame = m_options.makeFrame(*this);
    if (!m_pFrame) return false;
    // The choice is handed over before LoadFrame, so it is already set while the frame loads.
    m_pFrame->SetAutoConnect(prompt.m_nAutoConnect);
    if (!m_pFrame->LoadFrame() || !m_pFrame->GetFrameWnd()) {
        m_pFrame.reset();
        return false;
    }
    ui::CWnd* frameWnd = m_pFrame->GetFrameWnd();
    frameWnd->ShowWindow(ui::SW_SHOW);

    m_pBusyPopup = std::make_unique<CSplashDlg>();
    m_pBusyPopup->Create(frameWnd);

    m_pFrame->StartNetwork();

    frameWnd->SetTimer(kAutoConnectTimer, kAutoConnectDelayMs);
    frameWnd->SetFocus();

    // The block is cleared in place: pointers from GetTileTable stay valid, but anything stored
    // through SetTileTable or SetParamBlock before this point is lost.
    std::memset(static_cast<void*>(&m_block), 0, sizeof(m_block));

    // The result is not used: when a library is missing the user gets the message and the program
    // runs on with the entries that were bound.
    BindSetupLibraries(m_options.libraryFolder.empty() ? win::SuiteLibraryFolder() : m_options.libraryFolder);
    // The files found damaged while the frame loaded, once the window is up.
    ShowDamagedFileNotices(frameWnd, m_pFrame->GetLanguageText());
    return true;
}

int CClientApp::Run() {
    int code = 0;
    if (InitInstance()) code = QApplication::exec();
    const int exitCode = ExitInstance();
    return code ? code : exitCode;
}

// Runs twice in a normal session, once from Run and once from the destructor. Every step therefore
// tests or resets its member, and the second pass finds nothing left to release.
int CClientApp::ExitInstance() {
    // The frame normally went with its window; one still here goes before the
    // libraries whose windows it may hold.
    m_pFrame.reset();
    if (m_hMutex) win::CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    FreeSetupLibraries();
    if (m_pBusyPopup) {
        // The popup was created with the frame window as its parent, so its window may already be
        // gone here while the object is still held.
        if (m_pBusyPopup->IsWindow()) m_pBusyPopup->DestroyWindow();
        m_pBusyPopup.reset();
    }
    return 0;
}

bool CClientApp::BindSetupLibraries(const std::string& folder) {
    FreeSetupLibraries();
    for (int i = 0; i < 4; ++i) {
        const std::string path = folder + "/" + kSetupLibraryFiles[i];
        m_hSetupLibraries[i] = win::LoadLibrary(path.c_str());
    }
    win::HMODULE quorra = m_hSetupLibraries[0], tindra = m_hSetupLibraries[1];
    win::HMODULE ulmen = m_hSetupLibraries[2], sallow = m_hSetupLibraries[3];

    bool bound = false;
    // The levels nest: the two base libraries count as one, then ulmen, then sallow. If only
    // libulmen.so is missing, the quorra and tindra entries are set, while the sallow ones stay
    // empty although that library was loaded.
    if (quorra && tindra) {
        m_entries.quorra = BindBaseEntries(quorra);
        m_entries.tindra = BindBaseEntries(tindra);
        if (ulmen) {
            m_entries.ulmen = {Bind<PFN_DLL_CreateSetupBaseEx2555>(ulmen, kCreateSetupBaseEx2555Name),
                               Bind<PFN_DLL_ShowSetupBaseEx2555>(ulmen, kShowSetupBaseEx2555Name),
                               Bind<PFN_DLL_QuorraSwitchEx2555>(ulmen, kQuorraSwitchEx2555Name),
                               Bind<PFN_DLL_DeleteSetupBaseEx2555>(ulmen, kDeleteSetupBaseEx2555Name)};
            if (sallow) {
                m_entries.sallow = {Bind<PFN_DLL_CreateQuorra>(sallow, kCreateQuorraName),
                                    Bind<PFN_DLL_QuorraSwitch>(sallow, kQuorraSwitchName),
                                    Bind<PFN_DLL_DeleteQuorra>(sallow, kDeleteQuorraName)};
                bound = true;
            }
        }
    }
    if (!bound) ui::AfxMessageBox(QString::fromUtf16(kSetupLoadFailure), ui::MB_OK);
    return bound;
}

void CClientApp::FreeSetupLibraries() {
    // The entry points are emptied before the libraries are released, so m_entries never holds
    // addresses in an unloaded module. Callers of GetSetupEntries hold a reference and see the
    // change at once.
    m_entries = {};
    for (win::HMODULE& module : m_hSetupLibraries) {
        if (module) win::FreeLibrary(module);
        module = nullptr;
    }
}

void CClientApp::SetTileTable(const CHANNEL_PLAY_TABLE& table) { m_block.table = table; }

void CClientApp::GetTileTableCopy(CHANNEL_PLAY_TABLE* table) const {
    if (table) *table = m_block.table;
}

void CClientApp::SetParamBlock(const tagMonthInfo& month) { m_block.monthInfo = month; }

void CClientApp::GetParamBlock(tagMonthInfo* month) const {
    if (month) *month = m_block.monthInfo;
}

// A text opens the popup and an empty text closes it. Without any site there is nothing to wait
// for, so the request turns auto-connect off instead of showing the popup.
void CClientApp::ShowBusyPopup(const std::u16string& text) {
    if (!m_pBusyPopup || !m_pFrame) return;
    if (!text.empty()) {
        if (m_pBusyPopup->IsShown()) return;  // the first text stays
        if (m_pFrame->GetSiteCount() > 0) m_pBusyPopup->Popup(QString::fromStdU16String(text));
        else m_pFrame->SetAutoConnect(0);
        return;
    }
    // An empty text with no popup on screen changes nothing, so auto-connect keeps its state.
    if (!m_pBusyPopup->IsShown()) return;
    m_pBusyPopup->Dismiss();
    m_pFrame->SetAutoConnect(0);
    m_pFrame->ClearAutoConnectRunning();
}

void CClientApp::OnAppAbout() {
    if (!m_pFrame) return;
    CAboutDlg about(m_pFrame->GetFrameWnd(), m_pFrame->GetLanguageText());
    about.DoModal();
}

}  // namespace orvik
