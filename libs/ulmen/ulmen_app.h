#pragma once
// The library object of Ulmen: one per process. It holds what a setup run
// shares between the pages (the library context, the exchange-file store,
// the language reader, the sticky "setup changed" flag, the IP channels the
// Device page switched on, the cipher pair for passwords in setup data) and
// runs the four entries: create, show, switch and delete.
#include "libs/ulmen/library_context.h"
#include "libs/ulmen/setup_file_store.h"
#include "libs/ulmen/ulmen_dlg.h"

#include "common/language/lang_ini_reader.h"
#include "common/setup_entry/device_info.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ulmen {

class CBusyPopupDlg;

class CUlmenApp {
public:
    // The object of this process.
    static CUlmenApp& Get();

    CUlmenApp();
    ~CUlmenApp();
    CUlmenApp(const CUlmenApp&) = delete;
    CUlmenApp& operator=(const CUlmenApp&) = delete;

    // The entries. Show, switch and delete do nothing outside a run that a
    // successful create opened (delete then returns 0).
    int32_t CreateSetupBase(const win::RECT& rect, win::HWND parent, win::HWND notify, const DEVICE_INFO* device,
                            int32_t langId, int32_t firmwareVersion, const SETUP_USER_INFO* user);
    int32_t ShowSetupBase();
    int32_t SwitchPage(int32_t page);
    int32_t DeleteSetupBase(int32_t apply);
    // At unload: the windows destroyed (while the GUI runs) and the objects
    // deleted. Safe to call twice.
    void ExitInstance();

    const CLibraryContext& Context() const { return m_context; }
    CSetupFileStore& Store() { return m_store; }
    zr::CLangIniReader& Lang() { return m_lang; }
    const DEVICE_INFO& Device() const { return m_device; }
    const SETUP_USER_INFO& User() const { return m_user; }

    // setup.cfg numbers in the recorder's order, both ways.
    uint32_t SwapU32(uint32_t value) const;
    uint16_t SwapU16(uint16_t value) const;
    static uint32_t GetIpChannelCount(uint32_t modelType, uint32_t channelCount) {
        return IpChannelCount(modelType, channelCount);
    }

    bool SetupChanged() const { return m_bSetupChanged; }
    void SetSetupChanged() { m_bSetupChanged = true; }
    void ClearSetupChanged() { m_bSetupChanged = false; }

    // The IP cameras of ipcamexsetup.dat as loaded (and as the Device page
    // stored them back).
    const IPCAM_EX_DATA& IpCamExData() const { return m_store.IpCamExData(); }
    // Block 1 `ip_enable` as the Device page last read it; read by the Display page.
    std::array<uint32_t, kMaxChannels> ip_enabled_channels{};

    // The pair the pages' password ciphers use (the installation's setup pair).
    const std::array<uint8_t, 16>& CipherKey() const { return m_cipherKey; }
    const std::array<uint8_t, 8>& CipherVector() const { return m_cipherVector; }

    void ShowBusyPopup(const std::u16string& text);
    CBusyPopupDlg* BusyPopup() const { return m_busyPopup.get(); }
    CUlmenDlg* Container() const { return m_container.get(); }
    bool RunOpen() const { return m_bRunOpen; }

    // How the container makes its pages; set before the first create (the
    // library's own pages unless replaced).
    void SetPageMaker(CUlmenDlg::PageMaker maker) { m_pageMaker = std::move(maker); }

private:
    bool InitInstance();
    // The store closed without writing anything.
    void AbandonRun();

    CLibraryContext m_context;
    win::RECT m_previousRect{};
    DEVICE_INFO m_device{};
    SETUP_USER_INFO m_user{};
    CSetupFileStore m_store;
    zr::CLangIniReader m_lang;
    std::unique_ptr<CUlmenDlg> m_container;
    std::unique_ptr<CBusyPopupDlg> m_busyPopup;
    CUlmenDlg::PageMaker m_pageMaker;
    std::array<uint8_t, 16> m_cipherKey{};
    std::array<uint8_t, 8> m_cipherVector{};
    bool m_bSetupChanged = false;
    bool m_bRunOpen = false;
};

}  // namespace ulmen
