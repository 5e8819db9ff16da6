/*
 * Edits one IP camera slot of block 30 at a time; m_nRecord is the slot whose values the controls
 * hold. OnLoaded derives three flags from firmware and model, and these decide which controls
 * appear, how the driver list is read and which fields are stored. A camera change checks the
 * ports, stores the old slot and shows the new one, while a driver change refills the profile
 * lists and writes their first entries to the working copy. The registration and web client
 * dialogs are owned here, at most one of them at a time, and report back through messages to the
 * page's window.
 */
#include "libs/ulmen/device_ipcam_group.h"

#include "common/recorder_model/recorder_model.h"
#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/ipcam_ex_data.h"
#include "libs/ulmen/lang_captions.h"
#include "libs/ulmen/manual_conf_dlg.h"
#include "libs/ulmen/quorra_device_ex2555.h"
#include "libs/ulmen/web_client_dlg.h"

#include "common/setup_pages/field_text.h"
#include "platform/ui/modal_service.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace ulmen {

using namespace win;
using namespace device_layout;

namespace {

// The group fills the left column under the channel group.
constexpr RECT kBox{kLeftColumn, CDeviceIpCameraGroup::kBoxTop, kLeftColumnRight, 530};
// ROW_LAID_OUT is the first row that LayoutRows places by its own spacing; the rows before it
// follow the page's common grid.
enum Row : int { ROW_CAMERA, ROW_DRIVER, ROW_PROFILE1, ROW_LAID_OUT };

// The rows under the first profile: each field 29 pixels right of its
// label, each row 12 pixels below the previous row's field.
constexpr int kFieldGap = 29;
constexpr int kRowGap = 12;
constexpr int kLaidOutLabelRight = 176 - kFieldGap;  // the fields line up with the lists above
// ControlLeft gives 18 + 16 + 136 + 6 = 176, and 147 + 29 must meet it. A change of the common
// column measures stops the build here instead of shifting the lower fields.
static_assert(kLaidOutLabelRight + kFieldGap == ControlLeft(kBox));
constexpr int kPortWidth = 56;
constexpr int kSlashGap = 4;
constexpr int kSlashDrop = 3;
constexpr int kSlashWidth = 8;
constexpr int kHttpGap = 12;
constexpr int kButtonRowGap = 5;
constexpr int kButtonIndent = 3;
constexpr int kButtonGap = 8;
// Three buttons and two gaps take 292 pixels, from 37 to 329, which stays inside the fields' right
// edge at 336.
constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 24;

// These helpers do not check the slot, so `r` must be 0 to 23. For slot 2 the driver word lies 8
// bytes past its base and the address 104 bytes.
size_t DriverAt(int r) { return kIpCamDriverAt + 4 * static_cast<size_t>(r); }
size_t Profile1At(int r) { return kIpCamProfile1At + 4 * static_cast<size_t>(r); }
size_t Profile2At(int r) { return kIpCamProfile2At + 4 * static_cast<size_t>(r); }
size_t AddressAt(int r) { return kIpCamAddressAt + kIpCamSlotTextSize * static_cast<size_t>(r); }
size_t UserAt(int r) { return kIpCamUserAt + kIpCamSlotTextSize * static_cast<size_t>(r); }
size_t PasswordAt(int r) { return kIpCamPasswordAt + kIpCamSlotPasswordSize * static_cast<size_t>(r); }
size_t PasswordLengthAt(int r) { return kIpCamPasswordLengthAt + 4 * static_cast<size_t>(r); }
size_t RtspPortAt(int r) { return kIpCamRtspPortAt + 4 * static_cast<size_t>(r); }
size_t HttpPortAt(int r) { return kIpCamHttpPortAt + 4 * static_cast<size_t>(r); }
size_t ModelAt(int r) { return kIpCamModelAt + kIpCamSlotModelSize * static_cast<size_t>(r); }
size_t RtpModeAt(int r) { return kIpCamRtpModeAt + 4 * static_cast<size_t>(r); }

constexpr uint32_t kZrxFirstProfile = 3;  // "Master-0"; "Slave-0" is 4

QString PortText(uint32_t port) { return QString::number(port); }

}  // namespace

CDeviceIpCameraGroup::CDeviceIpCameraGroup(CQuorraDeviceEx2555& page, CUlmenApp& app, CPageBlocks& blocks,
                                           const DeviceTexts& texts)
    : CDeviceGroup(app, blocks, texts), m_devicePage(page) {}

// Destroying the members would delete the dialogs but leave the busy popup of a running web check
// on screen.
CDeviceIpCameraGroup::~CDeviceIpCameraGroup() { CloseDialogs(); }

bool CDeviceIpCameraGroup::Onvif() const { return m_devicePage.OnvifSupport(); }

// The slot behind entry 0 of the camera list. With an offset of 8 that entry reads "IP 09" and
// edits slot 8.
int CDeviceIpCameraGroup::FirstRecord() const { return static_cast<int>(Ctx().ip_list_offset); }

// Block 30 has room for 24 slots whatever the recorder's channel count says.
bool CDeviceIpCameraGroup::ValidRecord(int r) const { return r >= 0 && r < static_cast<int>(kIpCamSlotCount); }

// Must run before InitControls, since visibility, captions and row layout all depend on these
// flags.
void CDeviceIpCameraGroup::OnLoaded() {
    const CLibraryContext& ctx = Ctx();
    const uint32_t fw = ctx.firmware_version;
    const zr_model::RecorderModel& model = ctx.recorder;
    // Two ports also mean two profile lists in place of the model name; without them the group
    // does not touch the stored profile words, except when a camera is deleted.
    m_bDualPort = (fw >= 3601 && model.newerEx2555) || (fw >= 3602 && ctx.model_3_or_4);
    m_bRtpMode = (fw >= 3604 && model.hybridInputs) || ctx.all_ip_model;
    // The "none" entry may be taken out of the list, which moves the other entries up by one. From
    // this firmware on the driver is therefore read from the item data instead of the index.
    m_bDriverByData = fw >= 3605 && model.newerEx2555;
}

// Makes the controls for both port layouts, whatever the recorder; SetInitialEnabling later hides
// those it does not use.
void CDeviceIpCameraGroup::CreateControls(ui::CWnd& page, const QFont& caption) {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    const DWORD edit = child | ui::ES_AUTOHSCROLL;
    m_box.Create(QString(), child | ui::BS_GROUPBOX, kBox, &page, IDC_IPCAM_BOX);
    m_box.SetFont(caption);
    m_cameraLabel.Create(QString(), child | ui::SS_LEFT, LabelAt(kBox, ROW_CAMERA), &page, IDC_CHANNEL_LABEL);
    m_camera.Create(list, ListAt(kBox, ROW_CAMERA), &page, IDC_CAMERA);
    m_driverLabel.Create(QString(), child | ui::SS_LEFT, LabelAt(kBox, ROW_DRIVER), &page, IDC_DRIVER_LABEL);
    m_driver.Create(list, ListAt(kBox, ROW_DRIVER), &page, IDC_DRIVER);
    m_profile1Label.Create(QString(), child | ui::SS_LEFT, LabelAt(kBox, ROW_PROFILE1), &page, IDC_PROFILE1_LABEL);
    m_profile1.Create(list, ListAt(kBox, ROW_PROFILE1), &page, IDC_PROFILE1);
    // The rows below are placed by LayoutRows.
    const RECT unplaced = EditAt(kBox, ROW_LAID_OUT);
    for (auto [label, id] : {std::pair{&m_modelLabel, IDC_MODEL_LABEL}, std::pair{&m_profile2Label, IDC_PROFILE2_LABEL},
                             std::pair{&m_addressLabel, IDC_ADDRESS_LABEL}, std::pair{&m_userLabel, IDC_USER_LABEL},
                             std::pair{&m_passwordLabel, IDC_PASSWORD_LABEL}, std::pair{&m_portLabel, IDC_PORT_LABEL},
                             std::pair{&m_rtpLabel, IDC_RTP_MODE_LABEL}})
        label->Create(QString(), child | ui::SS_LEFT, unplaced, &page, id);
    m_slash.Create(QStringLiteral("/"), child | ui::SS_LEFT, unplaced, &page, IDC_PORT_SLASH);
    m_profile2.Create(list, ListAt(kBox, ROW_LAID_OUT), &page, IDC_PROFILE2);
    m_rtp.Create(list, ListAt(kBox, ROW_LAID_OUT), &page, IDC_RTP_MODE);
    m_model.Create(edit, unplaced, &page, IDC_MODEL);
    m_address.Create(edit, unplaced, &page, IDC_ADDRESS);
    m_user.Create(edit, unplaced, &page, IDC_USER);
    m_passwordEdit.Create(edit | ui::ES_PASSWORD, unplaced, &page, IDC_PASSWORD);
    m_passwordEdit.SetPasswordChar(u'*');
    // ES_NUMBER keeps typing to digits but sets no upper bound, so CheckPorts tests the range
    // before a store.
    m_port.Create(edit | ui::ES_NUMBER, unplaced, &page, IDC_PORT);
    m_rtspPort.Create(edit | ui::ES_NUMBER, unplaced, &page, IDC_RTSP_PORT);
    m_httpPort.Create(edit | ui::ES_NUMBER, unplaced, &page, IDC_HTTP_PORT);
    const DWORD button = child | ui::BS_PUSHBUTTON;
    m_webClientButton.Create(QString(), button, unplaced, &page, IDC_WEB_CLIENT);
    m_deleteButton.Create(QString(), button, unplaced, &page, IDC_DELETE);
    m_registrationButton.Create(QString(), button, unplaced, &page, IDC_REGISTRATION);
}

void CDeviceIpCameraGroup::FillCameraList() {
    const CLibraryContext& ctx = Ctx();
    const bool wholeCount = ctx.recorder.networkCameras;
    // `last` is the highest camera number, not a number of entries: an offset of 8 and a count of
    // 16 give "IP 09" to "IP 16". If the count does not exceed the offset, the list stays empty.
    const int last = std::min(static_cast<int>(wholeCount ? ctx.channel_count : ctx.ip_channel_count),
                              static_cast<int>(kIpCamSlotCount));
    QStringList entries;
    for (int n = FirstRecord() + 1; n <= last; ++n) entries.push_back(QString::asprintf("IP %02d", n));
    SetEntries(m_camera, entries, 0);
    m_nRecord = FirstRecord();
}

// Entries are added in driver order from none, so at first index and driver number agree. The
// number is kept as item data for the time when "none" has been removed.
void CDeviceIpCameraGroup::FillDriverList() {
    m_driver.ResetContent();
    const uint32_t last = Onvif() ? IPCAM_DRIVER_ONVIF : IPCAM_DRIVER_AXIS;
    for (uint32_t d = IPCAM_DRIVER_NONE; d <= last; ++d) {
        const int at = m_driver.AddString(d == IPCAM_DRIVER_NONE ? m_texts.none : IpCamDriverName(d));
        m_driver.SetItemData(at, d);
    }
    // The driver number serves as an index here, which holds only because "none" was just added.
    // ShowRecord replaces this choice with the stored one.
    m_driver.SetCurSel(static_cast<int>(IPCAM_DRIVER_ZRX));
    m_profile1.ResetContent();
    m_profile2.ResetContent();
}

// The group shows and hides its controls only here, while Refresh sets most of the enabling again
// for the slot's driver.
void CDeviceIpCameraGroup::SetInitialEnabling() {
    const CLibraryContext& ctx = Ctx();
    auto show = [](ui::CWnd& w, bool on) { w.ShowWindow(on ? ui::SW_SHOW : ui::SW_HIDE); };
    auto enable = [](ui::CWnd& w, bool on) { w.EnableWindow(on ? TRUE : FALSE); };
    if (ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555) {
        const bool model6 = ctx.recorder.noIpCameras;
        enable(m_camera, !model6);
        enable(m_driver, !model6);
        enable(m_profile1, !model6);
        enable(m_profile2, !model6 && Onvif());
    } else {
        enable(m_camera, true);
        enable(m_driver, true);
        enable(m_profile1, false);
        enable(m_profile2, false);
    }
    // The single port edit and the RTSP edit share one place, so exactly one of the two layouts
    // may be visible.
    for (ui::CWnd* w :
         {static_cast<ui::CWnd*>(&m_rtspPort), static_cast<ui::CWnd*>(&m_httpPort), static_cast<ui::CWnd*>(&m_slash)})
        show(*w, m_bDualPort);
    show(m_port, !m_bDualPort);

    // The order gives the stored numbers: entry 0 is UDP and entry 1 is TCP.
    if (m_bRtpMode) SetEntries(m_rtp, {QStringLiteral("UDP"), QStringLiteral("TCP")}, 0);
    else SetEntries(m_rtp, {});
    enable(m_rtp, m_bRtpMode);

    // The model name and the second profile share a row as well, and the same flag decides between
    // them.
    show(m_modelLabel, !m_bDualPort);
    show(m_model, !m_bDualPort);
    show(m_profile2Label, m_bDualPort);
    show(m_profile2, m_bDualPort);
    show(m_registrationButton, Onvif());
    show(m_deleteButton, Onvif());
    // UpdateWebClientButton tests the same two conditions and leaves the hidden button alone.
    show(m_webClientButton, Onvif() && ctx.model_is_9);
}

// Two controls change their caption with the port layout: the first profile is "Profile" or
// "Profile1", and the port label names one port or two.
void CDeviceIpCameraGroup::SetCaptions() {
    const LangCaption captions[] = {
        {IDC_IPCAM_BOX, u"SETUP_CAMERA", u"ID_CAMERA_IPCAMERA", u"IP Camera"},
        {IDC_CHANNEL_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_CHANNEL", u""},
        {IDC_DRIVER_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_DRIVER", u"Driver"},
        {IDC_MODEL_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_MODELNAME", u"Model Name"},
        m_bDualPort ? LangCaption{IDC_PROFILE1_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_PROFIlE1", u"Profile1"}
                    : LangCaption{IDC_PROFILE1_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_PROFIlE", u"Profile"},
        {IDC_PROFILE2_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_PROFIlE2", u"Profile2"},
        {IDC_ADDRESS_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_IPADDRESS", u"IP Address"},
        {IDC_USER_LABEL, u"SETUP_USER", u"ID_USER_USER_NAME", u"User Name"},
        {IDC_PASSWORD_LABEL, u"SETUP_USER", u"ID_USER_PASSWORD", u"Password"},
        m_bDualPort ? LangCaption{IDC_PORT_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_PORT_RTSP_HTTP", u"Port RTSP/HTTP"}
                    : LangCaption{IDC_PORT_LABEL, u"CONNECTION_SETUP", u"ID_CONNSETUP_PORT", u"Port"},
        {IDC_RTP_MODE_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_RTP_MODE", u"RTP Mode"},
        {IDC_REGISTRATION, u"SETUP_CAMERA", u"ID_CAMERA_REGISTRATION", u"Registration"},
        {IDC_DELETE, u"CONNECTION", u"ID_CONN_DELETE", u"Delete"},
        {IDC_WEB_CLIENT, u"SETUP_CAMERA", u"ID_CAMERA_WEB_CLIENT", u"Web Client"},
    };
    SetLangCaptions(*m_page, m_app, captions);
}

// Works downwards with two running values: `top` is the current row, and `bottom` is the lower
// edge of its visible field, from which the next row is measured.
void CDeviceIpCameraGroup::LayoutRows() {
    const RECT origin = LabelAt(kBox, ROW_LAID_OUT);  // the model name label's place
    const int labelLeft = origin.left;
    const int fieldLeft = kLaidOutLabelRight + kFieldGap;
    const int fieldRight = kBox.right - kLabelInset;
    // LabelAt puts a label 3 pixels below its row, so taking them off gives the row's own top.
    int top = origin.top - 3;  // labels sit level with their fields' text
    int bottom = top;          // of the row's field
    auto placeLabel = [&](ui::CWnd& label) {
        label.MoveWindow(RECT{labelLeft, top + 3, kLaidOutLabelRight, top + kRowHeight});
    };
    // An edit one row high; a list keeps the height of its closed box.
    auto placeField = [&](ui::CWnd& field, int left, int right, bool shown = true) {
        RECT now{};
        field.GetWindowRect(&now);
        const int height = dynamic_cast<ui::CComboBox*>(&field) ? ui::RectHeight(now) : kRowHeight;
        field.MoveWindow(RECT{left, top, right, top + height});
        // A hidden field is moved too but must not set the row's bottom, or the spacing would
        // follow a control nobody sees.
        if (shown) bottom = top + height;
    };
    // After an edit of 22 pixels the next row starts 34 pixels further down.
    auto nextRow = [&] { top = bottom + kRowGap; };

    placeLabel(m_modelLabel);
    placeLabel(m_profile2Label);
    placeField(m_model, fieldLeft, fieldRight, !m_bDualPort);
    placeField(m_profile2, fieldLeft, fieldRight, m_bDualPort);
    nextRow();
    placeLabel(m_addressLabel);
    placeField(m_address, fieldLeft, fieldRight);
    nextRow();
    placeLabel(m_userLabel);
    placeField(m_user, fieldLeft, fieldRight);
    nextRow();
    placeLabel(m_passwordLabel);
    placeField(m_passwordEdit, fieldLeft, fieldRight);
    nextRow();
    placeLabel(m_portLabel);
    placeField(m_port, fieldLeft, fieldLeft + kPortWidth);
    placeField(m_rtspPort, fieldLeft, fieldLeft + kPortWidth);
    // From the field edge at 176 the slash stands at 236 and the HTTP edit runs from 256 to 312.
    const int slashLeft = fieldLeft + kPortWidth + kSlashGap;
    m_slash.MoveWindow(RECT{slashLeft, top + kSlashDrop, slashLeft + kSlashWidth, top + kRowHeight});
    const int httpLeft = slashLeft + kSlashWidth + kHttpGap;
    placeField(m_httpPort, httpLeft, httpLeft + kPortWidth);
    nextRow();
    placeLabel(m_rtpLabel);
    placeField(m_rtp, fieldLeft, fieldRight);

    // Under the RTP row: "Web Client", "Delete", "Registration" (the places
    // stay when "Web Client" is hidden).
    const int buttonTop = bottom + kButtonRowGap;
    int left = labelLeft + kButtonIndent;
    for (ui::CButton* b : {&m_webClientButton, &m_deleteButton, &m_registrationButton}) {
        b->MoveWindow(RECT{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight});
        left += kButtonWidth + kButtonGap;
    }
}

// FillCameraList also sets m_nRecord to the first slot. No slot is shown yet; that waits for
// ShowFirst.
void CDeviceIpCameraGroup::InitControls() {
    m_model.SetLimitText(kModelLimit);
    m_address.SetLimitText(kTextLimit);
    m_user.SetLimitText(kTextLimit);
    m_passwordEdit.SetLimitText(kPasswordLimit);
    for (CExtFlatEdit* e : {&m_port, &m_rtspPort, &m_httpPort}) e->SetLimitText(kPortLimit);
    // The texts end up in narrow ANSI fields and the ports are digits, so composed input has no
    // use here.
    for (CExtFlatEdit* e : {&m_model, &m_address, &m_user, &m_passwordEdit, &m_port, &m_rtspPort, &m_httpPort})
        e->SetImeEnabled(FALSE);
    FillCameraList();
    FillDriverList();
    SetInitialEnabling();
    SetCaptions();
    LayoutRows();
}

// An empty result means that no driver is chosen, as when the stored one has no entry; StoreRecord
// then keeps the stored driver. Once "none" is removed, entry 0 carries driver 1, which reading by
// index would take for none.
std::optional<uint32_t> CDeviceIpCameraGroup::UiDriver() const {
    const int sel = m_driver.GetCurSel();
    if (sel < 0) return std::nullopt;
    return m_bDriverByData ? static_cast<uint32_t>(m_driver.GetItemData(sel)) : static_cast<uint32_t>(sel);
}

// StoreRecord makes the opposite change. Without ONVIF support a stored 4 passes through, finds no
// entry in SelectDriver and so survives in the block.
uint32_t CDeviceIpCameraGroup::DriverOfStored(uint32_t stored) const {
    return Onvif() && stored == kIpCamStoredOnvif ? static_cast<uint32_t>(IPCAM_DRIVER_ONVIF) : stored;
}

// A driver without an entry clears the choice, and the other methods read that as an unknown
// driver.
void CDeviceIpCameraGroup::SelectDriver(uint32_t driver) {
    int entry = -1;
    if (m_bDriverByData) {
        for (int i = 0; i < m_driver.GetCount(); ++i)
            if (m_driver.GetItemData(i) == driver) entry = i;
    } else if (driver < static_cast<uint32_t>(m_driver.GetCount())) {
        entry = static_cast<int>(driver);
    }
    m_driver.SetCurSel(entry);
}

// A registered camera, one with a driver and an address, loses the "none" entry, so it can only be
// emptied through "Delete". The entry returns once the slot is empty. With ONVIF in the list, 4
// entries mean that "none" is present and 3 that it is gone.
void CDeviceIpCameraGroup::AdjustNoneEntry(int r) {
    if (!m_bDriverByData || !ValidRecord(r)) return;
    const CBlockView block = Working(SETUP_BLOCK_IPCAM);
    const bool registered = block.U32(DriverAt(r)) != 0 && !block.Bytes(AddressAt(r), kIpCamSlotTextSize).empty();
    // Read before the list changes, because removing or inserting an entry can lose or shift the
    // choice; the driver is then selected again by its number.
    const std::optional<uint32_t> shown = UiDriver();
    if (registered && m_driver.GetCount() == 4) {
        m_driver.DeleteString(0);
    } else if (!registered && m_driver.GetCount() == 3) {
        m_driver.InsertString(0, m_texts.none);
        m_driver.SetItemData(0, IPCAM_DRIVER_NONE);
    } else {
        return;
    }
    if (shown) SelectDriver(*shown);
}

// The result points into the page's own table and must not be kept across a reload. It is null
// when the table was not loaded or has no record for the slot.
const IPCAM_EX_RECORD* CDeviceIpCameraGroup::LoadedCamera(int r) const {
    const IPCAM_EX_DATA& table = m_devicePage.IpCamExWorking();
    if (!table.dwLoaded || r < 0 || r >= static_cast<int>(kIpCamExRecordMax)) return nullptr;
    return &table.records[r];
}

uint32_t CDeviceIpCameraGroup::ProfileCountOf(int r) const {
    const IPCAM_EX_RECORD* camera = LoadedCamera(r);
    return camera ? IpCamProfileCount(*camera) : 0;
}

// An entry's position is what ProfileValueOf turns into the stored number, so the order must not
// change. ONVIF names come from the camera's record, and without one the list is empty.
QStringList CDeviceIpCameraGroup::ProfileEntries(std::optional<uint32_t> driver, int r) const {
    if (!driver) return {};
    switch (*driver) {
    case IPCAM_DRIVER_AXIS:
        if (Ctx().recorder.newerEx2555)
            return {QStringLiteral("H.264"), QStringLiteral("MPEG4"), QStringLiteral("JPEG")};
        return {QStringLiteral("H.264")};
    case IPCAM_DRIVER_ZRX: return {QStringLiteral("Master-0"), QStringLiteral("Slave-0")};
    case IPCAM_DRIVER_ONVIF: {
        QStringList names;
        if (const IPCAM_EX_RECORD* camera = LoadedCamera(r))
            for (uint32_t i = 0; i < IpCamProfileCount(*camera); ++i)
                names.push_back(QString::fromStdU16String(setup_pages::ReadFieldText(
                    reinterpret_cast<const uint8_t*>(camera->szProfile[i]), kIpCamProfileSize, TextCoding::Ansi)));
        return names;
    }
    default: return {};
    }
}

// The reverse of ProfileValueOf, with -1 for a number the driver has no entry for. For ZRX a
// stored 4 is entry 1 and a stored 0 is -1; for AXIS a stored 2 is "JPEG" on newer recorders and
// -1 on the others.
int CDeviceIpCameraGroup::ProfileEntryOf(std::optional<uint32_t> driver, uint32_t stored, int r) const {
    if (!driver) return -1;
    switch (*driver) {
    case IPCAM_DRIVER_ZRX:
        return stored == kZrxFirstProfile || stored == kZrxFirstProfile + 1
                   ? static_cast<int>(stored - kZrxFirstProfile)
                   : -1;
    case IPCAM_DRIVER_AXIS: return stored <= (Ctx().recorder.newerEx2555 ? 2u : 0u) ? static_cast<int>(stored) : -1;
    case IPCAM_DRIVER_ONVIF: return stored < ProfileCountOf(r) ? static_cast<int>(stored) : -1;
    default: return -1;
    }
}

// No choice counts as the first entry: ZRX then stores 3 and AXIS 0, while the driver "none"
// stores 0 whatever the entry.
uint32_t CDeviceIpCameraGroup::ProfileValueOf(std::optional<uint32_t> driver, int entry) const {
    if (!driver || *driver == IPCAM_DRIVER_NONE) return 0;
    const uint32_t e = entry < 0 ? 0 : static_cast<uint32_t>(entry);
    return *driver == IPCAM_DRIVER_ZRX ? e + kZrxFirstProfile : e;
}

void CDeviceIpCameraGroup::StoreProfile(size_t at, std::optional<uint32_t> driver, int entry) {
    // A driver the list cannot show keeps the stored profiles.
    if (!driver) return;
    Working(SETUP_BLOCK_IPCAM).SetU32(at, ProfileValueOf(driver, entry));
}

void CDeviceIpCameraGroup::UpdateWebClientButton() {
    if (!Onvif() || !Ctx().model_is_9) return;
    const std::optional<uint32_t> driver = UiDriver();
    const bool on = driver && *driver != IPCAM_DRIVER_NONE && !m_address.GetWindowText().isEmpty();
    // This runs on each change of the address edit, so the window is touched only when its state
    // really differs.
    if ((m_webClientButton.IsWindowEnabled() != FALSE) != on) m_webClientButton.EnableWindow(on ? TRUE : FALSE);
}

// `keep` is true when the stored profiles belong to the shown driver and false after a driver
// change, when their numbers mean something else. The method works on m_nRecord, so that must be
// set first. It can also write profiles into the working copy.
void CDeviceIpCameraGroup::Refresh(bool keep) {
    const int r = m_nRecord;
    const std::optional<uint32_t> driver = UiDriver();
    const bool someDriver = driver && *driver != IPCAM_DRIVER_NONE;
    // With ONVIF support the login and ports come from a registration.
    const BOOL readOnly = Onvif() ? TRUE : FALSE;
    // The RTSP port is left out and stays editable, since a registration does not supply it.
    for (CExtFlatEdit* e : {&m_address, &m_user, &m_passwordEdit, &m_port, &m_httpPort}) e->SetReadOnly(readOnly);
    if (Onvif()) {
        m_deleteButton.EnableWindow(someDriver ? TRUE : FALSE);
        m_registrationButton.EnableWindow(someDriver ? TRUE : FALSE);
        UpdateWebClientButton();
    }

    // An ONVIF camera counts only once its record lists a profile, so its fields stay grey until
    // it has been registered.
    const bool fieldsOn = driver && (*driver == IPCAM_DRIVER_ZRX || *driver == IPCAM_DRIVER_AXIS ||
                                     (*driver == IPCAM_DRIVER_ONVIF && ProfileCountOf(r) >= 1));
    for (CExtFlatEdit* e : {&m_model, &m_address, &m_user, &m_passwordEdit, &m_port, &m_rtspPort, &m_httpPort})
        e->EnableWindow(fieldsOn ? TRUE : FALSE);
    if (fieldsOn && m_bDualPort) {
        m_profile1.EnableWindow(TRUE);
        m_profile2.EnableWindow(Onvif() ? TRUE : FALSE);
    } else {
        m_profile1.EnableWindow(FALSE);
        m_profile2.EnableWindow(FALSE);
        if (fieldsOn) m_httpPort.EnableWindow(FALSE);
    }
    if (m_bRtpMode) m_rtp.EnableWindow(fieldsOn ? TRUE : FALSE);

    // With a single port the profile lists are disabled and the stored words stay as they were.
    if (!m_bDualPort) return;
    const QStringList entries = ProfileEntries(driver, r);
    const CBlockView block = Working(SETUP_BLOCK_IPCAM);
    struct ProfileList {
        CExtFComboBox& list;
        size_t at;
        bool used;
    } lists[] = {{m_profile1, Profile1At(r), true}, {m_profile2, Profile2At(r), Onvif()}};
    for (const ProfileList& p : lists) {
        if (!p.used) continue;
        SetEntries(p.list, entries);
        // When the driver changes from ZRX to AXIS, a stored 3 is not looked up at all; the list
        // goes to "H.264" and 0 is stored.
        const int shown = keep ? ProfileEntryOf(driver, block.U32(p.at), r) : -1;
        if (shown >= 0) {
            p.list.SetCurSel(shown);
        } else {
            // A stored profile the driver has no entry for becomes its first.
            p.list.SetCurSel(0);
            // An empty list still has no choice after SetCurSel(0); ProfileValueOf turns that into
            // entry 0.
            StoreProfile(p.at, driver, p.list.GetCurSel());
        }
    }
}

void CDeviceIpCameraGroup::ShowRecord(int r) {
    if (!ValidRecord(r)) return;
    const CBlockView block = Working(SETUP_BLOCK_IPCAM);
    const uint32_t stored = block.U32(DriverAt(r));
    // Has to come before SelectDriver, because it may shift the entries and then selects the
    // previously shown driver again.
    AdjustNoneEntry(r);
    SelectDriver(DriverOfStored(stored));

    m_model.SetWindowText(QString::fromStdU16String(block.Text(ModelAt(r), kIpCamSlotModelSize, TextCoding::Ansi)));
    m_address.SetWindowText(QString::fromStdU16String(block.Text(AddressAt(r), kIpCamSlotTextSize, TextCoding::Ansi)));
    m_user.SetWindowText(QString::fromStdU16String(block.Text(UserAt(r), kIpCamSlotTextSize, TextCoding::Ansi)));
    // Deciphered into the password helper, never in the working copy; a
    // field that cannot be deciphered shows empty and stays as stored.
    m_passwordEdit.SetWindowText(QString::fromStdU16String(m_password.Reveal(
        block.Read(PasswordAt(r), kIpCamSlotPasswordSize), kIpCamSlotPasswordSize, block.U32(PasswordLengthAt(r)))));

    if (m_bDualPort) {
        // The texts are remembered as shown, so that StorePort can tell an edited port from one
        // left alone.
        m_shownRtspPort = PortText(block.U32(RtspPortAt(r)));
        m_shownHttpPort = PortText(block.U32(HttpPortAt(r)));
        m_rtspPort.SetWindowText(m_shownRtspPort);
        m_httpPort.SetWindowText(m_shownHttpPort);
    } else {
        m_shownPort = PortText(block.U32(RtspPortAt(r)));
        m_port.SetWindowText(m_shownPort);
    }
    if (m_bRtpMode) {
        m_choices.ShowStored(m_rtp, block.U32(RtpModeAt(r)));
        m_rtp.EnableWindow(stored != 0 ? TRUE : FALSE);
    }
    // This stores the channel group's controls before showing them again. That group must already
    // show its own channel, or whatever text its name edit holds would be stored as the name.
    m_devicePage.Channels().Refresh();
    // Comes last because it reads the driver list and the address just set, and settles the
    // enabling for them.
    Refresh(true);
}

// Leaves its result in m_bPortError for the StoreRecord that follows, so it must run right before
// each store. A disabled edit cannot be corrected by the user and is not counted.
void CDeviceIpCameraGroup::CheckPorts() {
    auto tooLarge = [](const CExtFlatEdit& edit) {
        return edit.IsWindowEnabled() != FALSE && ParsePortText(edit.GetWindowText()) > kMaxPort;
    };
    m_bPortError = m_bDualPort ? tooLarge(m_rtspPort) || tooLarge(m_httpPort) : tooLarge(m_port);
}

void CDeviceIpCameraGroup::StorePort(const CExtFlatEdit& edit, const QString& shown, size_t at) {
    const QString text = edit.GetWindowText();
    // An untouched port is not parsed and written back, so even a stored number above the limit is
    // kept.
    if (text == shown) return;
    const uint32_t port = ParsePortText(text);
    // The limit is tested again because CheckPorts passes over disabled edits.
    if (port <= kMaxPort) Working(SETUP_BLOCK_IPCAM).SetU32(at, port);
}

// Takes the slot from its caller but the values from the controls, so `r` must be the slot they
// currently show.
void CDeviceIpCameraGroup::StoreRecord(int r) {
    if (!ValidRecord(r)) return;
    CBlockView block = Working(SETUP_BLOCK_IPCAM);
    const std::optional<uint32_t> driver = UiDriver();
    // The list's ONVIF number is turned into the stored one here; with no driver chosen the stored
    // word is left alone.
    if (driver) block.SetU32(DriverAt(r), Onvif() && *driver == IPCAM_DRIVER_ONVIF ? kIpCamStoredOnvif : *driver);
    if (m_bDualPort) {
        StoreProfile(Profile1At(r), driver, m_profile1.GetCurSel());
        if (Onvif()) StoreProfile(Profile2At(r), driver, m_profile2.GetCurSel());
    }

    block.StoreText(ModelAt(r), kIpCamSlotModelSize, m_model.GetWindowText().toStdU16String(), TextCoding::Ansi);
    block.StoreText(AddressAt(r), kIpCamSlotTextSize, m_address.GetWindowText().toStdU16String(), TextCoding::Ansi);
    block.StoreText(UserAt(r), kIpCamSlotTextSize, m_user.GetWindowText().toStdU16String(), TextCoding::Ansi);
    // The cipher bytes and their length belong together: both are handed to the password helper,
    // and the length is written back after it has run.
    if (uint8_t* field = block.At(PasswordAt(r), kIpCamSlotPasswordSize)) {
        uint32_t length = block.U32(PasswordLengthAt(r));
        m_password.Store(m_passwordEdit.GetWindowText().toStdU16String(), field, kIpCamSlotPasswordSize, &length);
        block.SetU32(PasswordLengthAt(r), length);
    }

    if (m_bPortError) {
        // The record's ports keep their values; everything else is stored.
        ui::MessageBox(m_page, LangText(m_app, u"MESSAGE", u"ID_MSG_INVALIDPORT", u""),
                       QCoreApplication::applicationName(), ui::MB_OK);
    } else if (m_bDualPort) {
        StorePort(m_rtspPort, m_shownRtspPort, RtspPortAt(r));
        StorePort(m_httpPort, m_shownHttpPort, HttpPortAt(r));
    } else {
        StorePort(m_port, m_shownPort, RtspPortAt(r));
    }
    // A mode is written only when the list was moved, so showing a slot does not alter its stored
    // mode.
    if (m_bRtpMode)
        if (const std::optional<int> mode = m_choices.Moved(m_rtp))
            block.SetU32(RtpModeAt(r), static_cast<uint32_t>(*mode));
}

// Choices remembered for an earlier load are dropped first, and nothing is stored.
void CDeviceIpCameraGroup::ShowFirst() {
    m_choices.Clear();
    m_camera.SetCurSel(0);
    m_nRecord = FirstRecord();
    ShowRecord(m_nRecord);
}

void CDeviceIpCameraGroup::Store() {
    // The flag may stem from an earlier check with other texts in the edits.
    CheckPorts();
    StoreRecord(m_nRecord);
}

void CDeviceIpCameraGroup::OnCameraChanged() {
    const int sel = m_camera.GetCurSel();
    const int r = sel + FirstRecord();
    // The selection is tested on its own: with an offset of 8, a missing choice of -1 would give
    // slot 7, which is a valid number.
    if (sel < 0 || !ValidRecord(r)) return;
    CheckPorts();
    StoreRecord(m_nRecord);
    // Moved after the store and before ShowRecord, because Refresh inside it works on m_nRecord.
    m_nRecord = r;
    ShowRecord(r);
}

// Profiles go into the working copy at once, so a later Refresh that keeps the stored profiles
// finds the new choice there.
void CDeviceIpCameraGroup::OnProfileChanged(bool first) {
    const std::optional<uint32_t> driver = UiDriver();
    if (!driver || *driver == IPCAM_DRIVER_NONE || !ValidRecord(m_nRecord)) return;
    if (first && m_bDualPort) StoreProfile(Profile1At(m_nRecord), driver, m_profile1.GetCurSel());
    else if (!first && Onvif()) StoreProfile(Profile2At(m_nRecord), driver, m_profile2.GetCurSel());
}

// Empties the slot in two places, block 30 and the page's table of camera records, which must
// agree on whether a camera exists.
void CDeviceIpCameraGroup::OnDelete() {
    const int r = m_nRecord;
    if (!ValidRecord(r)) return;
    const int answer = ui::MessageBox(m_page, LangText(m_app, u"MESSAGE", u"ID_MSG_DELETE_CHECK", u"Are you sure?"),
                                      LangText(m_app, u"CONNECTION", u"ID_CONN_DELETE", u"Delete"),
                                      ui::MB_YESNO | ui::MB_ICONQUESTION);
    if (answer != ui::IDYES) return;
    CBlockView block = Working(SETUP_BLOCK_IPCAM);
    for (size_t at : {DriverAt(r), Profile1At(r), Profile2At(r), PasswordLengthAt(r), RtpModeAt(r)})
        block.SetU32(at, 0);
    const std::pair<size_t, size_t> texts[] = {{ModelAt(r), kIpCamSlotModelSize},
                                               {AddressAt(r), kIpCamSlotTextSize},
                                               {UserAt(r), kIpCamSlotTextSize},
                                               {PasswordAt(r), kIpCamSlotPasswordSize}};
    // The whole width is cleared, so nothing of the old login remains behind a terminator.
    for (auto [at, width] : texts)
        if (uint8_t* field = block.At(at, width)) std::memset(field, 0, width);
    // The HTTP port goes back to the web default; the RTSP port stays.
    block.SetU32(HttpPortAt(r), kIpCamDefaultHttpPort);
    if (m_devicePage.IpCamExWorking().dwLoaded && r < static_cast<int>(kIpCamExRecordMax))
        std::memset(&m_devicePage.IpCamExWorking().records[r], 0, sizeof(IPCAM_EX_RECORD));
    // The controls still hold the deleted camera and the next store would write it back, so they
    // are filled again from the emptied slot. This also brings the "none" entry back.
    ShowRecord(r);
}

void CDeviceIpCameraGroup::OnRegistration() {
    // Either dialog blocks both, so a finished registration cannot change the slot under an open
    // web client.
    if (m_registration || m_webClient) return;
    IPCAM_REGISTRATION registration{};
    registration.dwDriver = UiDriver().value_or(IPCAM_DRIVER_NONE);
    auto dialog = std::make_unique<CManualConfDlg>(m_app, m_page);
    dialog->SetRegistration(registration);
    dialog->SetNotifyWindow(m_page->GetSafeHwnd());
    // The member is set only once the window exists; after a failure the local pointer deletes the
    // dialog and the button can be used again.
    if (!dialog->CreatePopup()) return;
    m_registration = std::move(dialog);
}

// An accepted registration goes through the edits and StoreRecord, like typed input, so the
// password is enciphered the usual way. A cancelled one only deletes the dialog.
void CDeviceIpCameraGroup::OnRegistrationDone(bool accepted) {
    // The close message of a dialog already deleted (the page was left) is dropped.
    if (!m_registration || !m_registration->HasClosed()) return;
    const int r = m_nRecord;
    if (accepted && ValidRecord(r)) {
        IPCAM_REGISTRATION registration{};
        m_registration->GetRegistration(&registration);
        auto text = [](const char16_t* field, size_t capacity) {
            return QString::fromStdU16String(setup_pages::ReadWideFieldText(field, capacity));
        };
        m_httpPort.SetWindowText(text(registration.szHttpPort, kRegistrationPortSize));
        m_address.SetWindowText(text(registration.szAddress, kRegistrationAddressSize));
        m_user.SetWindowText(text(registration.szUser, kRegistrationUserSize));
        m_passwordEdit.SetWindowText(text(registration.szPassword, kRegistrationPasswordSize));
        // The camera's record must be in place before Refresh, which takes the ONVIF profile names
        // and their number from it.
        if (r < static_cast<int>(kIpCamExRecordMax)) m_devicePage.IpCamExWorking().records[r] = registration.camera;
        // The ports are checked again: the last check may be stale.
        CheckPorts();
        StoreRecord(r);
        // The slot now has a driver and an address, so the "none" entry goes away.
        AdjustNoneEntry(r);
        if (UiDriver() == std::optional<uint32_t>(IPCAM_DRIVER_ONVIF)) Refresh(true);
        // The structure holds the password as plain text and is cleared before it goes out of use.
        std::memset(&registration, 0, sizeof registration);
    }
    m_registration.reset();
}

// Opens in two steps: the dialog first checks whether the camera answers, and its window is
// created only in FinishWebClient.
void CDeviceIpCameraGroup::OnWebClient() {
    const int r = m_nRecord;
    if (m_registration || m_webClient || r < 0 || r >= static_cast<int>(kIpCamExRecordMax)) return;
    WEB_CLIENT_TARGET target{};
    setup_pages::WriteWideFieldText(target.szAddress, m_address.GetWindowText().toStdU16String());
    setup_pages::WriteWideFieldText(target.szHttpPort, m_httpPort.GetWindowText().toStdU16String());
    setup_pages::WriteWideFieldText(target.szUser, m_user.GetWindowText().toStdU16String());
    setup_pages::WriteWideFieldText(target.szPassword, m_passwordEdit.GetWindowText().toStdU16String());
    // Without an address there is nothing to reach; leaving here means no dialog and no busy popup
    // need undoing.
    if (target.szAddress[0] == u'\0') return;

    m_webClient = std::make_unique<CWebClientDlg>(m_app, m_page);
    m_webClient->SetNotifyWindow(m_page->GetSafeHwnd());
    // Stays up until FinishWebClient or CloseDialogs ends it, so each way out after this line must
    // reach one of them.
    m_app.ShowBusyPopup(m_texts.busy.toStdU16String());
    const IPCAM_EX_RECORD& camera = m_devicePage.IpCamExWorking().records[r];
    // The length is bounded by the field, which may be filled without a terminator. An address in
    // the camera's record takes precedence over the edits.
    const std::string_view url(camera.szUrl, strnlen(camera.szUrl, sizeof camera.szUrl));
    const bool checking = url.empty() ? m_webClient->PrepareFromFields(target) : m_webClient->PrepareFromAddress(url);
    std::memset(&target, 0, sizeof target);
    // True means that the answer comes later as WM_WEBCLIENT_CHECKED; otherwise no check is
    // running and the failure is reported at once.
    if (checking) m_bWebCheckPending = true;
    else FinishWebClient(false);
}

void CDeviceIpCameraGroup::OnWebClientChecked(bool reached, LPARAM serial) {
    // A check of a dialog deleted meanwhile tells nothing about this one.
    if (!m_webClient || !m_bWebCheckPending || !m_webClient->IsCheck(serial)) return;
    // Cleared first, because the message box in FinishWebClient lets further messages through
    // while it is open.
    m_bWebCheckPending = false;
    FinishWebClient(reached);
}

// An unreachable camera and a window that cannot be created end alike, with one message and the
// dialog deleted, so the button works again.
void CDeviceIpCameraGroup::FinishWebClient(bool reached) {
    m_app.ShowBusyPopup(std::u16string());
    if (reached && m_webClient->CreateShown()) return;
    ui::MessageBox(m_page, LangText(m_app, u"MESSAGE", u"ID_MSG_IPCAMERA_ACCESS_FAIL", u""),
                   LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_WEB_CLIENT", u"Web Client"), ui::MB_OK);
    m_webClient.reset();
}

// The pending flag tells whether the busy popup is still up. Messages that the deleted dialogs
// have already posted may still arrive; their handlers find no dialog and drop them.
void CDeviceIpCameraGroup::CloseDialogs() {
    if (m_bWebCheckPending) {
        m_bWebCheckPending = false;
        m_app.ShowBusyPopup(std::u16string());
    }
    m_registration.reset();
    m_webClient.reset();
}

void CDeviceIpCameraGroup::OnIpCamVerifyReply(WPARAM block) {
    // Without an open registration dialog the reply is the host's and is dropped.
    if (m_registration) m_registration->OnVerifyReply(block);
}

// The dialogs' own messages count as handled even when they come too late. Commands are claimed
// only for this group's controls, so false lets the page offer them elsewhere.
bool CDeviceIpCameraGroup::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_IPCAM_REGISTRATION_DONE: OnRegistrationDone(wParam == 1); return true;
    case WM_WEBCLIENT_CLOSED:
        // A late message from an earlier dialog must not delete one that has been opened since and
        // is still in use.
        if (m_webClient && m_webClient->HasClosed()) m_webClient.reset();
        return true;
    case WM_WEBCLIENT_CHECKED: OnWebClientChecked(wParam == 1, lParam); return true;
    case WM_COMMAND: break;
    default: return false;
    }
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == ui::CBN_SELCHANGE) {
        switch (id) {
        case IDC_CAMERA: OnCameraChanged(); return true;
        // The new driver itself is stored later by StoreRecord; only the profiles change here, as
        // their old numbers do not fit it.
        case IDC_DRIVER: Refresh(false); return true;
        case IDC_PROFILE1: OnProfileChanged(true); return true;
        case IDC_PROFILE2: OnProfileChanged(false); return true;
        default: return false;
        }
    }
    if (code == ui::EN_CHANGE && id == IDC_ADDRESS) {
        // Filling the edit from a slot or a registration can raise this as well, so the button
        // follows those texts too.
        UpdateWebClientButton();
        return true;
    }
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_DELETE: OnDelete(); return true;
        case IDC_REGISTRATION: OnRegistration(); return true;
        case IDC_WEB_CLIENT: OnWebClient(); return true;
        default: return false;
        }
    }
    return false;
}

}  // namespace ulmen
