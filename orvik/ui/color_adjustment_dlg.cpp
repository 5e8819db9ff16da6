/*
 * Lets the user tune four picture settings of one display channel and see the result while the
 * dialog is open. OnInitDialog copies the display window's values for every channel into m_nValues
 * and keeps a second copy, with the "Use" flag, in m_nSaved and m_bSavedUse. Slider messages reach
 * WindowProc, which passes them to Apply, and that updates the working copy, the number shown and
 * the display together. Since edits are live, OK has nothing left to write, while Cancel and the
 * close box write the saved copy back. SetTarget and SetLanguage must be called before DoModal to
 * have an effect on what OnInitDialog shows.
 */
#include "orvik/ui/color_adjustment_dlg.h"

#include <algorithm>

#include "common/media/picture_adjust.h"
#include "orvik/ui/dialog_text.h"
#include "orvik/ui/display_wnd.h"
#include "platform/ui/bitmap_resource.h"

namespace orvik {

using namespace ui;

namespace {

// The four tables, SettingArray and the first index of m_nValues share one order: 0 brightness, 1
// contrast, 2 hue, 3 saturation. Reordering one alone would make a slider change a different
// setting from the one its label names.
constexpr UINT kSliderIds[] = {CColorAdjustmentDlg::IDC_BRIGHTNESS, CColorAdjustmentDlg::IDC_CONTRAST,
                               CColorAdjustmentDlg::IDC_HUE, CColorAdjustmentDlg::IDC_SATURATION};
constexpr UINT kValueIds[] = {CColorAdjustmentDlg::IDC_BRIGHTNESS_VALUE, CColorAdjustmentDlg::IDC_CONTRAST_VALUE,
                              CColorAdjustmentDlg::IDC_HUE_VALUE, CColorAdjustmentDlg::IDC_SATURATION_VALUE};
constexpr UINT kNameIds[] = {CColorAdjustmentDlg::IDC_BRIGHTNESS_NAME, CColorAdjustmentDlg::IDC_CONTRAST_NAME,
                             CColorAdjustmentDlg::IDC_HUE_NAME, CColorAdjustmentDlg::IDC_SATURATION_NAME};
struct NameText {
    const char16_t* key;
    const char16_t* text;
};
constexpr NameText kNames[] = {{u"ID_DISPLAY_VIDEO_BRIGHTNESS", u"Brightness"},
                               {u"ID_DISPLAY_VIDEO_CONTRAST", u"Contrast"},
                               {u"ID_DISPLAY_VIDEO_HUE", u"Hue"},
                               {u"ID_DISPLAY_VIDEO_SATURATION", u"Saturation"}};
constexpr UINT kCheckBoxStrip = 17;

// The display window's array of one setting.
int32_t* SettingArray(CPictureAdjustment& a, int setting) {
    // Every index but 0, 1 and 2 yields saturation, so callers keep to 0..kSettings - 1. The
    // result points into the display's own object, and a write through it needs no further store
    // step.
    switch (setting) {
    case 0: return a.m_nBrightness;
    case 1: return a.m_nContrast;
    case 2: return a.m_nHue;
    default: return a.m_nSaturation;
    }
}

}  // namespace

CColorAdjustmentDlg::CColorAdjustmentDlg(CWnd* parent, CFrameFlags& flags, IMainWindow& main)
    : CDialog(IDD, parent), m_flags(flags), m_main(main) {
    // Neutral values stand in both copies until a display is read; with no display the sliders
    // start there.
    for (auto& row : m_nValues) std::fill(std::begin(row), std::end(row), CPictureAdjustment::kNeutral);
    for (auto& row : m_nSaved) std::fill(std::begin(row), std::end(row), CPictureAdjustment::kNeutral);
    SetInitialSize(340, 232);
}

CColorAdjustmentDlg::~CColorAdjustmentDlg() = default;

// An out-of-range channel is remembered but not read here; OnInitDialog later turns it into
// channel 0. The display is held by pointer and must outlive the dialog.
void CColorAdjustmentDlg::SetTarget(CDisplayWnd* display, int channel) {
    m_pDisplay = display;
    m_nChannel = channel;
    if (!display || channel < 0 || channel >= kChannels) return;
    for (int s = 0; s < kSettings; ++s) m_nValues[s][channel] = SettingArray(display->GetAdjustment(), s)[channel];
}

void CColorAdjustmentDlg::SetLanguage(CLanguageText* text) {
    if (text) m_pText = text;
}

QString CColorAdjustmentDlg::Text(const char16_t* key, const char16_t* defaultText) {
    return m_pText ? DialogText(*m_pText, u"SETUP_DISPLAY", key, defaultText) : QString::fromUtf16(defaultText);
}

void CColorAdjustmentDlg::ReadAll() {
    if (!m_pDisplay) return;
    for (int s = 0; s < kSettings; ++s)
        std::copy_n(SettingArray(m_pDisplay->GetAdjustment(), s), kChannels, m_nValues[s]);
}

// Writes all 64 channels of each setting, not just the shown one, so m_nValues must hold valid
// values for every channel. ReadAll at opening sees to that.
void CColorAdjustmentDlg::WriteAll() {
    if (!m_pDisplay) return;
    for (int s = 0; s < kSettings; ++s)
        std::copy_n(m_nValues[s], kChannels, SettingArray(m_pDisplay->GetAdjustment(), s));
}

BOOL CColorAdjustmentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without a language reader the texts of the dialog's own resource stay.
    const QString title = Text(u"ID_DISPLAY_VIDEO_ADJ", u"Video Adjustment");
    SetWindowText(title);
    m_group.Create(title, BS_GROUPBOX | WS_VISIBLE, RECT{10, 6, 330, 182}, this, IDC_GROUP);
    m_scaleMin.Create(QStringLiteral("0"), SS_LEFT | WS_VISIBLE, RECT{100, 26, 130, 42}, this, IDC_SCALE_MIN);
    m_scaleMax.Create(QStringLiteral("100"), SS_RIGHT | WS_VISIBLE, RECT{250, 26, 280, 42}, this, IDC_SCALE_MAX);
    for (int s = 0; s < kSettings; ++s) {
        // Rows are 32 pixels apart: setting 0 starts at y = 46 and setting 3 at 46 + 96 = 142, so
        // the last slider ends at 168, inside the group box that ends at 182.
        const int y = 46 + 32 * s;
        m_names[s].Create(Text(kNames[s].key, kNames[s].text), SS_LEFT | WS_VISIBLE, RECT{20, y + 4, 96, y + 22}, this,
                          kNameIds[s]);
        m_sliders[s].Create(TBS_HORZ | TBS_NOTICKS | WS_VISIBLE | WS_TABSTOP, RECT{100, y, 280, y + 26}, this,
                            kSliderIds[s]);
        m_values[s].Create(QString(), SS_RIGHT | WS_VISIBLE, RECT{284, y + 4, 318, y + 22}, this, kValueIds[s]);
        m_sliders[s].SetRange(0, 100);
    }
    m_use.Create(Text(u"ID_DISPLAY_VIDEO_USE", u"Use"), BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP,
                 RECT{14, 196, 110, 220}, this, IDC_USE);
    const QImage strip = LoadBitmapResource(kCheckBoxStrip);
    if (!strip.isNull()) m_use.SetBoxStrip(kCheckBoxStrip, strip);
    m_defaultSet.Create(Text(u"ID_DISPLAY_VIDEO_DEFAULT_SET", u"Default Set"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                        RECT{115, 194, 195, 220}, this, IDC_DEFAULT_SET);
    m_ok.Create(m_pText ? DialogText(*m_pText, u"CONNECTION", u"ID_CONN_OK") : QStringLiteral("OK"),
                BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{200, 194, 262, 220}, this, IDOK);
    m_cancel.Create(m_pText ? DialogText(*m_pText, u"CONNECTION", u"ID_CONN_CANCEL") : QStringLiteral("Cancel"),
                    BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{268, 194, 330, 220}, this, IDC_CANCEL);

    // The channel must be in range before the arrays are indexed with it below.
    if (m_nChannel < 0 || m_nChannel >= kChannels) m_nChannel = 0;
    ReadAll();
    for (int s = 0; s < kSettings; ++s) {
        m_sliders[s].SetPos(m_nValues[s][m_nChannel]);
        ShowValue(s, m_nValues[s][m_nChannel]);
    }
    // The snapshot is taken after ReadAll and before any edit. It treats each array as one block
    // of 4 * 64 = 256 values, so both must keep the same shape.
    std::copy_n(&m_nValues[0][0], kSettings * kChannels, &m_nSaved[0][0]);
    m_bSavedUse = m_flags.m_bAdjustPicture.load();
    m_use.SetCheck(m_bSavedUse ? BST_CHECKED : BST_UNCHECKED);
    EnableSliders(m_bSavedUse != 0);
    return TRUE;
}

// The null check matters: a scroll message without a control carries a null handle, which would
// otherwise match a slider that has no window yet.
int CColorAdjustmentDlg::SliderIndexOf(win::HWND hwnd) const {
    for (int s = 0; s < kSettings; ++s)
        if (hwnd && m_sliders[s].m_hWnd == hwnd) return s;
    return -1;
}

void CColorAdjustmentDlg::ShowValue(int setting, int value) { m_values[setting].SetWindowText(QString::number(value)); }

void CColorAdjustmentDlg::Apply(int setting, int value) {
    // Limits the value to the slider's range, so 120 would be stored and shown as 100. m_nChannel
    // was already checked in OnInitDialog.
    value = std::clamp(value, 0, 100);
    m_nValues[setting][m_nChannel] = value;
    ShowValue(setting, value);
    if (m_pDisplay) SettingArray(m_pDisplay->GetAdjustment(), setting)[m_nChannel] = value;
}

void CColorAdjustmentDlg::EnableSliders(bool enable) {
    for (int s = 0; s < kSettings; ++s) {
        m_sliders[s].EnableWindow(enable);
        m_values[s].EnableWindow(enable);
    }
}

void CColorAdjustmentDlg::OnUse() {
    const bool on = m_use.GetCheck() == BST_CHECKED;
    m_flags.m_bAdjustPicture = on ? 1 : 0;
    EnableSliders(on);
    // The adjustment is drawn by GDI only.
    if (on && m_main.IsOverlayInitialised()) {
        if (m_pDisplay) m_pDisplay->ResetAllTiles();
        m_main.ResetOverlay(1);
    }
}

// Resets every channel, including those not shown, and leaves the "Use" flag as it is. Cancel can
// still undo it, because m_nSaved is not touched.
void CColorAdjustmentDlg::OnDefaultSet() {
    for (int s = 0; s < kSettings; ++s) {
        std::fill(std::begin(m_nValues[s]), std::end(m_nValues[s]), CPictureAdjustment::kNeutral);
        m_sliders[s].SetPos(CPictureAdjustment::kNeutral);
        ShowValue(s, CPictureAdjustment::kNeutral);
    }
    WriteAll();
}

// Sliders and numbers are not refreshed here, as both callers close the dialog straight
// afterwards.
void CColorAdjustmentDlg::OnRestore() {
    std::copy_n(&m_nSaved[0][0], kSettings * kChannels, &m_nValues[0][0]);
    m_flags.m_bAdjustPicture = m_bSavedUse;
    WriteAll();
}

void CColorAdjustmentDlg::OnOK() { CDialog::OnOK(); }

// IDC_DEFAULT_SET has the value 2, the same as IDCANCEL, so the button and Esc arrive as one
// command. The Cancel button therefore has its own id, handled in WindowProc.
void CColorAdjustmentDlg::OnCancel() { OnDefaultSet(); }

LRESULT CColorAdjustmentDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HSCROLL: {
        const int s = SliderIndexOf(static_cast<win::HWND>(lParam));
        if (s < 0) break;
        const int pos = m_sliders[s].GetPos();
        if (LOWORD(wParam) == TB_THUMBTRACK) {
            // While the thumb is dragged 0 is only shown; the release applies it.
            if (pos != 0) Apply(s, pos);
            else ShowValue(s, pos);
        } else {
            Apply(s, pos);
        }
        return 0;
    }
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr || hdr->code != NM_RELEASEDCAPTURE) break;
        const int s = SliderIndexOf(hdr->hwndFrom);
        if (s < 0) break;
        // Applies the final position when the mouse lets go. This is how a thumb dragged to 0
        // takes effect, after tracking had only shown the number.
        Apply(s, m_sliders[s].GetPos());
        return 0;
    }
    case WM_CLOSE:
        // The close box cancels; only the Esc key and the button mean "Default Set".
        OnRestore();
        EndDialog(IDCANCEL);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) break;
        switch (LOWORD(wParam)) {
        case IDC_USE: OnUse(); return 0;
        case IDC_CANCEL:
            OnRestore();
            EndDialog(IDCANCEL);
            return 0;
        default: break;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
