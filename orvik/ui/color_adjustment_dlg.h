#pragma once
// The video adjustment dialog (236): brightness, contrast, hue and
// saturation of the selected channel's recorded pictures, and the "Use"
// switch of the whole program. Values go into the display window at once;
// Cancel puts back what was there when the dialog opened.
//
//   CColorAdjustmentDlg dlg(this, flags, mainWindow);
//   dlg.SetTarget(&displayWnd, selectedTile >= 0 ? selectedTile : 0);
//   dlg.SetLanguage(&text);
//   dlg.DoModal();
#include <cstdint>

#include "common/controls/dvr_check_box.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/language_text.h"
#include "orvik/ui/main_window.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"

class CPictureAdjustment;

namespace orvik {

class CDisplayWnd;

class CColorAdjustmentDlg : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 236,
        IDC_BRIGHTNESS = 3282,
        IDC_CONTRAST = 3283,
        IDC_HUE = 3284,
        IDC_SATURATION = 3295,
        IDC_BRIGHTNESS_VALUE = 3289,
        IDC_CONTRAST_VALUE = 3290,
        IDC_HUE_VALUE = 3291,
        IDC_SATURATION_VALUE = 3297,
        IDC_BRIGHTNESS_NAME = 3286,
        IDC_CONTRAST_NAME = 3287,
        IDC_HUE_NAME = 3288,
        IDC_SATURATION_NAME = 3296,
        IDC_GROUP = 3285,
        IDC_SCALE_MIN = 3292,
        IDC_SCALE_MAX = 3293,
        IDC_USE = 3255,
        IDC_CANCEL = 2584,
        IDC_DEFAULT_SET = 2,  // the Esc key sends it too
    };
    static constexpr int kChannels = 64;
    static constexpr int kSettings = 4;  // brightness, contrast, hue, saturation

    CColorAdjustmentDlg(ui::CWnd* parent, CFrameFlags& flags, IMainWindow& main);
    ~CColorAdjustmentDlg() override;

    // The display window whose values are edited and the channel shown.
    void SetTarget(CDisplayWnd* display, int channel);
    void SetLanguage(CLanguageText* text);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    // Esc: the "Default Set" command; the dialog stays open.
    void OnCancel() override;

    // Working copies: [setting][channel].
    int32_t m_nValues[kSettings][kChannels];

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    int SliderIndexOf(win::HWND hwnd) const;
    void Apply(int setting, int value);
    void ShowValue(int setting, int value);
    void EnableSliders(bool enable);
    void OnUse();
    void OnDefaultSet();
    void OnRestore();
    void ReadAll();
    void WriteAll();
    QString Text(const char16_t* key, const char16_t* defaultText);

    CFrameFlags& m_flags;
    IMainWindow& m_main;
    CDisplayWnd* m_pDisplay = nullptr;
    int m_nChannel = 0;
    CLanguageText* m_pText = nullptr;
    int32_t m_nSaved[kSettings][kChannels];
    int m_bSavedUse = 0;

    ui::CSliderCtrl m_sliders[kSettings];
    ui::CStatic m_values[kSettings], m_names[kSettings], m_scaleMin, m_scaleMax;
    ui::CButton m_group, m_ok, m_cancel, m_defaultSet;
    CDvrCheckBox m_use;
};

}  // namespace orvik
