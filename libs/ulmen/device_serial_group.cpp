/*
 * Builds six drop-down lists for one serial line and carries their selections to and from the
 * working block. InitControls has to fill the lists before ShowFirst selects the stored values in
 * them, and m_choices then links ShowFirst to Store, which writes back just the lists reported as
 * moved. Selection changes reach OnMessage, which changes which lists are enabled and leaves the
 * block alone until Store runs.
 */
#include "libs/ulmen/device_serial_group.h"

#include "libs/ulmen/lang_captions.h"

#include <algorithm>

namespace ulmen {

using namespace win;
using namespace device_layout;

namespace {

constexpr const char16_t* kEvent = u"SETUP_EVENT";
constexpr const char* kBaudRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// Both defaults are list positions, not settings: entry 3 of kBaudRates is 9600, and entry 3 of 5,
// 6, 7, 8 is 8 data bits.
constexpr int kBaudRate9600 = 3;
constexpr int kDataBits8 = 3;

}  // namespace

void CDeviceSerialGroup::CreateControls(ui::CWnd& page, const QFont& caption) {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_box.Create(QString(), child | ui::BS_GROUPBOX, kBox, &page, IDC_SERIAL_BOX);
    m_box.SetFont(caption);
    // Labels and lists are paired by index, so both arrays must keep the order of the List enum,
    // which also sets the row on the page.
    const UINT labels[LIST_COUNT] = {IDC_BAUD_RATE_LABEL, IDC_DATA_BITS_LABEL, IDC_STOP_BITS_LABEL,
                                     IDC_PARITY_LABEL,    IDC_INTERFACE_LABEL, IDC_CAMERA_LABEL};
    const UINT lists[LIST_COUNT] = {IDC_BAUD_RATE, IDC_DATA_BITS, IDC_STOP_BITS, IDC_PARITY, IDC_INTERFACE, IDC_CAMERA};
    for (size_t i = 0; i < LIST_COUNT; ++i) {
        const int row = static_cast<int>(i);
        m_labels[i].Create(QString(), child | ui::SS_LEFT, LabelAt(kBox, row), &page, labels[i]);
        m_lists[i].Create(child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL, ListAt(kBox, row), &page, lists[i]);
    }
}

QStringList CDeviceSerialGroup::Cameras() const {
    // The text can belong to any of the recorder's own cameras.
    QStringList cameras;
    // The count is capped at kChannelCountMax. With 4 local channels the entries run from CH 01 to
    // CH 04 and are stored as 0 to 3; with none the list is empty.
    const int analog = static_cast<int>(std::min<uint32_t>(Ctx().local_channel_count, kChannelCountMax));
    for (int c = 1; c <= analog; ++c) cameras.push_back(QString::asprintf("CH %02d", c));
    return cameras;
}

void CDeviceSerialGroup::FillLists() {
    if (Ctx().all_ip_model) {
        for (CExtFComboBox& list : m_lists) {
            list.ResetContent();
            list.EnableWindow(FALSE);
        }
        return;
    }
    // Rows follow the List enum. Store writes the entry's position as the field value, so
    // reordering or inserting entries would change what stored settings mean.
    const struct {
        QStringList entries;
        int selected;
    } fills[LIST_COUNT] = {
        {QStringList(std::begin(kBaudRates), std::end(kBaudRates)), kBaudRate9600},
        {{"5", "6", "7", "8"}, kDataBits8},
        {{"1", "2"}, 0},
        {{m_texts.none, LangText(m_app, u"SETUP_CONTENTS", u"ID_CONTENTS_ODD", u"ODD"),
          LangText(m_app, u"SETUP_CONTENTS", u"ID_CONTENTS_EVEN", u"EVEN")},
         0},
        {{m_texts.none, "AVE Hydra"}, 0},
        {Cameras(), 0},
    };
    for (size_t i = 0; i < LIST_COUNT; ++i) {
        SetEntries(m_lists[i], fills[i].entries, fills[i].selected);
        m_lists[i].EnableWindow(TRUE);
    }
}

void CDeviceSerialGroup::InitControls() {
    FillLists();
    const LangCaption captions[] = {
        {IDC_SERIAL_BOX, kEvent, u"ID_SETUP_EVENT_ATMPOS", u"ATM/POS"},
        {IDC_BAUD_RATE_LABEL, kEvent, u"ID_EVENT_ATMPOS_BAUDRATE", u"Baudrate"},
        {IDC_DATA_BITS_LABEL, kEvent, u"ID_EVENT_ATMPOS_DATABITS", u"Data Bits"},
        {IDC_STOP_BITS_LABEL, kEvent, u"ID_EVENT_ATMPOS_STOPBITS", u"Stop Bits"},
        {IDC_PARITY_LABEL, kEvent, u"ID_EVENT_ATMPOS_PARITY", u"Parity"},
        {IDC_INTERFACE_LABEL, kEvent, u"ID_EVENT_ATMPOS_INTERFACE", u"Interface Device"},
        {IDC_CAMERA_LABEL, u"SETUP_CAMERA", u"ID_CAMERA_CAMERA", u"Camera"},
    };
    SetLangCaptions(*m_page, m_app, captions);
}

void CDeviceSerialGroup::ShowFirst() {
    // Cleared ahead of the all-IP exit, so no choices from an earlier showing remain there either.
    m_choices.Clear();
    if (Ctx().all_ip_model) return;
    const CBlockView serial = Working(SETUP_BLOCK_SERIAL_TEXT);
    for (size_t i = 0; i < LIST_COUNT; ++i) {
        const uint32_t value = serial.U32(FieldAt(i));
        // Any stop bits but one are two.
        m_choices.ShowStored(m_lists[i], i == STOP_BITS && value != 0 ? 1 : value);
    }
    // Must follow the loop, because the rule reads the interface selection just shown.
    ApplyInterfaceRule();
}

void CDeviceSerialGroup::Store() {
    if (Ctx().all_ip_model) return;
    CBlockView serial = Working(SETUP_BLOCK_SERIAL_TEXT);
    for (size_t i = 0; i < LIST_COUNT; ++i)
        if (const std::optional<int> sel = m_choices.Moved(m_lists[i]))
            serial.SetU32(FieldAt(i), static_cast<uint32_t>(*sel));
}

void CDeviceSerialGroup::ApplyInterfaceRule() {
    if (Ctx().all_ip_model) return;
    // Entry 0 is the "none" text. An interface list without a selection returns -1 and so greys
    // the other five, the camera list included.
    const bool direct = m_lists[INTERFACE].GetCurSel() == 0;
    for (size_t i : {BAUD_RATE, DATA_BITS, STOP_BITS, PARITY, CAMERA}) m_lists[i].EnableWindow(direct ? TRUE : FALSE);
    if (direct && Ctx().recorder.hybridInputs) m_lists[INTERFACE].EnableWindow(TRUE);
}

void CDeviceSerialGroup::OnCameraChanged() {
    // With hybrid inputs a camera change only enables lists and greys none; the line settings
    // still depend on interface entry 0.
    if (Ctx().all_ip_model || !Ctx().recorder.hybridInputs) return;
    m_lists[INTERFACE].EnableWindow(TRUE);
    if (m_lists[INTERFACE].GetCurSel() == 0)
        for (size_t i : {BAUD_RATE, DATA_BITS, STOP_BITS, PARITY}) m_lists[i].EnableWindow(TRUE);
}

// The other four lists return false here, as their changes affect no other control and wait for
// Store.
bool CDeviceSerialGroup::OnMessage(UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
    if (msg != WM_COMMAND || HIWORD(wParam) != ui::CBN_SELCHANGE) return false;
    switch (LOWORD(wParam)) {
    case IDC_INTERFACE: ApplyInterfaceRule(); return true;
    case IDC_CAMERA: OnCameraChanged(); return true;
    default: return false;
    }
}

}  // namespace ulmen
