/*
 * Shows and edits the name and audio input of one camera at a time, straight in the shared setup
 * block. OnInitDialog builds the controls; SetData then takes the camera and audio counts and
 * refills both lists, which puts the choice back on the first camera. LoadData shows the camera
 * held in m_nCurrentCamera, and OnControlCommand passes user edits to the block at once, so
 * SaveData has only the audio choice left to settle. Every access to a camera depends on that
 * index and on HasCamera, so the counts must be set before data is loaded.
 */
#include "libs/sallow/tindra_device.h"

#include "libs/sallow/block_tables.h"
#include "libs/sallow/sallow_pages.h"

#include "common/setup_pages/field_text.h"

namespace sallow {

using namespace win;

CTindraDevice::CTindraDevice() : CTindraPage(IDD_TINDRA_DEVICE) {}

ui::BOOL CTindraDevice::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    using K = ControlKind;
    // The captions, frames and buttons of the page, built from a table. The ids matter beyond this
    // call, since the caption table below finds its targets by the same numbers; a row added here
    // needs a matching one there to get a text.
    m_fixed.Create(this, {
                             {K::CaptionGroup, 3236, {8, 8, 718, 660}},
                             {K::FlatGroup, 3016, {20, 36, 706, 140}},
                             {K::Label, 3238, {40, 64, 140, 84}},
                             {K::Label, 5015, {40, 100, 140, 120}},
                             {K::Label, 5017, {380, 64, 480, 84}},
                             {K::FlatGroup, 3026, {20, 152, 706, 312}, false},
                             {K::Label, 3025, {40, 180, 140, 200}, false},
                             {K::Label, 3028, {40, 212, 140, 232}, false},
                             {K::Label, 3030, {380, 212, 480, 232}, false},
                             {K::Label, 3033, {40, 244, 140, 264}, false},
                             {K::Label, 3039, {380, 244, 480, 264}, false},
                             {K::Label, 3035, {40, 276, 140, 296}, false},
                             {K::Label, 3037, {380, 276, 480, 296}, false},
                             {K::Button, 3041, {600, 176, 690, 200}, false},
                             {K::FlatGroup, 3047, {20, 324, 706, 452}, false},
                             {K::Label, 3048, {40, 352, 200, 372}, false},
                             {K::Button, 3059, {600, 348, 690, 372}, false},
                             {K::CheckBox, 3056, {40, 384, 240, 404}, false},
                             {K::CheckBox, 3055, {260, 384, 460, 404}, false},
                             {K::CheckBox, 3057, {480, 384, 690, 404}, false},
                             {K::Label, 3058, {40, 416, 240, 436}, false},
                             {K::FlatGroup, 3060, {20, 464, 706, 620}, false},
                             {K::Label, 3049, {40, 492, 200, 512}, false},
                             {K::Label, 3063, {380, 492, 540, 512}, false},
                             {K::Label, 3065, {40, 524, 200, 544}, false},
                             {K::Label, 3067, {380, 524, 540, 544}, false},
                             {K::Label, 3069, {40, 556, 200, 576}, false},
                             {K::Label, 3071, {380, 556, 540, 576}, false},
                         });
    // The three controls the user works with are members of their own, because the code reads and
    // fills them and OnControlCommand tells them apart by id.
    m_cameraList.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{150, 60, 310, 82}, this, IDC_CAMERA_LIST);
    m_name.Create(child | ui::ES_AUTOHSCROLL, RECT{150, 96, 310, 118}, this, IDC_CAMERA_NAME);
    m_audioList.Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, RECT{490, 60, 650, 82}, this, IDC_AUDIO_LIST);
    // Gives the lists their first content; SetData repeats this once the counts are known.
    FillLists();
    CPageControls::SetCaptions(this, {
                                         {3236, u"SETUP_DEVICE", u"ID_DEVICE_DEVICE", u"Device"},
                                         {3016, u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u""},
                                         {3238, u"SETUP_CAMERA", u"ID_CAMERA_CHANNEL", u""},
                                         {5015, u"SETUP_DISPLAY", u"ID_DISPLAY_COMPOSITION_NAME", u""},
                                         {5017, u"SETUP_CAMERA", u"ID_CAMERA_AUDIO", u""},
                                         {3047, u"SETUP_DEVICE", u"ID_DEVICE_STORAGE_DEVICE", u"Storage"},
                                         {3048, u"SETUP_DEVICE", u"ID_DEVICE_STORAGE_FORMAT", u"Format"},
                                         {3059, u"SETUP_DEVICE", u"ID_DEVICE_STORAGE_FORMAT", u"Format"},
                                         {3056, u"SETUP_SYSTEM", u"ID_SYSTEM_HDD_OVERWRITE", u"Overwrite"},
                                         {3055, u"SETUP_SYSTEM", u"ID_SYSTEM_HDD_WARNING", u"Overwrite"},
                                         {3057, u"SETUP_SYSTEM", u"ID_SYSTEM_HDD_PARTITION", u"Overwrite"},
                                         {3058, u"SETUP_SYSTEM", u"ID_SYSTEM_AUTO_DELETE", u"Auto Delete"},
                                         {3026, u"SETUP_CAMERA", u"ID_CAMERA_IPCAMERA", u"IP Camera"},
                                         {3025, u"SETUP_CAMERA", u"ID_CAMERA_CHANNEL", u""},
                                         {3028, u"SETUP_CAMERA", u"ID_CAMERA_VENDOR", u"Vendor"},
                                         {3030, u"SETUP_CAMERA", u"ID_CAMERA_MODELNAME", u"Model Name"},
                                         {3033, u"SETUP_CAMERA", u"ID_CAMERA_IPADDRESS", u"IP Address"},
                                         {3035, u"SETUP_USER", u"ID_USER_USER_NAME", u"User Name"},
                                         {3037, u"SETUP_USER", u"ID_USER_PASSWORD", u"Password"},
                                         {3039, u"CONNECTION_SETUP", u"ID_CONNSETUP_PORT", u"Port"},
                                         {3041, u"MENU", u"ID_MENU_CONNECT", u"Connect"},
                                         {3060, u"SETUP_EVENT", u"ID_SETUP_EVENT_ATMPOS", u"ATM/POS"},
                                         {3049, u"SETUP_EVENT", u"ID_EVENT_ATMPOS_BAUDRATE", u"Baudrate"},
                                         {3063, u"SETUP_EVENT", u"ID_EVENT_ATMPOS_DATABITS", u"Data Bits"},
                                         {3065, u"SETUP_EVENT", u"ID_EVENT_ATMPOS_STOPBITS", u"Stop Bits"},
                                         {3067, u"SETUP_EVENT", u"ID_EVENT_ATMPOS_PARITY", u"Parity"},
                                         {3069, u"SETUP_EVENT", u"ID_EVENT_ATMPOS_INTERFACE", u"Interface Device"},
                                         {3071, u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u"Camera"},
                                     });
    // Set last, when all controls, lists and captions are in place.
    m_bInitialized = true;
    return TRUE;
}

// The counts reach this class only through the base call, so that has to run before DeviceCount is
// asked. Both numbers are clamped because they later bound loops and indexes: a count above
// kMaxCameras would carry the loop in OnAudioChanged on to cameras beyond that limit.
void CTindraDevice::SetData(uint8_t* counts) {
    CTindraPage::SetData(counts);
    channels = ClampCount(DeviceCount(0), kMaxCameras);
    audioInputs = ClampCount(DeviceCount(1), kMaxAudioInputs);
    FillLists();
}

// Rebuilds both lists from the current counts and returns to the first camera. It does not show
// that camera's values, so LoadData has to follow.
void CTindraDevice::FillLists() {
    m_name.SetLimitText(kNameLimit);
    m_name.SetImeEnabled(FALSE);
    m_cameraList.ResetContent();
    // Entries are added in camera order, so the list position is the zero-based index into
    // block->cameras, while the text counts from 1.
    for (uint32_t c = 0; c < channels; ++c) m_cameraList.AddString(QString("CH %1").arg(c + 1));
    m_cameraList.SetCurSel(0);
    // Must go together with the selection above; otherwise edits would go to a camera other than
    // the one the list shows.
    m_nCurrentCamera = 0;
    m_audioList.ResetContent();
    for (uint32_t a = 0; a < audioInputs; ++a) {
        const int item = m_audioList.AddString(QString::number(a + 1));
        m_audioList.SetItemData(item, a);
    }
    // "NONE" comes after the real inputs and carries audioInputs, one past the last index. With 4
    // inputs, entries "1" to "4" carry 0 to 3 and "NONE" carries 4 at position 4. It is present
    // even when there are no inputs.
    const int none = m_audioList.AddString("NONE");
    m_audioList.SetItemData(none, audioInputs);
    m_audioList.SetCurSel(0);
}

// Shows the camera in m_nCurrentCamera. Without a camera there is nothing to index, so the name is
// emptied and the audio list is left as it was.
void CTindraDevice::LoadData() {
    if (!HasCamera()) {
        m_name.SetWindowText(QString());
        return;
    }
    m_name.SetWindowText(
        QString::fromStdU16String(setup_pages::ReadWideFieldText(block->cameras[m_nCurrentCamera].name)));
    ShowAudio();
}

// Name and audio edits are already in the block by now. Running ShowAudio once more applies the
// audio rules to the current camera before the block is used.
void CTindraDevice::SaveData() {
    if (HasCamera()) ShowAudio();
}

// Shows the camera's audio input, and with audio on it also writes: OnAudioChanged takes the
// selected entry as if the user had picked it. So merely showing a camera can switch off audio on
// another one that shares its input.
void CTindraDevice::ShowAudio() {
    const CAMERA_SETUP& camera = block->cameras[m_nCurrentCamera];
    // An input the list does not have leaves it without a selection.
    m_audioList.SetCurSel(camera.audioInput <= audioInputs ? static_cast<int>(camera.audioInput) : -1);
    if (camera.audioOn) OnAudioChanged();
    else m_audioList.SetCurSel(static_cast<int>(audioInputs));
}

// Writes the selected entry to the current camera and keeps each input with one camera at most,
// the latest to take it.
void CTindraDevice::OnAudioChanged() {
    if (!HasCamera()) return;
    const int item = m_audioList.GetCurSel();
    // No selection means the stored input is not in the list; it is left as it is.
    if (item < 0) return;
    CAMERA_SETUP& camera = block->cameras[m_nCurrentCamera];
    const auto input = static_cast<uint32_t>(m_audioList.GetItemData(item));
    // The item data decides, not the text, so "NONE" is recognised by its value lying past the
    // real inputs.
    if (input >= audioInputs) {  // "NONE"
        camera.audioOn = 0;
        camera.audioInput = 0;
        return;
    }
    camera.audioOn = 1;
    camera.audioInput = input;
    // Takes the input away from other cameras. If CH 1 holds input index 1 and CH 3 picks entry
    // "2", CH 1 goes to audio off and input 0. Cameras that are off with input 0 also match when
    // entry "1" is picked, and simply get the same zeros again.
    for (uint32_t c = 0; c < channels; ++c) {
        if (static_cast<int>(c) == m_nCurrentCamera || block->cameras[c].audioInput != input) continue;
        block->cameras[c].audioOn = 0;
        block->cameras[c].audioInput = 0;
    }
}

// Returns true for the page's own three controls even when the notification is one it ignores, and
// false for any other id.
bool CTindraDevice::OnControlCommand(UINT id, WORD code) {
    switch (id) {
    case IDC_CAMERA_LIST:
        // Choosing the same camera again does not reload it, and an empty selection never becomes
        // the current index.
        if (code == ui::CBN_SELCHANGE && m_cameraList.GetCurSel() >= 0 &&
            m_cameraList.GetCurSel() != m_nCurrentCamera) {
            // The index has to change first, because LoadData reads it to find the camera to show.
            m_nCurrentCamera = m_cameraList.GetCurSel();
            LoadData();
        }
        break;
    case IDC_CAMERA_NAME:
        // The name goes into the block on every change of the text, so switching cameras needs no
        // save of the old one. HasCamera is tested before the index is used.
        if (code == ui::EN_CHANGE && HasCamera())
            setup_pages::WriteWideFieldText(block->cameras[m_nCurrentCamera].name,
                                            m_name.GetWindowText().toStdU16String());
        break;
    case IDC_AUDIO_LIST:
        if (code == ui::CBN_SELCHANGE) OnAudioChanged();
        break;
    default: return false;
    }
    return true;
}

}  // namespace sallow
