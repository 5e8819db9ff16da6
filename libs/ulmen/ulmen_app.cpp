/*
 * Runs one setup session at a time on a single shared object. Create copies the host's arguments,
 * loads the exchange files into the store and builds the page container or refills the existing
 * one. Show and switch act only while m_bRunOpen is set, which happens as the last step of a
 * successful create. Delete closes the run, asks for confirmation, saves or discards the files and
 * hides the pages. The container and the busy popup stay alive between runs until ExitInstance.
 */
#include "libs/ulmen/ulmen_app.h"

#include "libs/ulmen/busy_popup_dlg.h"
#include "libs/ulmen/ulmen_pages.h"

#include "common/setup_entry/setup_ex2555_entry.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/byte_order.h"
#include "platform/win/install_settings.h"

#include <QApplication>

#include <cstring>

namespace ulmen {

CUlmenApp& CUlmenApp::Get() {
    static CUlmenApp app;
    return app;
}

CUlmenApp::CUlmenApp() : m_pageMaker(MakeUlmenPage) {}

CUlmenApp::~CUlmenApp() { ExitInstance(); }

bool CUlmenApp::InitInstance() {
    if (!m_busyPopup) {
        auto popup = std::make_unique<CBusyPopupDlg>();
        // The popup becomes a member only once its window exists, so a failed attempt leaves the
        // pointer null and the next create tries again.
        if (!popup->CreatePopup()) return false;
        m_busyPopup = std::move(popup);
    }
    return true;
}

void CUlmenApp::ExitInstance() {
    if (qApp && ui::IsGuiThread()) {
        if (m_busyPopup) m_busyPopup->DestroyWindow();
        m_busyPopup.reset();
        m_container.reset();
    } else {
        // Without the GUI its widgets cannot be deleted any more; the process ends.
        (void)m_busyPopup.release();
        (void)m_container.release();
    }
}

// Swapping twice restores the value, so one call serves both reading and writing: without
// host_byte_order 0x00000016 becomes 0x16000000, and back.
uint32_t CUlmenApp::SwapU32(uint32_t value) const { return m_context.host_byte_order ? value : win::ByteSwap32(value); }

uint16_t CUlmenApp::SwapU16(uint16_t value) const { return m_context.host_byte_order ? value : win::ByteSwap16(value); }

void CUlmenApp::AbandonRun() {
    m_store.DiscardSetupFiles();
    m_store.WritePtzProtocol();  // nothing open: only closes
    m_bRunOpen = false;
}

int32_t CUlmenApp::CreateSetupBase(const win::RECT& rect, win::HWND parent, win::HWND notify, const DEVICE_INFO* device,
                                   int32_t langId, int32_t firmwareVersion, const SETUP_USER_INFO* user) {
    // Refused before any state changes, so a run that is already open stays open.
    if (!device || !qApp || !ui::IsGuiThread()) return 0;
    if (m_bRunOpen) AbandonRun();
    m_device = *device;
    if (user) m_user = *user;
    else std::memset(&m_user, 0, sizeof m_user);
    m_context = MakeLibraryContext(rect, parent, notify, m_device, static_cast<uint32_t>(langId),
                                   static_cast<uint32_t>(firmwareVersion), m_user);
    m_lang.SelectLanguage(langId);
    m_cipherKey = win::SetupCipherKey();
    m_cipherVector = win::SetupCipherVector();
    // A run left without saving must not make the next one ask.
    m_bSetupChanged = false;
    ip_enabled_channels.fill(0);

    // Needs the context built above, which supplies both settings.
    m_store.Configure(m_context.host_byte_order, m_context.ipcam_ext_enabled);
    if (!m_store.LoadSetupCfg() || !m_store.LoadPtzProtocol()) return 0;
    m_store.LoadExtSetupInfo();
    m_store.LoadIpCamExSetup();
    if (m_store.LockRefused()) {
        AbandonRun();
        return 0;
    }
    // Firmware 3605 loses the flags on any recorder, while 3607 keeps them only where newerEx2555
    // is set.
    if (m_store.ExtFlagB() && (m_context.firmware_version < 3607 || !m_context.recorder.newerEx2555))
        m_store.ClearExtFlagsBC();

    // Compared before m_previousRect is overwritten below; a failed create leaves that member at
    // the last successful placement.
    const bool rectChanged = std::memcmp(&rect, &m_previousRect, sizeof rect) != 0;
    if (!InitInstance()) {
        AbandonRun();
        return 0;
    }
    if (!m_container || !m_container->IsWindow()) {
        // The first run, or the host's area (and with it the container) is gone.
        // The pages reach the container through this object while they load.
        m_container.reset();
        m_container = std::make_unique<CUlmenDlg>(*this, m_pageMaker);
        if (!m_container->CreateIn(ui::CWnd::FromHandle(parent))) {
            m_container.reset();
            AbandonRun();
            return 0;
        }
    } else {
        m_container->ReloadPages();
        if (rectChanged) m_container->PlaceWindow();
        m_container->InitPages();
        m_container->NotifyPagesReloaded();
        m_container->ShowPages();
    }
    m_previousRect = rect;
    m_bRunOpen = true;
    return 1;
}

int32_t CUlmenApp::ShowSetupBase() {
    if (!m_bRunOpen || !m_container) return 0;  // nothing shown
    m_container->ShowFirstPage();
    return 1;
}

int32_t CUlmenApp::SwitchPage(int32_t page) {
    if (m_bRunOpen && m_container && page >= 0 && page < PAGE_COUNT) m_container->SwitchPage(page);
    return 0;
}

int32_t CUlmenApp::DeleteSetupBase(int32_t apply) {
    if (!m_bRunOpen) return SETUP_DELETE_WRITE_FAILED;  // no run: no file touched
    // Cleared first, so a repeated delete returns SETUP_DELETE_WRITE_FAILED at the check above.
    m_bRunOpen = false;
    const int confirmed = apply && m_container ? m_container->ConfirmApply() : 0;
    // Runs with or without confirmation, and a result other than 1 makes the delete report failure
    // even when the setup files are saved.
    bool ok = m_store.WritePtzProtocol() == 1;
    if (!confirmed) m_store.DiscardSetupFiles();
    else if (!m_store.SaveSetupFiles()) ok = false;
    if (m_container && m_container->IsWindow()) m_container->HideAll();
    if (!ok) return SETUP_DELETE_WRITE_FAILED;
    if (!confirmed) return SETUP_DELETE_NOTHING;
    return m_store.IpCamExtChanged() ? SETUP_DELETE_SETUP_AND_IPCAM : SETUP_DELETE_SETUP_CFG;
}

void CUlmenApp::ShowBusyPopup(const std::u16string& text) {
    // The popup is null before the first InitInstance and after ExitInstance; the call then does
    // nothing.
    if (m_busyPopup) m_busyPopup->ShowBusy(text);
}

}  // namespace ulmen
