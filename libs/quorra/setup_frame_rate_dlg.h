#pragma once
// CSetupFrameRateDlg (dialog 215, "Recording Frame Rate Settings"): the
// recording picture settings of every camera for one recording mode, a grid
// row per camera: resolution, quality and frame rate, and for continuous
// recording also the pre-alarm and post-alarm times. It edits its own copy
// of the camera section's 596-byte frame-rate block and tells the page how
// it was closed with WM_CHANNEL_FRAMERATE_CLOSED (wParam 1 for OK, 0 for
// Cancel or the window's close); the page takes the copy on OK and destroys
// the dialog either way. A modeless pop-up without a parent window.
//
// The block: 20 carried bytes, then per mode 16 records of camera c:
//   continuous at 20 + 12 c: resolution, quality, frame rate (u16), pre-alarm,
//     one carried byte, post-alarm (u16), four carried bytes;
//   sensor, motion, ATM/POS at 212, 340, 468 + 8 c: resolution, quality,
//     frame rate (u16), four carried bytes.
// The frame rate is the position in the video system's seven rates, also
// when the resolution offers fewer of them.
#include "libs/quorra/setup_cfg_image.h"

#include "common/controls/grid_list.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

#include <QString>

#include <array>
#include <cstdint>

namespace quorra {

class CQuorraApp;

constexpr win::UINT WM_CHANNEL_FRAMERATE_CLOSED = 2024;

enum FrameRateMode : int {
    FRAMERATE_CONTINUOUS = 0,
    FRAMERATE_SENSOR = 1,
    FRAMERATE_MOTION = 2,
    FRAMERATE_ATMPOS = 3,
    FRAMERATE_MODES = 4,
};

using FrameRateBlock = std::array<uint8_t, kFrameRateBlockSize>;

// Where mode `mode`'s record of camera `camera` (0..15) starts in the block.
size_t FrameRateRecordAt(int mode, int camera);
// The first of the seven rates that resolution `resolution` offers (the
// rest of the list follows); 0, all of them, for an unknown resolution.
int FirstFrameRateOf(int resolution);

class CSetupFrameRateDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 215, IDC_GRID = 1000 };
    enum Column : int {
        COLUMN_CHANNEL = 0,
        COLUMN_RESOLUTION,
        COLUMN_QUALITY,
        COLUMN_FRAMERATE,
        COLUMN_PREALARM,  // continuous recording only
        COLUMN_POSTALARM,
    };
    static constexpr int kFrameRates = 7;

    // `block` is the page's edited frame-rate block (596 bytes), copied.
    CSetupFrameRateDlg(CQuorraApp& app, int mode, const uint8_t* block, int videoSystem, win::HWND owner);
    ~CSetupFrameRateDlg() override;

    // Makes and shows the pop-up, moved 320 pixels right and 100 down from
    // where it was made.
    win::BOOL Open();
    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // A cell's new choice into the mode's record of the row's camera.
    void OnCellChanged(int column, int row);

    int Mode() const { return m_nMode; }
    const FrameRateBlock& Block() const { return m_block; }
    CExtGridList& Grid() { return m_grid; }

private:
    void FillTexts();
    void AddRows();
    uint8_t* Record(int camera) { return m_block.data() + FrameRateRecordAt(m_nMode, camera); }

    CQuorraApp& m_app;
    int m_nMode;
    int m_nVideoSystem;
    win::HWND m_hOwner;
    FrameRateBlock m_block{};
    std::array<QString, 3> m_resolutions;
    std::array<QString, 5> m_qualities;
    std::array<QString, kFrameRates> m_rates;
    std::array<QString, 8> m_preAlarms;
    std::array<QString, 10> m_postAlarms;
    std::array<std::u16string, 6> m_columnTitles;
    CExtGridList m_grid;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace quorra
