/*
 * Runs one setup session from create to delete and keeps what its pages share in a single
 * process-wide object. CreateSetupBase copies the caller's structures, opens the files through the
 * store, derives the counts and the byte order, and only then builds the frame. DeleteSetupBase
 * has the frame confirm and save, lets the store write, and destroys the frame last. FileOrder16
 * and FileOrder32 ask the same object, so their result depends on the latest create.
 */
#include "libs/quorra/quorra_app.h"

#include "libs/quorra/quorra_pages.h"

#include "platform/ui/gui_thread.h"
#include "platform/win/byte_order.h"
#include "platform/win/install_settings.h"

#include <QApplication>

#include <cstring>

namespace quorra {

// Variants 0 and 1 test only for 16 channels, so any other count gets the smaller set: variant 1
// with 4 channels still gives 9 cameras. Variant 2 with neither 16 nor 8 channels is the compact
// model.
QuorraCounts DeriveCounts(uint32_t variant, uint32_t channelCount, const QuorraCounts& previous) {
    switch (variant) {
    case 0: return channelCount == 16 ? QuorraCounts{16, 4, 4, false} : QuorraCounts{8, 2, 2, false};
    case 1: return channelCount == 16 ? QuorraCounts{16, 8, 8, false} : QuorraCounts{9, 4, 4, false};
    case 2:
        if (channelCount == 16) return QuorraCounts{16, 4, 4, false};
        if (channelCount == 8) return QuorraCounts{8, 2, 2, false};
        return QuorraCounts{4, 4, 1, true};
    default: {
        QuorraCounts kept = previous;
        kept.compactModel = false;
        return kept;
    }
    }
}

CQuorraApp& CQuorraApp::Get() {
    static CQuorraApp app;
    return app;
}

CQuorraApp::CQuorraApp() : m_pageMaker(MakeQuorraPage) {}

CQuorraApp::~CQuorraApp() { ExitInstance(); }

void CQuorraApp::ExitInstance() {
    if (qApp && ui::IsGuiThread()) m_frame.reset();
    else (void)m_frame.release();  // without the GUI its widgets cannot go any more; the process ends
    m_store.ReleaseAll();
}

void CQuorraApp::DestroyFrame() {
    if (m_frame) m_frame->DestroyPages();
    m_frame.reset();
}

int32_t CQuorraApp::CreateSetupBase(const win::RECT& rect, win::HWND parent, win::HWND notify, const void* device,
                                    int32_t langId, const void* user) {
    if (!device || !qApp || !ui::IsGuiThread()) return 0;
    // A create without the delete of the run before: that run ends unwritten.
    if (m_frame || m_store.IsLoaded()) {
        DestroyFrame();
        m_store.ReleaseAll();
    }
    std::memcpy(&m_device, device, sizeof m_device);
    if (user) std::memcpy(&m_user, user, sizeof m_user);
    else std::memset(&m_user, 0, sizeof m_user);
    m_hostRect = rect;
    m_nVideoSystem = m_device.wVideoSystem;
    m_bNativeOrder = false;

    if (!m_store.OpenSetupFile() || !m_store.OpenPtzProtocol()) return 0;
    m_store.ReadExtSetupInfo();

    m_hNotify = notify;
    m_bAtmPos = (m_device.dwFlags & DI_FLAG_TEXT_INPUT) != 0;
    m_dwCapability = m_device.dwCapability;
    m_bCompactModel = false;
    // The variant is the low 16 bits of the model index: 0x00030002 is variant 2, which with 4
    // channels gives 4 cameras, 4 audio inputs, 1 alarm output and numbers left unswapped.
    m_counts = DeriveCounts(m_device.dwModelIndex & 0xFFFF, m_device.wChannelCount, m_counts);
    m_bNativeOrder = m_bCompactModel = m_counts.compactModel;

    m_nLangId = langId;
    m_lang.SelectLanguage(langId);
    m_cipherKey = win::SetupCipherKey();
    m_cipherVector = win::SetupCipherVector();

    // Comes after the counts, language and cipher pair are set, because the frame and its pages
    // read them from this object.
    m_frame = std::make_unique<CQuorraDlg>(*this, m_user, m_pageMaker);
    if (!m_frame->CreateIn(ui::CWnd::FromHandle(parent))) {
        // The frame object stays for the delete; no file stays open.
        m_store.ReleaseAll();
        return 0;
    }
    return 1;
}

int32_t CQuorraApp::Switch(int32_t page) {
    if (m_frame && page >= 0 && page < PAGE_COUNT) m_frame->ShowPage(page);
    return 0;
}

int32_t CQuorraApp::DeleteSetupBase(int32_t saveFlag) {
    if (!m_frame || !m_frame->IsWindow()) {
        DestroyFrame();
        m_store.ReleaseAll();
        return 0;
    }
    int saved = 0;
    if (saveFlag) saved = m_frame->ConfirmAndSave();
    else m_frame->ClosePopups();
    // Runs with or without a save. Its result is returned unless writing setup.cfg fails, which
    // turns it into 0.
    int result = m_store.WritePtzProtocol();
    if (saved) {
        if (!m_store.WriteSetupFile()) result = 0;
    } else {
        m_store.CloseSetupFile();
    }
    DestroyFrame();
    return result;
}

uint32_t FileOrder32(uint32_t value) { return CQuorraApp::Get().NativeOrder() ? value : win::ByteSwap32(value); }

uint16_t FileOrder16(uint16_t value) { return CQuorraApp::Get().NativeOrder() ? value : win::ByteSwap16(value); }

}  // namespace quorra
