#pragma once
// CQuorraChannel: the Channel page (301). Camera by camera it edits the
// name, covert flag, audio input, PTZ connection, motion detection
// (sensitivity, alarm output, the motion area over the live picture) and the
// recording frame rates (the frame-rate dialog); for the whole recorder the
// on-screen display and the main and spot monitors. It keeps a saved and an
// edited copy of the camera, display/OSD and event sections; the controls
// show one camera and are gathered into the edited copies when the camera
// changes, and at the frame's check and save. Of the event section it owns
// the per-camera motion records and the motion areas, and writes the rest
// as it was loaded (the Event page merges its own fields afterwards).
#include "libs/quorra/quorra_page.h"
#include "libs/quorra/setup_cfg_image.h"
#include "libs/quorra/setup_frame_rate_dlg.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/setup_pages/motion_area_wnd.h"
#include "common/setup_pages/ptz_protocol_file.h"
#include "platform/ui/button.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace quorra {

// The motion areas of a recorder: 24 rows of 30 two-byte cells showing
// cells 1..28 (12 x 12 pixels, 336 x 288), or on the compact model rows of
// 44 one-byte cells, 18 rows of 7 x 15 pixels on PAL and 15 of 7 x 18 on
// NTSC (308 x 270).
setup_pages::MotionLayout QuorraMotionLayout(bool compactModel, int videoSystem, bool nativeOrder);
// Our motion-mark bitmap (225): 3-pixel stripes of dark, green, dark and
// magenta, which OR-combined show over pictures of any colour but white.
QImage MakeMotionMarkBitmap();

class CQuorraChannel : public CQuorraPage {
public:
    enum : win::UINT {
        IDC_CAMERA_GROUP = 1200,
        IDC_CAMERA_LABEL,
        IDC_CAMERA,
        IDC_NAME_LABEL,
        IDC_NAME,
        IDC_AUDIO_LABEL,
        IDC_AUDIO,
        IDC_COVERT,
        IDC_PTZ_GROUP,
        IDC_PORT_LABEL,
        IDC_PORT,
        IDC_CONTROL_ID_LABEL,
        IDC_CONTROL_ID,
        IDC_PROTOCOL_LABEL,
        IDC_PROTOCOL,
        IDC_BAUD_LABEL,
        IDC_BAUD,
        IDC_MOTION_GROUP,
        IDC_SENSITIVITY_LABEL,
        IDC_SENSITIVITY,
        IDC_SENSITIVITY_VALUE,
        IDC_ALARM_LABEL,
        IDC_ALARM,
        IDC_PRESET_LABEL,
        IDC_PRESET,
        IDC_SHOW_GRID,
        IDC_SELECT_ALL,
        IDC_CLEAR_ALL,
        IDC_FRAMERATE_CONTINUOUS,  // the buttons of the four recording modes, in mode order
        IDC_FRAMERATE_SENSOR,
        IDC_FRAMERATE_MOTION,
        IDC_FRAMERATE_ATMPOS,
        IDC_PICTURE,
        IDC_DISPLAY_GROUP,
        IDC_OSD_GROUP,
        IDC_OSD_LANGUAGE_LABEL,
        IDC_OSD_LANGUAGE,
        IDC_OSD_NAME,
        IDC_OSD_STATUS,
        IDC_MAIN_GROUP,
        IDC_MAIN_DWELL_LABEL,
        IDC_MAIN_DWELL,
        IDC_SPOT_GROUP,
        IDC_SPOT_DWELL_LABEL,
        IDC_SPOT_DWELL,
        IDC_SPOT_POPUP_LABEL,
        IDC_SPOT_POPUP,
        IDC_SPOT_CHANNEL_LABEL,
        IDC_SPOT_CHANNEL,
        IDC_SPOT_COVERT,
    };
    static constexpr int kNameCharacters = 12;
    static constexpr int kMaxSensitivity = 10;

    using CameraSection = std::array<uint8_t, kCameraSectionSize>;
    using DisplaySection = std::array<uint8_t, kDisplaySectionSize>;
    using EventSection = std::array<uint8_t, kEventSectionSize>;

    explicit CQuorraChannel(CQuorraApp& app);
    ~CQuorraChannel() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    int IsChanged() override;
    void Save() override;
    void ClosePopups() override { CloseFrameRateDialog(); }
    int CurrentCamera() const override { return m_nCamera; }
    void OnPreviewReady(win::WPARAM camera, win::LPARAM state) override;

    // The user's operations, as the controls run them.
    void OnCameraChanged();
    void OnFrameRateButton(int mode);
    void OnFrameRateClosed(bool ok);
    void OnSensitivityScrolled(win::WORD code);
    // Drops an open frame-rate dialog with its edits.
    void CloseFrameRateDialog();

    // What the page shows and holds.
    CExtFComboBox& CameraList() { return m_camera; }
    CExtFlatEdit& NameEdit() { return m_name; }
    CDvrCheckBox& CovertBox() { return m_covert; }
    CExtFComboBox& AudioList() { return m_audio; }
    CExtFComboBox& PortList() { return m_port; }
    CExtFComboBox& ControlIdList() { return m_controlId; }
    CExtFComboBox& ProtocolList() { return m_protocol; }
    CExtFComboBox& BaudList() { return m_baud; }
    ui::CSliderCtrl& SensitivitySlider() { return m_sensitivity; }
    ui::CStatic& SensitivityValue() { return m_sensitivityValue; }
    CExtFComboBox& AlarmList() { return m_alarm; }
    CExtFComboBox& PresetList() { return m_preset; }
    CDvrCheckBox& ShowGridBox() { return m_showGrid; }
    ui::CButton& FrameRateButton(int mode) { return m_frameRateButtons[mode]; }
    CExtFComboBox& OsdLanguageList() { return m_osdLanguage; }
    CDvrCheckBox& OsdNameBox() { return m_osdName; }
    CDvrCheckBox& OsdStatusBox() { return m_osdStatus; }
    CExtFComboBox& MainDwellList() { return m_mainDwell; }
    CExtFComboBox& SpotDwellList() { return m_spotDwell; }
    CExtFComboBox& SpotPopupList() { return m_spotPopup; }
    CExtFComboBox& SpotChannelList() { return m_spotChannel; }
    CDvrCheckBox& SpotCovertBox() { return m_spotCovert; }
    setup_pages::CMotionAreaWnd& MotionArea() { return m_area; }
    CSetupFrameRateDlg* FrameRateDialog() const { return m_frameRateDlg.get(); }
    const CameraSection& EditedCamera() const { return m_editedCamera; }
    const DisplaySection& EditedDisplay() const { return m_editedDisplay; }
    const EventSection& EditedEvent() const { return m_editedEvent; }

private:
    void CreateControls();
    void FillLists();
    void Load(int camera);
    void Gather(int camera);
    void ShowSensitivity(int value);
    bool MarkingAllowed() const;
    void OnCommand(win::WORD id, win::WORD code);
    uint8_t* NameRecord(int camera) { return m_editedCamera.data() + kNameRecordsAt + kNameRecordSize * camera; }
    uint8_t* PtzRecord(int camera) { return m_editedCamera.data() + kPtzRecordsAt + kPtzRecordSize * camera; }
    uint8_t* MotionRecord(int camera) { return m_editedEvent.data() + kMotionRecordsAt + kMotionRecordSize * camera; }

    CameraSection m_savedCamera{};
    CameraSection m_editedCamera{};
    DisplaySection m_savedDisplay{};
    DisplaySection m_editedDisplay{};
    EventSection m_savedEvent{};
    EventSection m_editedEvent{};
    setup_pages::CPtzProtocolFile m_ptzProtocol;
    int m_nCamera = 0;
    int m_nCameras = 0;
    // What the last load showed, so that a value the controls cannot show
    // (a name longer than the edit takes, a sensitivity above 10) is kept
    // unless the user changes it.
    QString m_shownName;
    int m_nShownSensitivity = 0;
    std::unique_ptr<CSetupFrameRateDlg> m_frameRateDlg;

    ui::CFont m_boldFont;
    std::vector<std::unique_ptr<ui::CWnd>> m_fixed;  // group boxes and labels
    CExtFComboBox m_camera;
    CExtFlatEdit m_name;
    CExtFComboBox m_audio;
    CDvrCheckBox m_covert;
    CExtFComboBox m_port;
    CExtFComboBox m_controlId;
    CExtFComboBox m_protocol;
    CExtFComboBox m_baud;
    ui::CSliderCtrl m_sensitivity;
    ui::CStatic m_sensitivityValue;
    CExtFComboBox m_alarm;
    CExtFComboBox m_preset;
    CDvrCheckBox m_showGrid;
    ui::CButton m_selectAll;
    ui::CButton m_clearAll;
    std::array<ui::CButton, FRAMERATE_MODES> m_frameRateButtons;
    setup_pages::CMotionAreaWnd m_area;
    CExtFComboBox m_osdLanguage;
    CDvrCheckBox m_osdName;
    CDvrCheckBox m_osdStatus;
    CExtFComboBox m_mainDwell;
    CExtFComboBox m_spotDwell;
    CExtFComboBox m_spotPopup;
    CExtFComboBox m_spotChannel;
    CDvrCheckBox m_spotCovert;
};

}  // namespace quorra
