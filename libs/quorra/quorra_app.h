#pragma once
// The library object of Quorra: one per process. It holds what the pages of
// a setup run share (the exchange-file store, the counts and flags derived
// from the recorder's description, the language reader, the cipher pair for
// passwords in setup.cfg) and runs the three entries: create, switch and
// delete.
#include "libs/quorra/quorra_dlg.h"
#include "libs/quorra/setup_file_store.h"

#include "common/language/lang_ini_reader.h"
#include "common/setup_entry/device_info.h"
#include "platform/win/win_types.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quorra {

// The counts a recorder of the first design has, by its variant and its
// channel count; unknown variants keep the counts they had.
struct QuorraCounts {
    int32_t cameras = 0;
    int32_t audioInputs = 0;
    int32_t alarmOutputs = 0;
    bool compactModel = false;  // setup.cfg numbers in the PC's order
};
QuorraCounts DeriveCounts(uint32_t variant, uint32_t channelCount, const QuorraCounts& previous);

class CQuorraApp {
public:
    static CQuorraApp& Get();

    CQuorraApp();
    ~CQuorraApp();
    CQuorraApp(const CQuorraApp&) = delete;
    CQuorraApp& operator=(const CQuorraApp&) = delete;

    // The entries (GUI thread).
    int32_t CreateSetupBase(const win::RECT& rect, win::HWND parent, win::HWND notify, const void* device,
                            int32_t langId, const void* user);
    int32_t Switch(int32_t page);
    int32_t DeleteSetupBase(int32_t saveFlag);
    // At unload: the frame destroyed while the GUI runs. Safe to call twice.
    void ExitInstance();

    CSetupFileStore& Store() { return m_store; }
    zr::CLangIniReader& Lang() { return m_lang; }
    int32_t LangId() const { return m_nLangId; }
    const win::RECT& HostRect() const { return m_hostRect; }
    win::HWND Notify() const { return m_hNotify; }
    int32_t CameraCount() const { return m_counts.cameras; }
    int32_t AudioInputCount() const { return m_counts.audioInputs; }
    int32_t AlarmOutputCount() const { return m_counts.alarmOutputs; }
    int32_t VideoSystem() const { return m_nVideoSystem; }
    bool NativeOrder() const { return m_bNativeOrder; }
    bool CompactModel() const { return m_bCompactModel; }
    bool AtmPos() const { return m_bAtmPos; }
    uint32_t Capability() const { return m_dwCapability; }
    const DEVICE_INFO& Device() const { return m_device; }
    const std::array<uint8_t, 16>& CipherKey() const { return m_cipherKey; }
    const std::array<uint8_t, 8>& CipherVector() const { return m_cipherVector; }

    CQuorraDlg* Frame() const { return m_frame.get(); }

    // How the frame makes its pages (the library's own unless replaced).
    void SetPageMaker(CQuorraDlg::PageMaker maker) { m_pageMaker = std::move(maker); }

private:
    void DestroyFrame();

    std::unique_ptr<CQuorraDlg> m_frame;
    CSetupFileStore m_store;
    win::RECT m_hostRect{};
    win::HWND m_hNotify = 0;
    DEVICE_INFO m_device{};
    SETUP_USER_INFO m_user{};
    QuorraCounts m_counts;
    zr::CLangIniReader m_lang;
    int32_t m_nLangId = 0;
    int32_t m_nVideoSystem = 0;
    bool m_bNativeOrder = false;
    bool m_bCompactModel = false;
    bool m_bAtmPos = false;
    uint32_t m_dwCapability = 0;
    std::array<uint8_t, 16> m_cipherKey{};
    std::array<uint8_t, 8> m_cipherVector{};
    CQuorraDlg::PageMaker m_pageMaker;
};

// A number between setup.cfg's byte order and the PC's, either way:
// unchanged on the compact model, byte-reversed on the others.
uint32_t FileOrder32(uint32_t value);
uint16_t FileOrder16(uint16_t value);

}  // namespace quorra
