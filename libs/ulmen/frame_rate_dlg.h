#pragma once
// CSetupFrameRateDlgEx255 (3000): one grid row per channel in which the user
// picks resolution, quality and frame rate of one recording kind (and the
// pre- and post-alarm times of the event kinds), or of the network
// streaming with its stream profile. It edits its own copy of block 4
// (kinds 1 to 6) or block 31 (kind 0). OK and Cancel post WM_FRAMERATE_CLOSED
// (kinds 1 to 6) or WM_FRAMERATE_STREAM_CLOSED (kind 0) with wParam 1 or 0
// to the owner window; the dialog stays until the owner, which takes the
// block back with the Get call on 1, deletes it.
//
//   auto dlg = std::make_unique<CSetupFrameRateDlgEx255>(app, page, FRAMERATE_KIND_SENSOR, modelType);
//   dlg->SetConfigBlock(workingBlock4);
//   dlg->SetOwner(page->GetSafeHwnd());
//   dlg->CreatePopup();
//   ... on WM_FRAMERATE_CLOSED: if (wParam && dlg->HasClosed()) dlg->GetConfigBlock(workingBlock4); dlg.reset();
#include "libs/ulmen/frame_rate_rules.h"
#include "libs/ulmen/popup_dlg.h"

#include "common/controls/grid_list.h"
#include "platform/ui/button.h"

#include <QString>

#include <memory>
#include <vector>

namespace ulmen {

class CUlmenApp;

constexpr win::UINT WM_FRAMERATE_STREAM_CLOSED = 2027;
constexpr win::UINT WM_FRAMERATE_CLOSED = 2028;

// The facts of the run's recorder the dialog goes by.
FrameRateFacts FrameRateFactsOf(CUlmenApp& app, uint32_t modelType);

class CSetupFrameRateDlgEx255 : public CPopupDlg {
public:
    enum : win::UINT { IDD = 3000, IDC_GRID = 3001 };

    CSetupFrameRateDlgEx255(CUlmenApp& app, ui::CWnd* owner, int kind, uint32_t modelType);
    ~CSetupFrameRateDlgEx255() override;

    // The window that gets the close message.
    void SetOwner(win::HWND owner) { SetReceiver(owner); }
    // A whole REC_CONFIG_BLOCK (10,640 bytes), kinds 1 to 6.
    void SetConfigBlock(const uint8_t* block);
    void GetConfigBlock(uint8_t* block) const;
    // A whole STREAM_CONFIG_BLOCK (720 bytes), kind 0.
    void SetStreamBlock(const uint8_t* block);
    void GetStreamBlock(uint8_t* block) const;

    // Made from the template without a parent and shown.
    win::BOOL CreatePopup();
    int Kind() const { return m_nKind; }

    win::BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    CExtGridList& Grid() { return m_grid; }
    // The rules in force once the dialog is initialised (null before).
    const CFrameRateRules* Rules() const { return m_rules.get(); }
    // The block as edited so far.
    const std::vector<uint8_t>& Block() const { return m_block; }

private:
    void FillTexts();
    // The row's cells from the block; `make` on the first fill.
    void FillRow(size_t row, bool make);
    void OnCellEdited(int column, int row);
    const std::vector<QString>& ListTexts(FrameRateList list) const;
    void Finish(win::WPARAM ok);

    CUlmenApp& m_app;
    int m_nKind;
    uint32_t m_nModelType;
    std::vector<uint8_t> m_block;
    std::unique_ptr<CFrameRateRules> m_rules;
    std::vector<FrameRateColumnSpec> m_columns;
    std::vector<QString> m_resolutions, m_qualities, m_recordRates, m_streamRates, m_preAlarms, m_postAlarms,
        m_profiles;
    CExtGridList m_grid;
    ui::CButton m_ok;
    ui::CButton m_cancel;
};

}  // namespace ulmen
