/*
 * Shows and edits the settings of one camera at a time, together with the display settings that
 * are common to the recorder. The page takes the camera, display and event sections from the store
 * twice over, as a saved and an edited copy. Load puts the edited bytes on the controls and Gather
 * brings them back, so Gather has to run before another camera is loaded and before the copies are
 * compared or saved. Save returns the sections to the store; the page itself writes no file. The
 * frame rates are edited in a separate dialog whose block is copied back when it closes with OK.
 */
#include "libs/quorra/quorra_channel.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_pages.h"

#include "common/setup_entry/setup_messages.h"
#include "common/setup_pages/setup_fonts.h"
#include "platform/win/byte_order.h"

#include <algorithm>
#include <cstring>

namespace quorra {

using win::RECT;

namespace {

constexpr const char16_t* kCamera = u"SETUP_CAMERA";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";
constexpr const char16_t* kDisplay = u"SETUP_DISPLAY";

constexpr int kPictureX = 370;
constexpr int kPictureY = 24;

// The position in this table is the number stored in the display section, so 2 is Korean. Moving a
// row would change the meaning of settings already stored; new rows belong at the end.
constexpr const char16_t* kOsdLanguages[15] = {
    u"ID_CONTENTS_ENGLISH", u"ID_CONTENTS_JAPANESE",   u"ID_CONTENTS_KOREAN",  u"ID_CONTENTS_CHINESE",
    u"ID_CONTENTS_SPANISH", u"ID_CONTENTS_PORTUGUESE", u"ID_CONTENTS_RUSSIAN", u"ID_CONTENTS_GERMAN",
    u"ID_CONTENTS_FRENCH",  u"ID_CONTENTS_ITALIAN",    u"ID_CONTENTS_POLISH",  u"ID_CONTENTS_TURKIYE",
    u"ID_CONTENTS_HOLLAND", u"ID_CONTENTS_SVENSKA",    u"ID_CONTENTS_CZECH"};
// The stored byte is the position and not the seconds: 3 stands for 20 seconds. Both the main and
// the spot monitor lists are built from this table.
constexpr int kDwellSeconds[11] = {2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90};
constexpr const char16_t* kSpotChannels[6] = {
    u"ID_DISPLAY_SPOTMONITOR_SPOT_CH_1",    u"ID_DISPLAY_SPOTMONITOR_SPOT_CH_2",
    u"ID_DISPLAY_SPOTMONITOR_SPOT_CH_3",    u"ID_DISPLAY_SPOTMONITOR_SPOT_CH_4",
    u"ID_DISPLAY_SPOTMONITOR_SPOT_CH_SEQ1", u"ID_DISPLAY_SPOTMONITOR_SPOT_CH_SEQ2"};
constexpr const char* kBaudRates[8] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// The compact model offers the first five rates, 1200 to 19200. A stored 5 or more then matches no
// entry, shows nothing and is kept.
constexpr int kCompactBaudRates = 5;

// The group boxes and labels of the template.
constexpr FixedControl kFixedControls[] = {
    {kGroup, CQuorraChannel::IDC_CAMERA_GROUP, {4, 4, 716, 390}},
    {kLabel, CQuorraChannel::IDC_CAMERA_LABEL, {16, 26, 80, 46}},
    {kLabel, CQuorraChannel::IDC_NAME_LABEL, {16, 54, 80, 74}},
    {kLabel, CQuorraChannel::IDC_AUDIO_LABEL, {16, 82, 80, 102}},
    {kGroup, CQuorraChannel::IDC_PTZ_GROUP, {10, 108, 358, 196}},
    {kLabel, CQuorraChannel::IDC_PORT_LABEL, {18, 130, 84, 150}},
    {kLabel, CQuorraChannel::IDC_CONTROL_ID_LABEL, {184, 130, 258, 150}},
    {kLabel, CQuorraChannel::IDC_PROTOCOL_LABEL, {18, 162, 84, 182}},
    {kLabel, CQuorraChannel::IDC_BAUD_LABEL, {184, 162, 258, 182}},
    {kGroup, CQuorraChannel::IDC_MOTION_GROUP, {10, 202, 358, 318}},
    {kLabel, CQuorraChannel::IDC_SENSITIVITY_LABEL, {18, 224, 100, 244}},
    {kLabel, CQuorraChannel::IDC_ALARM_LABEL, {18, 254, 100, 274}},
    {kLabel, CQuorraChannel::IDC_PRESET_LABEL, {230, 254, 290, 274}},
    {kGroup, CQuorraChannel::IDC_DISPLAY_GROUP, {4, 396, 716, 604}},
    {kGroup, CQuorraChannel::IDC_OSD_GROUP, {10, 416, 358, 528}},
    {kLabel, CQuorraChannel::IDC_OSD_LANGUAGE_LABEL, {18, 438, 100, 458}},
    {kGroup, CQuorraChannel::IDC_MAIN_GROUP, {10, 536, 358, 596}},
    {kLabel, CQuorraChannel::IDC_MAIN_DWELL_LABEL, {18, 558, 120, 578}},
    {kGroup, CQuorraChannel::IDC_SPOT_GROUP, {366, 416, 710, 596}},
    {kLabel, CQuorraChannel::IDC_SPOT_DWELL_LABEL, {374, 438, 500, 458}},
    {kLabel, CQuorraChannel::IDC_SPOT_POPUP_LABEL, {374, 468, 500, 488}},
    {kLabel, CQuorraChannel::IDC_SPOT_CHANNEL_LABEL, {374, 498, 500, 518}},
};

// The controls are created with empty texts and get them from this table at the end of
// OnInitDialog. A control added to the page needs a row here, or it stays blank unless other code
// sets its text.
constexpr CaptionRow kCaptions[] = {
    {CQuorraChannel::IDC_CAMERA_GROUP, kCamera, u"ID_CAMERA_CAMERA"},
    {CQuorraChannel::IDC_CAMERA_LABEL, kCamera, u"ID_CAMERA_CHANNEL"},
    {CQuorraChannel::IDC_NAME_LABEL, kCamera, u"ID_CAMERA_CHANNELNAME"},
    {CQuorraChannel::IDC_AUDIO_LABEL, kCamera, u"ID_CAMERA_AUDIO"},
    {CQuorraChannel::IDC_COVERT, kCamera, u"ID_CAMERA_COVERT"},
    {CQuorraChannel::IDC_PTZ_GROUP, kCamera, u"ID_CAEMRA_PTZ"},
    {CQuorraChannel::IDC_PORT_LABEL, kCamera, u"ID_CAMERA_PTZ_PORT"},
    {CQuorraChannel::IDC_CONTROL_ID_LABEL, kCamera, u"ID_CAMERA_PTZ_CONTROLID"},
    {CQuorraChannel::IDC_PROTOCOL_LABEL, kCamera, u"ID_CAMERA_PTZ_PROTOCOL"},
    {CQuorraChannel::IDC_BAUD_LABEL, kCamera, u"ID_CAMERA_PTZ_BAUDRATE"},
    {CQuorraChannel::IDC_MOTION_GROUP, kCamera, u"ID_CAMERA_MOTION"},
    {CQuorraChannel::IDC_SENSITIVITY_LABEL, kCamera, u"ID_CAMERA_MOTION_SENSITIVITY"},
    {CQuorraChannel::IDC_ALARM_LABEL, kContents, u"ID_CONTENTS_ALARMOUT"},
    {CQuorraChannel::IDC_PRESET_LABEL, u"SETUP_EVENT", u"ID_EVENT_PRESET"},
    {CQuorraChannel::IDC_SHOW_GRID, kCamera, u"ID_CAMERA_MOTION_SHOWGRID"},
    {CQuorraChannel::IDC_SELECT_ALL, kCamera, u"ID_CAMERA_MOTION_SELECTALL"},
    {CQuorraChannel::IDC_CLEAR_ALL, kCamera, u"ID_CAMERA_MOTION_CLEARALL"},
    {CQuorraChannel::IDC_FRAMERATE_CONTINUOUS, kCamera, u"ID_CAMERA_FRAMERATE_RECORDING"},
    {CQuorraChannel::IDC_FRAMERATE_SENSOR, kCamera, u"ID_CAMERA_FRAMERATE_SENSOR_RECORDING"},
    {CQuorraChannel::IDC_FRAMERATE_MOTION, kCamera, u"ID_CAMERA_FRAMERATE_MOTION_RECORDING"},
    {CQuorraChannel::IDC_FRAMERATE_ATMPOS, kCamera, u"ID_CAMERA_FRAMERATE_ATMPOS_RECORDING"},
    {CQuorraChannel::IDC_DISPLAY_GROUP, kDisplay, u"ID_SETUP_DISPLAY"},
    {CQuorraChannel::IDC_OSD_GROUP, kDisplay, u"ID_DISPLAY_OSD"},
    {CQuorraChannel::IDC_OSD_LANGUAGE_LABEL, kDisplay, u"ID_DISPLAY_OSD_LANGUAGE"},
    {CQuorraChannel::IDC_OSD_NAME, kDisplay, u"ID_DISPLAY_OSD_CHNAME"},
    {CQuorraChannel::IDC_OSD_STATUS, kDisplay, u"ID_DISPLAY_OSD_CHSTATUS"},
    {CQuorraChannel::IDC_MAIN_GROUP, kDisplay, u"ID_DISPLAY_MAINMONITOR"},
    {CQuorraChannel::IDC_MAIN_DWELL_LABEL, kDisplay, u"ID_DISPLAY_MAINMONITOR_DWELLTIME"},
    {CQuorraChannel::IDC_SPOT_GROUP, kDisplay, u"ID_DISPLAY_SPOTMONITOR"},
    {CQuorraChannel::IDC_SPOT_DWELL_LABEL, kDisplay, u"ID_DISPLAY_SPOTMONITOR_DWELLTIME"},
    {CQuorraChannel::IDC_SPOT_POPUP_LABEL, kDisplay, u"ID_DISPLAY_SPOTMONITOR_EVENTPOPUP"},
    {CQuorraChannel::IDC_SPOT_CHANNEL_LABEL, kDisplay, u"ID_DISPLAY_SPOTMONITOR_SPOT_CHANNEL"},
    {CQuorraChannel::IDC_SPOT_COVERT, kDisplay, u"ID_DISPLAY_SPOTMONITOR_COVERT"},
};

// The format must take a string and then an int, in that order, as asprintf cannot check them
// here. Numbering starts at 1: "Audio" with "%s %d" and count 2 gives "Audio 1" and "Audio 2". A
// count of 0 gives an empty list.
QStringList Numbered(const QString& text, const char* format, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list << QString::asprintf(format, qUtf8Printable(text), i);
    return list;
}

}  // namespace

// Columns and rows times the cell size give the picture size: 28 x 12 = 336 by 24 x 12 = 288, or
// on the compact model 44 x 7 = 308 by 18 x 15 = 270. The other compact video system has 15 rows
// of 18, again 270, so the picture keeps its size and only the grid changes. These numbers have to
// be changed together.
setup_pages::MotionLayout QuorraMotionLayout(bool compactModel, int videoSystem, bool nativeOrder) {
    if (!compactModel) return {28, 24, 12, 12, 336, 288, 30, 1, 2, !nativeOrder, true};
    if (videoSystem != 0) return {44, 18, 7, 15, 308, 270, 44, 0, 1, !nativeOrder, true};
    return {44, 15, 7, 18, 308, 270, 44, 0, 1, !nativeOrder, true};
}

QImage MakeMotionMarkBitmap() {
    const QRgb dark = qRgb(1, 1, 1);
    return setup_pages::MakeStripedMarker(100, 100, 3, {dark, qRgb(0, 255, 0), dark, qRgb(255, 0, 255)});
}

CQuorraChannel::CQuorraChannel(CQuorraApp& app) : CQuorraPage(IDD_PAGE_CHANNEL, app) {}

// The frame rate dialog was given this page's window handle, so it goes first, while that window
// still exists.
CQuorraChannel::~CQuorraChannel() {
    CloseFrameRateDialog();
    DestroyWindow();
}

ui::BOOL CQuorraChannel::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    // The sections have room for kSectionCameras cameras. Load and Gather check their index
    // against m_nCameras, so this clamp is what keeps the record offsets inside the arrays.
    m_nCameras = std::clamp(m_app.CameraCount(), 0, kSectionCameras);
    setup_pages::CreateBoldCaptionFont(m_boldFont);
    CreateControls();
    FillLists();
    m_camera.SetCurSel(m_nCameras > 0 ? 0 : -1);
    m_nCamera = 0;
    m_app.Store().GetCameraSection(m_savedCamera.data());
    m_app.Store().GetDisplaySection(m_savedDisplay.data());
    m_app.Store().GetEventSection(m_savedEvent.data());
    std::array<uint8_t, setup_pages::kPtzProtocolFileSize> ptz{};
    m_app.Store().GetPtzProtocol(ptz.data());
    m_ptzProtocol.SetImage(ptz.data(), ptz.size());
    // Both copies start out equal, so IsChanged finds a difference only after Gather or the frame
    // rate dialog has altered a byte of the edited one.
    m_editedCamera = m_savedCamera;
    m_editedDisplay = m_savedDisplay;
    m_editedEvent = m_savedEvent;
    // Filled here and not in FillLists because the names come from the PTZ protocol image, which
    // has just been set. It must come before Load, which can only choose an entry that is already
    // in the list.
    FillList(m_protocol, [this] {
        QStringList names;
        for (const std::u16string& name : setup_pages::FillQuorraProtocolList(m_ptzProtocol, m_app.NativeOrder()))
            names << QString::fromStdU16String(name);
        return names;
    }());
    Load(m_nCamera);
    m_area.Preview().OnCameraRequested();
    // The host is sent a mask with one bit per camera, not an index: camera 0 is 1 and camera 3 is
    // 1 << 3 = 8. OnPreviewReady gets a plain index back.
    win::PostMessage(m_app.Notify(), WM_SETUP_PREVIEW_CHANNEL, win::WPARAM{1} << m_nCamera, 0);
    m_name.SetImeEnabled(FALSE);
    quorra::SetCaptions(m_app, this, kCaptions);
    return TRUE;
}

// Creates the controls without entries or captions, then hides those the model does not use.
// Hidden controls still exist, so Load and Gather can treat most of them like the visible ones.
void CQuorraChannel::CreateControls() {
    using namespace ui;
    const win::DWORD child = WS_CHILD | WS_VISIBLE;
    CreateFixedControls(this, kFixedControls, m_boldFont, m_fixed);
    m_camera.Create(child | CBS_DROPDOWNLIST, RECT{84, 24, 204, 46}, this, IDC_CAMERA);
    m_name.Create(child | ES_AUTOHSCROLL, RECT{84, 52, 204, 74}, this, IDC_NAME);
    m_name.SetLimitText(kNameCharacters);
    m_covert.Create(QString(), child, RECT{214, 54, 354, 74}, this, IDC_COVERT);
    m_audio.Create(child | CBS_DROPDOWNLIST, RECT{84, 80, 204, 102}, this, IDC_AUDIO);
    m_port.Create(child | CBS_DROPDOWNLIST, RECT{86, 128, 176, 150}, this, IDC_PORT);
    m_controlId.Create(child | CBS_DROPDOWNLIST, RECT{260, 128, 350, 150}, this, IDC_CONTROL_ID);
    m_protocol.Create(child | CBS_DROPDOWNLIST, RECT{86, 160, 176, 182}, this, IDC_PROTOCOL);
    m_baud.Create(child | CBS_DROPDOWNLIST, RECT{260, 160, 350, 182}, this, IDC_BAUD);
    m_sensitivity.Create(child | TBS_HORZ, RECT{102, 220, 310, 246}, this, IDC_SENSITIVITY);
    m_sensitivityValue.Create(QString(), child | SS_LEFT, RECT{316, 224, 350, 244}, this, IDC_SENSITIVITY_VALUE);
    m_alarm.Create(child | CBS_DROPDOWNLIST, RECT{102, 252, 222, 274}, this, IDC_ALARM);
    m_preset.Create(child | CBS_DROPDOWNLIST, RECT{292, 252, 350, 274}, this, IDC_PRESET);
    m_showGrid.Create(QString(), child, RECT{18, 286, 130, 306}, this, IDC_SHOW_GRID);
    m_selectAll.Create(QString(), child | BS_PUSHBUTTON, RECT{136, 284, 240, 308}, this, IDC_SELECT_ALL);
    m_clearAll.Create(QString(), child | BS_PUSHBUTTON, RECT{246, 284, 350, 308}, this, IDC_CLEAR_ALL);
    for (int m = 0; m < FRAMERATE_MODES; ++m) {
        // Two buttons to a row: mode 3 lands in column 1, row 1, at x = 10 + 176 = 186 and y = 326
        // + 30 = 356. The id is the first button's id plus the mode, and OnCommand subtracts it
        // again to get the mode.
        const int x = 10 + 176 * (m % 2), y = 326 + 30 * (m / 2);
        m_frameRateButtons[m].Create(QString(), child | BS_PUSHBUTTON, RECT{x, y, x + 172, y + 24}, this,
                                     IDC_FRAMERATE_CONTINUOUS + static_cast<win::UINT>(m));
    }
    m_osdLanguage.Create(child | CBS_DROPDOWNLIST, RECT{102, 436, 240, 458}, this, IDC_OSD_LANGUAGE);
    m_osdName.Create(QString(), child, RECT{18, 468, 240, 488}, this, IDC_OSD_NAME);
    m_osdStatus.Create(QString(), child, RECT{18, 496, 240, 516}, this, IDC_OSD_STATUS);
    m_mainDwell.Create(child | CBS_DROPDOWNLIST, RECT{122, 556, 240, 578}, this, IDC_MAIN_DWELL);
    m_spotDwell.Create(child | CBS_DROPDOWNLIST, RECT{502, 436, 640, 458}, this, IDC_SPOT_DWELL);
    m_spotPopup.Create(child | CBS_DROPDOWNLIST, RECT{502, 466, 640, 488}, this, IDC_SPOT_POPUP);
    m_spotChannel.Create(child | CBS_DROPDOWNLIST, RECT{502, 496, 640, 518}, this, IDC_SPOT_CHANNEL);
    m_spotCovert.Create(QString(), child, RECT{374, 528, 640, 548}, this, IDC_SPOT_COVERT);

    // The preset only passes through; the spot channel is the compact model's,
    // the spot covert camera every other model's; ATM/POS recording only
    // where the recorder has the text input.
    m_preset.ShowWindow(SW_HIDE);
    if (CWnd* label = GetDlgItem(IDC_PRESET_LABEL)) label->ShowWindow(SW_HIDE);
    const bool compact = m_app.CompactModel();
    if (!compact) {
        m_spotChannel.ShowWindow(SW_HIDE);
        if (CWnd* label = GetDlgItem(IDC_SPOT_CHANNEL_LABEL)) label->ShowWindow(SW_HIDE);
    } else {
        m_spotCovert.ShowWindow(SW_HIDE);
    }
    if (!m_app.AtmPos()) m_frameRateButtons[FRAMERATE_ATMPOS].ShowWindow(SW_HIDE);
    m_showGrid.SetCheck(BST_CHECKED);
}

// Fills each list so that an entry's position equals the number stored for it, because
// ShowStoredChoice and GatherChoice work with positions alone. In lists that begin with the "none"
// text, 0 means none and 1 is the first numbered item. The counts must already be derived, as they
// set the lengths of the lists.
void CQuorraChannel::FillLists() {
    const QString none = LangText(m_app, kContents, u"ID_CONTENTS_NONE");
    FillList(m_camera, Numbered(LangText(m_app, kCamera, u"ID_CAMERA_CAMERA"), "%s %02d", m_nCameras));
    FillList(m_audio, QStringList{none} +
                          Numbered(LangText(m_app, kContents, u"ID_CONTENTS_AUDIO"), "%s %d", m_app.AudioInputCount()));
    const QString data = LangText(m_app, kContents, u"ID_CONTENTS_DATA");
    FillList(m_port, QStringList{none, data + " 1", data + " 2"});
    QStringList ids;
    for (int i = 0; i <= 255; ++i) ids << QString::number(i);
    FillList(m_controlId, ids);
    QStringList bauds;
    const int baudCount = m_app.CompactModel() ? kCompactBaudRates : 8;
    for (int i = 0; i < baudCount; ++i) bauds << kBaudRates[i];
    FillList(m_baud, bauds);
    m_sensitivity.SetRange(0, kMaxSensitivity);
    m_sensitivity.SetTicFreq(1);
    m_sensitivity.SetLineSize(1);
    FillList(m_alarm, QStringList{none} + Numbered(LangText(m_app, kContents, u"ID_CONTENTS_ALARMOUT"), "%s %02d",
                                                   m_app.AlarmOutputCount()));
    // Position 0 is none, so preset n sits at position n + 1: a stored 5 shows "004". The list
    // holds 129 entries, and the highest number it can show is 128.
    QStringList presets{none};
    for (int i = 0; i <= 127; ++i) presets << QString::asprintf("%03d", i);
    FillList(m_preset, presets);

    QStringList languages;
    for (const char16_t* key : kOsdLanguages) languages << LangText(m_app, kContents, key);
    FillList(m_osdLanguage, languages);
    const QString sec = LangText(m_app, kContents, u"ID_CONTENTS_SEC");
    QStringList dwell;
    for (int seconds : kDwellSeconds) dwell << QString("%1 %2").arg(seconds).arg(sec);
    FillList(m_mainDwell, dwell);
    FillList(m_spotDwell, dwell);
    QStringList popup{LangText(m_app, kContents, u"ID_CONTENTS_OFF"),
                      LangText(m_app, kContents, u"ID_CONTENTS_EVENT_SENSOR"),
                      LangText(m_app, kContents, u"ID_CONTENTS_EVENT_MOTION")};
    // The entry goes in before the last one, so the number of "all" depends on the recorder: 4
    // with ATM/POS and 3 without it. Adding an entry in the middle would shift the stored numbers
    // in the same way.
    if (m_app.AtmPos()) popup << LangText(m_app, kContents, u"ID_CONTENTS_EVENT_ATMPOS", u"ATM/POS");
    popup << LangText(m_app, kContents, u"ID_CONTENTS_ALL");
    FillList(m_spotPopup, popup);
    if (m_app.CompactModel()) {
        QStringList spots;
        for (const char16_t* key : kSpotChannels) spots << LangText(m_app, kDisplay, key);
        FillList(m_spotChannel, spots);
    }

    // The motion area and its 100-ms timer.
    m_area.Create(this, kPictureX, kPictureY, IDC_PICTURE,
                  QuorraMotionLayout(m_app.CompactModel(), m_app.VideoSystem(), m_app.NativeOrder()),
                  MakeMotionMarkBitmap());
    // The gate is asked through the page, so it follows the slider's present position and not the
    // sensitivity stored for the camera.
    m_area.SetMarkingGate([this] { return MarkingAllowed(); });
}

bool CQuorraChannel::MarkingAllowed() const { return m_sensitivity.GetPos() > 0; }

void CQuorraChannel::ShowSensitivity(int value) { m_sensitivityValue.SetWindowText(QString::asprintf("%d", value)); }

// Name, PTZ and motion records belong to the camera, while the display bytes have no camera index
// and are the same whichever one is shown. Besides filling the controls, this sets m_shownName and
// m_nShownSensitivity, which Gather compares with to tell a change by the user from a value merely
// shown. An index out of range leaves the controls as they are.
void CQuorraChannel::Load(int camera) {
    if (camera < 0 || camera >= m_nCameras) return;
    const uint8_t* name = NameRecord(camera);
    ShowFieldText(m_name, name, kNameFieldSize, &m_shownName);
    ShowCheck(m_covert, name[kCovertAt]);
    ShowStoredChoice(m_audio, name[kAudioAt]);

    const uint8_t* ptz = PtzRecord(camera);
    ShowStoredChoice(m_port, ptz[kPtzPortAt]);
    ShowStoredChoice(m_controlId, ptz[kPtzControlIdAt]);
    ShowStoredChoice(m_protocol, ptz[kPtzProtocolAt]);
    ShowStoredChoice(m_baud, ptz[kPtzBaudAt]);

    const uint8_t* display = m_editedDisplay.data();
    ShowStoredChoice(m_osdLanguage, display[kOsdLanguageAt]);
    ShowCheck(m_osdName, display[kOsdChannelNameAt]);
    ShowCheck(m_osdStatus, display[kOsdChannelStatusAt]);
    ShowStoredChoice(m_mainDwell, display[kMainDwellAt]);
    ShowStoredChoice(m_spotDwell, display[kSpotDwellAt]);
    ShowStoredChoice(m_spotPopup, display[kSpotPopupAt]);
    ShowCheck(m_spotCovert, display[kSpotCovertAt]);
    if (m_app.CompactModel()) ShowStoredChoice(m_spotChannel, display[kSpotChannelAt]);

    const uint8_t* motion = MotionRecord(camera);
    // The preset is big-endian on every model; a value past the list shows
    // nothing and is kept.
    ShowStoredChoice(m_preset, win::LoadBE16(motion + kMotionPresetAt));
    // A stored value above kMaxSensitivity is shown as the maximum, and the remembered value is
    // the limited one too. Gather therefore sees no change until the slider moves, and the stored
    // byte stays as it was.
    m_nShownSensitivity = std::min<int>(motion[kMotionSensitivityAt], kMaxSensitivity);
    m_sensitivity.SetPos(m_nShownSensitivity);
    ShowSensitivity(m_nShownSensitivity);
    ShowStoredChoice(m_alarm, motion[kMotionAlarmAt]);
    // The areas block is passed from its start without a camera offset, and SetCamera then selects
    // whose cells are shown. Gather stores the block from the same start.
    m_area.Cells().Load(m_editedEvent.data() + kMotionAreasAt);
    m_area.SetCamera(camera);
}

// The reverse of Load, into the edited copies only. The index must be the camera the controls are
// showing; with another one, this camera's values would overwrite that camera's records. It can
// run repeatedly, since a second run without new input writes the same bytes.
void CQuorraChannel::Gather(int camera) {
    if (camera < 0 || camera >= m_nCameras) return;
    uint8_t* name = NameRecord(camera);
    GatherFieldText(m_name, &m_shownName, name, kNameFieldSize);
    GatherCheck(m_covert, name + kCovertAt);
    GatherChoice(m_audio, name + kAudioAt);

    uint8_t* ptz = PtzRecord(camera);
    GatherChoice(m_port, ptz + kPtzPortAt);
    GatherChoice(m_controlId, ptz + kPtzControlIdAt);
    GatherChoice(m_protocol, ptz + kPtzProtocolAt);
    GatherChoice(m_baud, ptz + kPtzBaudAt);

    uint8_t* display = m_editedDisplay.data();
    GatherChoice(m_osdLanguage, display + kOsdLanguageAt);
    GatherCheck(m_osdName, display + kOsdChannelNameAt);
    GatherCheck(m_osdStatus, display + kOsdChannelStatusAt);

    uint8_t* motion = MotionRecord(camera);
    const int sensitivity = m_sensitivity.GetPos();
    // Written only when the slider has left the position that was shown. Without this test, a
    // stored value above the maximum would be cut down just by viewing the camera.
    if (sensitivity != m_nShownSensitivity) {
        motion[kMotionSensitivityAt] = static_cast<uint8_t>(sensitivity);
        m_nShownSensitivity = sensitivity;
    }
    GatherChoice(m_alarm, motion + kMotionAlarmAt);
    // The hidden list writes back the number it was given. A stored 200 lies past the 129 entries,
    // so nothing is chosen, GetCurSel is negative and the two bytes stay.
    if (const int preset = m_preset.GetCurSel(); preset >= 0)
        win::StoreBE16(motion + kMotionPresetAt, static_cast<uint16_t>(preset));

    GatherChoice(m_mainDwell, display + kMainDwellAt);
    GatherChoice(m_spotDwell, display + kSpotDwellAt);
    GatherChoice(m_spotPopup, display + kSpotPopupAt);
    GatherCheck(m_spotCovert, display + kSpotCovertAt);
    // Other models leave this list empty and never load it, so the byte passes through untouched.
    if (m_app.CompactModel()) GatherChoice(m_spotChannel, display + kSpotChannelAt);
    m_area.Cells().Store(m_editedEvent.data() + kMotionAreasAt);
}

// Does more than ask: it gathers the controls into the edited copies and closes an open frame rate
// dialog without taking its block, so rates not yet confirmed there do not count as a change. The
// sections are compared byte by byte, so a setting changed and then set back counts as unchanged.
int CQuorraChannel::IsChanged() {
    if (!IsWindow()) return 0;
    Gather(m_nCamera);
    CloseFrameRateDialog();
    return m_editedCamera != m_savedCamera || m_editedDisplay != m_savedDisplay || m_editedEvent != m_savedEvent ? 1
                                                                                                                 : 0;
}

// Gathers by itself, so it does not depend on an earlier IsChanged. The saved copies are renewed
// as well, which makes IsChanged return 0 until the next edit. The PTZ protocol image is only read
// by this page and is not handed back.
void CQuorraChannel::Save() {
    if (!IsWindow()) return;
    Gather(m_nCamera);
    m_savedCamera = m_editedCamera;
    m_savedDisplay = m_editedDisplay;
    m_savedEvent = m_editedEvent;
    m_app.Store().SetCameraSection(m_savedCamera.data());
    m_app.Store().SetDisplaySection(m_savedDisplay.data());
    m_app.Store().SetEventSection(m_savedEvent.data());
}

// An answer can arrive after the user has moved on to another camera. Its index then differs from
// m_nCamera and it is dropped, so the preview does not show the state of the wrong camera.
void CQuorraChannel::OnPreviewReady(win::WPARAM camera, win::LPARAM state) {
    if (camera == static_cast<win::WPARAM>(m_nCamera)) m_area.Preview().SetState(static_cast<int32_t>(state));
}

void CQuorraChannel::OnCameraChanged() {
    const int selected = m_camera.GetCurSel();
    if (selected < 0 || selected >= m_nCameras) return;
    // The controls still hold the old camera's values, so they are gathered under the old index
    // before m_nCamera changes. Choosing the same camera again gathers and reloads it without
    // loss.
    Gather(m_nCamera);
    m_nCamera = selected;
    Load(m_nCamera);
    win::PostMessage(m_app.Notify(), WM_SETUP_PREVIEW_CHANNEL, win::WPARAM{1} << m_nCamera, 0);
    m_area.Preview().OnCameraRequested();
}

// One dialog at a time: while it is open, further clicks on the frame rate buttons do nothing. It
// starts from the edited block, so rates confirmed earlier but not yet saved are shown again.
void CQuorraChannel::OnFrameRateButton(int mode) {
    if (m_frameRateDlg || mode < 0 || mode >= FRAMERATE_MODES) return;
    m_frameRateDlg = std::make_unique<CSetupFrameRateDlg>(m_app, mode, m_editedCamera.data() + kFrameRateBlockAt,
                                                          m_app.VideoSystem(), GetSafeHwnd());
    // If opening fails, the object has to go, or the test above would take it for an open dialog
    // and block the buttons.
    if (!m_frameRateDlg->Open()) m_frameRateDlg.reset();
}

void CQuorraChannel::OnFrameRateClosed(bool ok) {
    if (!m_frameRateDlg) return;
    // The block is copied before the dialog is closed, because it belongs to the dialog object
    // that CloseFrameRateDialog deletes. The whole block is replaced, not just the rates of one
    // mode.
    if (ok) std::memcpy(m_editedCamera.data() + kFrameRateBlockAt, m_frameRateDlg->Block().data(), kFrameRateBlockSize);
    CloseFrameRateDialog();
}

// Discards whatever the dialog holds, so a caller that wants the block has to copy it first. With
// no dialog open it does nothing.
void CQuorraChannel::CloseFrameRateDialog() {
    if (!m_frameRateDlg) return;
    m_frameRateDlg->DestroyWindow();
    m_frameRateDlg.reset();
}

// Renews only the number beside the slider; the section gets the value in Gather. During a drag
// the number stands still and follows when the thumb is released, and page steps show with the
// TB_ENDTRACK that ends them.
void CQuorraChannel::OnSensitivityScrolled(win::WORD code) {
    switch (code) {
    case ui::SB_LINEUP:
    case ui::SB_LINEDOWN:
    case ui::TB_THUMBPOSITION:
    case ui::TB_ENDTRACK: ShowSensitivity(m_sensitivity.GetPos()); break;
    default: break;
    }
}

void CQuorraChannel::OnCommand(win::WORD id, win::WORD code) {
    // The range test needs the frame rate button ids to be consecutive and in mode order, with the
    // ATM/POS button last. An id placed between them would be taken for a mode.
    if (id >= IDC_FRAMERATE_CONTINUOUS && id <= IDC_FRAMERATE_ATMPOS) {
        if (code == ui::BN_CLICKED) OnFrameRateButton(id - IDC_FRAMERATE_CONTINUOUS);
        return;
    }
    switch (id) {
    case IDC_CAMERA:
        if (code == ui::CBN_SELCHANGE) OnCameraChanged();
        break;
    case IDC_SELECT_ALL:
        if (code == ui::BN_CLICKED) m_area.SelectAll();
        break;
    case IDC_CLEAR_ALL:
        if (code == ui::BN_CLICKED) m_area.ClearAll();
        break;
    case IDC_SHOW_GRID:
        if (code == ui::BN_CLICKED) m_area.SetShowGrid(m_showGrid.GetCheck() == ui::BST_CHECKED);
        break;
    default: break;
    }
}

ui::LRESULT CQuorraChannel::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_COMMAND: OnCommand(win::LOWORD(wParam), win::HIWORD(wParam)); return 0;
    case win::WM_HSCROLL:
        // Scroll messages carry the sending control's handle in lParam. Those from anything but
        // the sensitivity slider are ignored, yet still count as handled.
        if (static_cast<win::HWND>(lParam) == m_sensitivity.GetSafeHwnd()) OnSensitivityScrolled(win::LOWORD(wParam));
        return 0;
    // A wParam other than 0 means the dialog was confirmed. If it has already been closed from
    // here, OnFrameRateClosed finds no dialog and returns.
    case WM_CHANNEL_FRAMERATE_CLOSED: OnFrameRateClosed(wParam != 0); return 0;
    default: break;
    }
    return CQuorraPage::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
