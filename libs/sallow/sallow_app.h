#pragma once
// The library object of Sallow: one per process. It keeps what the host's
// call header said, the block as given or last confirmed (`committed`) and
// the copy the pages edit (`working`), and the frame, which is also the
// library's main window while it exists. It runs the five entries.
#include "libs/sallow/sallow_dlg.h"

#include "libs/pallant/qd_setup_data.h"

#include <cstdint>
#include <memory>

namespace sallow {

class CSallowApp {
public:
    // The object of this process.
    static CSallowApp& Get();

    CSallowApp();
    ~CSallowApp();
    CSallowApp(const CSallowApp&) = delete;
    CSallowApp& operator=(const CSallowApp&) = delete;

    // The entries; blocks are kQdSetupDataSize bytes, owned by the caller.
    int32_t CreateQuorra(const void* setupBlock);
    int32_t SetSetupData(const void* setupBlock);
    int32_t GetSetupData(void* outBlock) const;
    int32_t QuorraSwitch(int32_t index, int32_t arg);
    int32_t DeleteQuorra(void* outBlock, int32_t flag);
    // At unload: the frame deleted (while the GUI runs), the copies wiped.
    // Safe to call twice.
    void ExitInstance();

    // The library's main window: the frame's window, 0 without one.
    win::HWND GetMainWnd() const;
    CSallowDlg* Frame() const { return frame.get(); }
    bool FrameCreated() const { return frameCreated; }
    const QD_SETUP_DATA& Committed() const { return *committed; }
    const QD_SETUP_DATA& Working() const { return *working; }
    win::HWND NotifyWnd() const { return notifyWnd; }
    const win::RECT& Rect() const { return rect; }
    uint32_t ModelCode() const { return modelCode; }
    uint8_t DeviceWord() const { return deviceWord; }
    uint32_t LangId() const { return langId; }

    // How the frame makes its pages; set before a create (the library's
    // own pages unless replaced).
    void SetPageMaker(PageMaker maker) { m_pageMaker = std::move(maker); }

private:
    void InitInstance();
    void WipeCopies();

    win::HWND notifyWnd = 0;
    win::RECT rect{};
    uint32_t modelCode = 0;
    uint8_t deviceWord = 0;  // the low byte of the header's device word
    uint32_t langId = 0;
    bool frameCreated = false;
    std::unique_ptr<CSallowDlg> frame;
    // On the heap: each is 23,092 bytes.
    std::unique_ptr<QD_SETUP_DATA> committed;
    std::unique_ptr<QD_SETUP_DATA> working;
    PageMaker m_pageMaker;
};

}  // namespace sallow
