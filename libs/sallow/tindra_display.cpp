/*
 * Edits one camera's PTZ address, protocol and serial speed at a time, directly in the working
 * block. SetBlock brings the block and refills the model-dependent lists, SetData brings the
 * camera count, and LoadData shows the record of m_nCurrentCamera; refilling a list drops its
 * selection, so LoadData has to come after both. User changes arrive through OnControlCommand,
 * which switches camera or writes into block->ptz at once, so nothing waits for a later save.
 * HasCamera guards the accesses to ptz, and m_bLoading keeps text the page sets itself from being
 * stored as if it had been typed.
 */
#include "libs/sallow/tindra_display.h"

#include "common/recorder_model/recorder_model.h"
#include "libs/sallow/block_tables.h"
#include "libs/sallow/sallow_app.h"
#include "libs/sallow/sallow_pages.h"

#include "common/setup_entry/setup_messages.h"
#include "common/setup_pages/text_limits.h"
#include "libs/pallant/kind_tables.h"

namespace sallow {

using win::RECT;
using win::UINT;

namespace {

// Sections used repeatedly by the caption rows in OnInitDialog; rows from other sections spell
// theirs out.
constexpr const char16_t* kDisplay = u"SETUP_DISPLAY";
constexpr const char16_t* kCamera = u"SETUP_CAMERA";

// The serial speeds and the code each stands for in `baudCode`.
struct Speed {
    const char* text;
    uint32_t code11;     // model code 11
    uint32_t codeOther;  // every other model
};
// The two code columns agree up to 38400 and part at the last two rows: 57600 is 4097 for model
// code 11 but 16 elsewhere, 115200 is 4098 or 17. A stored code can therefore only be read back
// with the column of the same model.
constexpr Speed kSpeeds[] = {
    {"1200", 9, 9},    {"2400", 11, 11},  {"4800", 12, 12},    {"9600", 13, 13},
    {"19200", 14, 14}, {"38400", 15, 15}, {"57600", 4097, 16}, {"115200", 4098, 17},
};

// The template's controls that stay disabled.
enum : UINT {
    // The next two enumerators count on from here, giving 5902 and 5903, so inserting a name
    // between them shifts the ids after it.
    IDC_COMPOSITION_NAME = 5901,
    IDC_MAIN_DWELL,
    IDC_SPOT_DWELL,
    IDC_SHOW_GRID = 3266,
    IDC_SELECT_ALL = 3267,
    IDC_CLEAR_ALL = 3268,
    IDC_CHANNEL_NAME = 5052,
    IDC_CHANNEL_STATUS = 5053,
};

}  // namespace

CTindraDisplay::CTindraDisplay() : CTindraPage(IDD_TINDRA_DISPLAY) {}

// Builds the page in a fixed order: controls first, then list contents, then captions, which refer
// to the controls by id.
ui::BOOL CTindraDisplay::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using K = ControlKind;
    // Rows ending in false are the controls that stay disabled. The ids here are matched by the
    // caption rows further down, so a changed id has to be changed in both tables.
    m_fixed.Create(this, {
                             {K::CaptionGroup, 5009, {8, 8, 718, 660}},
                             {K::Label, 5046, {32, 38, 132, 58}},
                             {K::FlatGroup, 3063, {20, 70, 360, 200}},
                             {K::Label, 3064, {32, 96, 200, 116}, false},
                             {K::Label, 3065, {32, 128, 200, 148}, false},
                             {K::Label, 3066, {32, 160, 200, 180}, false},
                             {K::FlatGroup, 3096, {366, 70, 706, 200}},
                             {K::Label, 3098, {378, 96, 530, 116}, false},
                             {K::Label, 3099, {378, 128, 530, 148}, false},
                             {K::Label, 3100, {378, 160, 530, 180}, false},
                             {K::CheckBox, IDC_SHOW_GRID, {540, 96, 694, 116}, false},
                             {K::Button, IDC_SELECT_ALL, {540, 124, 694, 148}, false},
                             {K::Button, IDC_CLEAR_ALL, {540, 156, 694, 180}, false},
                             {K::FlatGroup, 3071, {20, 208, 360, 300}},
                             {K::Label, 3072, {32, 236, 140, 256}, false},
                             {K::Edit, IDC_COMPOSITION_NAME, {150, 234, 348, 256}, false},
                             {K::FlatGroup, 5019, {366, 208, 706, 360}},
                             {K::Label, 3239, {378, 236, 530, 256}, false},
                             {K::Label, 5022, {378, 264, 530, 284}},
                             {K::Label, 5024, {378, 296, 530, 316}},
                             {K::Label, 5026, {378, 328, 530, 348}},
                             {K::FlatGroup, 5054, {20, 308, 360, 400}},
                             {K::Label, 5213, {32, 336, 180, 356}, false},
                             {K::DropList, IDC_MAIN_DWELL, {190, 334, 348, 356}, false},
                             {K::Label, 5217, {32, 368, 180, 388}, false},
                             {K::DropList, IDC_SPOT_DWELL, {190, 366, 348, 388}, false},
                             {K::FlatGroup, 5049, {366, 368, 706, 500}},
                             {K::CheckBox, IDC_CHANNEL_NAME, {378, 394, 694, 414}, false},
                             {K::CheckBox, IDC_CHANNEL_STATUS, {378, 422, 694, 442}, false},
                             {K::Label, 5482, {378, 450, 530, 470}, false},
                             {K::Label, 5481, {378, 476, 530, 496}, false},
                         });
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // The four working controls are members rather than table rows because the page reads and
    // fills them later. Their rectangles sit beside the labels of the table: this list starts at x
    // 140, just right of label 5046, which ends at 132.
    m_cameraList.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{140, 34, 300, 56}, this, IDC_CAMERA_LIST);
    m_controlId.Create(child | ui::ES_AUTOHSCROLL, RECT{540, 262, 694, 284}, this, IDC_CONTROL_ID);
    m_protocol.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{540, 294, 694, 316}, this, IDC_PROTOCOL);
    m_baudRate.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{540, 326, 694, 348}, this, IDC_BAUD_RATE);
    // Until SetData brings the real count, the default of 16 channels gives CH 1 to CH 16.
    FillCameraList();
    FillModelLists();
    CPageControls::SetCaptions(this, {
                                         {5009, kDisplay, u"ID_SETUP_DISPLAY", u"Display"},
                                         {5046, kDisplay, u"ID_DISPLAY_CHANNEL", u"Channel"},
                                         {3063, kDisplay, u"ID_DISPLAY_VIDEO_ADJ", u"Video Adjustment"},
                                         {3064, kDisplay, u"ID_DISPLAY_VIDEO_BRIGHTNESS", u"Brightness"},
                                         {3065, kDisplay, u"ID_DISPLAY_VIDEO_CONTRAST", u"Contrast"},
                                         {3066, kDisplay, u"ID_DISPLAY_VIDEO_COLOR", u"Color"},
                                         {3096, u"SMART_SEARCH", u"ID_SMART_MOTION_SETTING", u"Motion"},
                                         {3098, u"SMART_SEARCH", u"ID_SMART_MOTION_SENSITIVITY", u"Sensitivity"},
                                         {3099, u"SETUP_CONTENTS", u"ID_CONTENTS_ALARMOUT", u"Relay Output"},
                                         {3100, u"SETUP_EVENT", u"ID_EVENT_PRESET", u"Preset"},
                                         {3266, kCamera, u"ID_CAMERA_MOTION_SHOWGRID", u"Show Grid"},
                                         {3267, kCamera, u"ID_CAMERA_MOTION_SELECTALL", u"Select All"},
                                         {3268, kCamera, u"ID_CAMERA_MOTION_CLEARALL", u"Clear All"},
                                         {3071, kDisplay, u"ID_DISPLAY_COMPOSITION", u"Composition"},
                                         {3072, kDisplay, u"ID_DISPLAY_COMPOSITION_NAME", u"Name"},
                                         {5019, kCamera, u"ID_CAEMRA_PTZ", u"PTZ"},
                                         {3239, kCamera, u"ID_CAMERA_PTZ_PORT", u"Port"},
                                         {5022, kCamera, u"ID_CAMERA_PTZ_CONTROLID", u"Control ID"},
                                         {5024, kCamera, u"ID_CAMERA_PTZ_PROTOCOL", u"Protocol"},
                                         {5026, kCamera, u"ID_CAMERA_PTZ_BAUDRATE", u"Baud Rate"},
                                         {5054, kDisplay, u"ID_DISPLAY_SEQUENCE", u"Sequence"},
                                         {5213, kDisplay, u"ID_DISPLAY_SEQUENCE_MAIN_DWELL", u"Main Dwell Time"},
                                         {5217, kDisplay, u"ID_DISPLAY_SEQUENCE_SPOT_DWELL", u"Spot Dwell Time"},
                                         {5049, kDisplay, u"ID_DISPLAY_OSD", u"OSD"},
                                         {5052, kDisplay, u"ID_DISPLAY_OSD_CHNAME", u"Channel Name"},
                                         {5053, kDisplay, u"ID_DISPLAY_OSD_CHSTATUS", u"Channel Status"},
                                         {5482, kDisplay, u"ID_DISPLAY_OSD_FONTSIZE", u"Font Size"},
                                         {5481, kDisplay, u"ID_DISPLAY_OSD_POSITION", u"Position"},
                                     });
    // Set last, once the controls exist and have their contents and captions.
    m_bInitialized = true;
    return TRUE;
}

// The base call has to come first, since the lists are chosen by Model() and should follow the new
// block, not the previous one. Refilling leaves protocol and speed unselected until LoadData runs.
void CTindraDisplay::SetBlock(QD_SETUP_DATA* setupBlock) {
    CTindraPage::SetBlock(setupBlock);
    FillModelLists();
}

void CTindraDisplay::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    // The clamp bounds channels by kMaxCameras. HasCamera compares the current camera with
    // channels, so this is also what bounds the index into block->ptz.
    channels = ClampCount(DeviceCount(0), kMaxCameras);
    FillCameraList();
}

// Rebuilds the list for the present channel count and goes back to the first camera. With a count
// of 0 the list is empty and m_nCurrentCamera is still 0, but HasCamera then fails because 0 < 0
// is false, so nothing is read or stored.
void CTindraDisplay::FillCameraList() {
    m_cameraList.ResetContent();
    // Names count from 1 while list positions and ptz indexes count from 0: "CH 1" is ptz[0].
    for (uint32_t c = 0; c < channels; ++c) m_cameraList.AddString(QString("CH %1").arg(c + 1));
    m_cameraList.SetCurSel(0);
    // Set together with the selection so that the list and the index name the same camera. The
    // fields still show the old camera until LoadData is called.
    m_nCurrentCamera = 0;
    m_controlId.SetLimitText(kControlIdLimit);
    m_controlId.SetImeEnabled(FALSE);
    m_protocol.SetCurSel(0);
}

// Fills both lists with a visible text and, as item data, the code to be stored. The same sccLists
// flag picks the protocol table and the speed column, so the two lists cannot end up on different
// models.
void CTindraDisplay::FillModelLists() {
    const bool ownLists = Model().sccLists;
    const pallant::PtzProtocolRow* protocols = ownLists ? pallant::kPtzProtocolsScc : pallant::kPtzProtocols;
    m_protocol.ResetContent();
    // One row count serves both protocol tables, so they must be kept at the same length.
    for (size_t r = 0; r < pallant::kPtzProtocolRows; ++r) {
        const int item = m_protocol.AddString(QString::fromUtf16(protocols[r].name));
        // Data goes to the position AddString returned, not to r, so text and code stay paired
        // wherever the list puts the entry. A code of -1 becomes 4294967295 here; LoadData casts
        // the stored protocol the same way, so the two still compare equal.
        m_protocol.SetItemData(item, static_cast<uint32_t>(protocols[r].code));
    }
    m_baudRate.ResetContent();
    for (const Speed& speed : kSpeeds) {
        const int item = m_baudRate.AddString(speed.text);
        m_baudRate.SetItemData(item, ownLists ? speed.code11 : speed.codeOther);
    }
}

// Compares as unsigned 32-bit values and stops at the first match.
void CTindraDisplay::SelectByData(CExtFComboBox& list, uint32_t value) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (static_cast<uint32_t>(list.GetItemData(i)) == value) {
            list.SetCurSel(i);
            return;
        }
    // Clears the selection, so an unknown code shows as blank instead of leaving the previous
    // camera's choice visible. StoreChoice ignores a blank list, so the unknown code stays in the
    // block.
    list.SetCurSel(-1);
}

// Copies the current camera's record into the three controls; without a usable camera they keep
// what they show.
void CTindraDisplay::LoadData() {
    if (!HasCamera()) return;
    const PTZ_SETUP& ptz = block->ptz[m_nCurrentCamera];
    const auto address = static_cast<int32_t>(ptz.address);
    // Setting the text can raise EN_CHANGE, just as typing does. Without the flag, a negative
    // address shown as 0000 could be written back as 0 merely by displaying it.
    m_bLoading = true;
    // Pads to four digits, so 7 shows as 0007; the signed copy of the address makes the test for
    // negative values possible.
    m_controlId.SetWindowText(QString::asprintf("%04d", address < 0 ? 0 : address));
    m_bLoading = false;
    SelectByData(m_protocol, static_cast<uint32_t>(ptz.protocol));
    SelectByData(m_baudRate, ptz.baudCode);
}

void CTindraDisplay::OnCameraChanged() {
    const int camera = m_cameraList.GetCurSel();
    // Choosing the same camera again neither reloads the fields nor posts another preview request.
    if (camera < 0 || camera == m_nCurrentCamera) return;
    m_nCurrentCamera = camera;
    LoadData();
    // The message carries a bit mask, not an index: camera index 3 sends 8. Starting from
    // WPARAM{1} does the shift in the width of the message parameter. Posting returns without
    // waiting for the main window to handle it.
    win::PostMessage(CSallowApp::Get().GetMainWnd(), WM_SETUP_PREVIEW_CHANNEL, win::WPARAM{1} << camera, 0);
}

// Runs on each edit of the address, so partly typed numbers are stored too and the last change
// wins.
void CTindraDisplay::OnControlIdChanged() {
    if (m_bLoading || !HasCamera()) return;
    PTZ_SETUP& ptz = block->ptz[m_nCurrentCamera];
    if (ptz.protocol == -1) return;  // "NONE" has no receiver address
    // 9999 is the largest number that fits the four characters allowed by kControlIdLimit.
    ptz.address = setup_pages::ReadLeadingNumber(m_controlId.GetWindowText().toStdU16String(), 9999);
}

// Writes the chosen entry's code, not its position, and leaves the field untouched when nothing is
// selected.
void CTindraDisplay::StoreChoice(const CExtFComboBox& list, uint32_t& field) {
    if (!HasCamera() || list.GetCurSel() < 0) return;
    field = static_cast<uint32_t>(list.GetItemData(list.GetCurSel()));
}

bool CTindraDisplay::OnControlCommand(UINT id, win::WORD code) {
    switch (id) {
    case IDC_CAMERA_LIST:
        if (code == ui::CBN_SELCHANGE) OnCameraChanged();
        break;
    case IDC_CONTROL_ID:
        if (code == ui::EN_CHANGE) OnControlIdChanged();
        break;
    case IDC_PROTOCOL:
        if (code == ui::CBN_SELCHANGE && HasCamera()) {
            // protocol is signed but StoreChoice takes an unsigned reference, so the value goes
            // through a copy. The copy starts from the stored protocol, so when StoreChoice stores
            // nothing the same value is written back, -1 included.
            uint32_t protocol = static_cast<uint32_t>(block->ptz[m_nCurrentCamera].protocol);
            StoreChoice(m_protocol, protocol);
            block->ptz[m_nCurrentCamera].protocol = static_cast<int32_t>(protocol);
        }
        break;
    case IDC_BAUD_RATE:
        // HasCamera is tested here although StoreChoice tests it again: the argument already
        // indexes block->ptz, which must not happen without a block.
        if (code == ui::CBN_SELCHANGE && HasCamera()) StoreChoice(m_baudRate, block->ptz[m_nCurrentCamera].baudCode);
        break;
    // Only foreign ids return false. The page's own four count as handled even when the
    // notification code is one it ignores.
    default: return false;
    }
    return true;
}

}  // namespace sallow
