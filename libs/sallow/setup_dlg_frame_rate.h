#pragma once
// CSetupDlgFrameRate (3000): the modal dialog in which the user sets each
// camera's recording (kinds 1 to 6) or network-streaming (kind 0) picture:
// resolution, quality and frame rate within the recorder's budget. It holds
// one page: recording in normal mode (kinds 1, 5, 6) or event mode (2, 3,
// 4), or streaming (0). The page edits its own copy of the records; OK
// writes the copy into the working block, Cancel drops it.
//
// Opened by a page of the frame (its block, data and the block + 60):
//   CSetupDlgFrameRate dlg(FRAMERATE_STREAM, this);
//   dlg.SetData(data);
//   dlg.SetAux(BlockAt(offsetof(QD_SETUP_DATA, recordFpsBudget)));
//   dlg.SetBlock(block);
//   if (RunPopup(dlg) == kPopupOpenerGone) return;
#include "libs/sallow/frame_rate_pages.h"

#include "platform/ui/button.h"

#include <memory>

namespace sallow {

enum FrameRateKind : int {
    FRAMERATE_STREAM = 0,
    FRAMERATE_NORMAL = 1,
    FRAMERATE_MOTION = 2,
    FRAMERATE_SENSOR = 3,
    FRAMERATE_TEXT = 4,
    FRAMERATE_INSTANT_PANIC = 5,
    FRAMERATE_CAMERA = 6,
};

class CSetupDlgFrameRate : public CTindraPage {
public:
    enum : win::UINT { IDD = 3000 };

    CSetupDlgFrameRate(int kind, ui::CWnd* parent);
    ~CSetupDlgFrameRate() override;

    // Kept and handed to the page.
    void SetBlock(QD_SETUP_DATA* setupBlock) override;
    void SetData(uint8_t* counts) override;
    void* SetAux(void* pointer) override;
    // The page's records into the block.
    void SaveData() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    int Kind() const { return m_nKind; }
    CSetupFrameRatePage& Page() { return *m_page; }

private:
    uint32_t Budget() const;

    int m_nKind;
    std::unique_ptr<CSetupFrameRatePage> m_page;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace sallow
