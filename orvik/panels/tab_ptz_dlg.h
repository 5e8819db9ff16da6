#pragma once
// CTabPTZDlg: the PTZ control page of the left panel (template 156). It
// drives the pan-tilt-zoom camera of the selected tile: the direction pad
// with its centre key, zoom, focus and iris pairs, the speed pair (panel
// kind 2), ten preset number keys with SET, MOVE and Clear modes, TOUR and
// SETUP. Every action becomes a PTZ code sent through
// CServerControl::SendPtzCommand; held direction keys repeat on timer 4.
#include <array>

#include <QImage>

#include "common/controls/dib_image.h"
#include "common/controls/ptz_button.h"
#include "common/controls/skin_button.h"
#include "orvik/panels/tab_pages.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class IPanelHost;

// Control ids of the page.
enum : ui::UINT {
    IDC_PTZ_GROUP = 1200,
    IDC_PTZ_PRESET_1 = 2501,  // .. 2509; 2510 is the digit 0
    IDC_PTZ_PRESET_0 = 2510,
    IDC_PTZ_UP = 2516,
    IDC_PTZ_LEFT = 2517,
    IDC_PTZ_RIGHT = 2518,
    IDC_PTZ_DOWN = 2519,
    IDC_PTZ_PAD_PICTURE = 2538,
    IDC_PTZ_ZOOM_OUT = 2539,
    IDC_PTZ_ZOOM_IN = 2540,
    IDC_PTZ_FOCUS_OUT = 2541,
    IDC_PTZ_FOCUS_IN = 2542,
    IDC_PTZ_IRIS_CLOSE = 2543,
    IDC_PTZ_IRIS_OPEN = 2544,
    IDC_PTZ_SPEED_DOWN = 2545,
    IDC_PTZ_SPEED_UP = 2546,
    IDC_PTZ_SET = 3013,
    IDC_PTZ_CLEAR = 3014,
    IDC_PTZ_MOVE = 3015,
    IDC_PTZ_TOUR = 3016,
    IDC_PTZ_CENTER = 3017,
    IDC_PTZ_SETUP = 3018,
    IDC_PTZ_SPEED_DISPLAY = 3280,
};

// The repeat timer of a held direction key.
constexpr ui::UINT_PTR PTZ_REPEAT_TIMER = 4;

// Held directions.
enum : int { PTZ_HELD_NONE = 0, PTZ_HELD_LEFT = 1, PTZ_HELD_RIGHT = 2, PTZ_HELD_UP = 3, PTZ_HELD_DOWN = 4 };

class CTabPTZDlg : public CTabPage, public IPtzPad {
public:
    static constexpr int kCameras = 24;
    static constexpr int kPadX = 50;  // the pad picture's origin in the page
    static constexpr int kPadY = 70;

    explicit CTabPTZDlg(IPanelHost& host);
    ~CTabPTZDlg() override;

    // ---- called by the view and the panel ----
    // Enables the page for the tile's camera; 0 (after WM_SHOW_RESULT (2, 4)
    // to the view) when the tile shows no PTZ camera.
    ui::BOOL UpdateForTile(int tile);
    // "501" / "502" for the selected site and camera; 1 / 0.
    int StartPtzMode();
    int StopPtzMode();
    // Ends a running preset setup ("539" when the camera's setup flag is set).
    void EndPresetSetup();
    // Preset number "000", no repaint.
    void ResetPresetNumber();
    // The recorder's speed notice (WM_PTZ_NOTICE); -1 only repaints.
    void DrawSpeedBar(int speed);
    // Alias of DrawSpeedBar under the view's name.
    void DrawPadState(int state) { DrawSpeedBar(state); }
    void DrawPresetNumber();
    // Three 16-bit values the panel sets to 48 on entering the page.
    void SetEntryValues(uint16_t value);

    // ---- the pad keys (IPtzPad) ----
    void OnPadButtonDown(int screenX, int screenY) override;
    void StopPtzCommand() override;

    // ---- state the view and the panel read and clear ----
    ui::BOOL IsPtzActive() const { return m_bPtzActive; }
    void ClearPtzActive() { m_bPtzActive = FALSE; }
    // The page's no-channel text (its refusal message).
    const QString& GetNoChannelText() const { return m_strNoChannel; }
    int GetSpeed() const { return m_nSpeed; }
    QString GetPresetNumber() const;
    int GetPanelKind() const { return m_nPanelKind; }
    ui::BOOL IsTourRunning(int camera) const;
    ui::BOOL IsPresetSetupRunning() const { return m_bPresetSetupRunning; }
    int GetHeldDirection() const { return m_nHeldDirection; }
    // The speed bar bitmap last drawn (230..234), 0 while none was.
    ui::UINT GetSpeedBarBitmap() const { return m_nSpeedBitmap; }

    // ---- window ----
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    void PlaceMainControl(int width, int height) override;

    // Lays the keys out for the selected tile's panel kind; `initial` uses
    // the kind-2 geometry without a tile.
    void LayoutPad(ui::BOOL initial);
    void EnablePad(ui::BOOL enable);
    void EnablePresetControls(ui::BOOL enable);
    void ResetPresetModes();
    void OnPresetNumber(ui::UINT id);
    void OnPresetCommand(ui::UINT id);
    void OnTimer(ui::UINT_PTR id);
    // Sends the code of one pad key (Algorithms: speed limits, refusals,
    // a running tour stopped first).
    void SendPtzControl(ui::UINT keyId);

    CSkinButton& GetButton(ui::UINT id);
    CPtzButton* GetPadButton(ui::UINT id);

private:
    int SelectedSite() const;
    int SelectedCamera() const;
    bool CameraHasPtz(int site, int camera) const;
    int PanelKindForSelection() const;
    int Send(int code, uint32_t value, int32_t value2);
    void ShowNoChannelBox();
    void PostShowResult(int code);
    void PaintPad();
    void ComposePresetNumber();
    void CreateKeys();

    IPanelHost& m_host;

    ui::CButton m_wndGroup;  // 1200
    ui::BOOL m_bHeld = FALSE;
    // Up, Right, Left, Down, Zoom +, Zoom -, Focus +, Focus -, Iris +, Iris -, Speed +, Speed -.
    std::array<CPtzButton, 12> m_padKeys;
    CSkinButton m_btnCenter;        // 3017
    ui::CStatic m_wndPadPicture;    // 2538
    ui::CStatic m_wndSpeedDisplay;  // 3280
    char16_t m_szPresetNumber[4] = {u'0', u'0', u'0', 0};
    ui::BOOL m_bModeSet = FALSE;
    ui::BOOL m_bModeMove = FALSE;
    ui::BOOL m_bModeClear = FALSE;
    std::array<ui::BOOL, kCameras> m_bTourRunning{};
    std::array<ui::BOOL, kCameras> m_bPresetSetup{};
    ui::BOOL m_bPtzActive = FALSE;
    std::array<CSkinButton, 10> m_presetKeys;  // 2501..2510
    CSkinButton m_btnSet;                      // 3013
    CSkinButton m_btnClear;                    // 3014
    CSkinButton m_btnMove;                     // 3015
    CSkinButton m_btnTour;                     // 3016
    CSkinButton m_btnSetup;                    // 3018
    ui::BOOL m_bPresetSetupRunning = FALSE;
    int m_nPtzCamera = -1;
    QString m_strNoChannel;
    int m_nHeldDirection = PTZ_HELD_NONE;
    int m_nSpeed = 3;
    ui::RECT m_rcPreset{86, 252, 144, 270};

    std::array<uint16_t, 3> m_entryValues{};
    int m_nPanelKind = 0;
    CDibImage m_keyStrip;
    QImage m_padImage;            // the pad picture without the preset number
    ui::UINT m_nPadBitmap = 0;    // the bitmap m_padImage was drawn from
    ui::UINT m_nSpeedBitmap = 0;  // the speed bar last drawn, 0 none
};

}  // namespace orvik
