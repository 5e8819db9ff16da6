/*
 * Shows and edits the recorder's system settings, which are spread over several setup.cfg blocks
 * held in m_blocks. LoadPageData fetches the blocks, InitPageControls fills the lists and adapts
 * the page to the recorder, ShowFirstItem copies the fields into the controls, and ApplyPage takes
 * them back and hands the blocks to the store. The Show and Take helpers work in pairs, so that a
 * value the user did not change, or that no list entry matches, keeps its stored bytes. Three
 * pop-ups work beside the page; they report by message, and the streaming and bandwidth results go
 * into the working blocks, reaching the store with ApplyPage.
 */
#include "libs/ulmen/system_page.h"

#include "libs/ulmen/block_fields.h"
#include "libs/ulmen/name_edit.h"
#include "libs/ulmen/system_blocks.h"
#include "libs/ulmen/ulmen_pages.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_entry/setup_messages.h"
#include "common/setup_pages/setup_fonts.h"
#include "platform/ui/modal_service.h"

#include <algorithm>

namespace ulmen {

using namespace win;
using setup_pages::TextCoding;

namespace {

constexpr const char16_t* kSystem = u"SETUP_SYSTEM";
constexpr const char16_t* kNetwork = u"SETUP_NETWORK";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

// The index is the stored time zone value, 0 to 30: 13 is "GMT" and 17 is "GMT + 03:30". Inserting
// or sorting entries would change what a stored number shows.
constexpr const char* kTimeZones[CQuorraSystemEx2555::kTimeZoneCount] = {
    "GMT - 12:00", "GMT - 11:00", "GMT - 10:00", "GMT - 09:00", "GMT - 08:00", "GMT - 07:00", "GMT - 06:00",
    "GMT - 05:00", "GMT - 04:00", "GMT - 03:30", "GMT - 03:00", "GMT - 02:00", "GMT - 01:00", "GMT",
    "GMT + 01:00", "GMT + 02:00", "GMT + 03:00", "GMT + 03:30", "GMT + 04:00", "GMT + 04:30", "GMT + 05:00",
    "GMT + 05:30", "GMT + 06:00", "GMT + 06:30", "GMT + 07:00", "GMT + 08:00", "GMT + 09:00", "GMT + 09:30",
    "GMT + 10:00", "GMT + 11:00", "GMT + 12:00"};

// A key in the language texts with the text LangText is given as its default. Where the default is
// empty, the page has no wording of its own to offer.
struct KeyText {
    const char16_t* key;
    const char16_t* defaultText;
};
// In the order of the stored language value, as the list position is written to the block as it
// is: 0 is English, 8 is German.
constexpr KeyText kLanguages[CQuorraSystemEx2555::kLanguageCount] = {
    {u"ID_SYSTEM_LANG_ENGLISH", u"ENGLISH"}, {u"ID_SYSTEM_LANG_JAPANESE", u"JAPANESE"},
    {u"ID_SYSTEM_LANG_KOREAN", u"KOREAN"},   {u"ID_SYSTEM_LANG_CHINESE", u"CHINESE"},
    {u"ID_SYSTEM_LANG_SPANISH", u"SPANISH"}, {u"ID_SYSTEM_LANG_PORTUGUESE", u"PORTUGUESE"},
    {u"ID_SYSTEM_LANG_RUSSIAN", u"RUSSIAN"}, {u"ID_SYSTEM_LANG_FRENCH", u"FRENCH"},
    {u"ID_SYSTEM_LANG_GERMAN", u"GERMAN"},   {u"ID_SYSTEM_LANG_ITALIAN", u"ITALIAN"},
    {u"ID_SYSTEM_LANG_POLISH", u"POLISH"},   {u"ID_SYSTEM_LANG_TURKIYE", u"TURKIYE"},
    {u"ID_SYSTEM_LANG_HOLLAND", u"HOLLAND"}, {u"ID_SYSTEM_LANG_SVENSKA", u"SVENSKA"},
    {u"ID_SYSTEM_LANG_CZECH", u"CZECH"}};
// The position is the stored date format, so 1 is MM/DD/YYYY.
constexpr KeyText kDateFormats[] = {{u"ID_SYSTEM_DATETIME_DATEFORMAT1", u"YYYY/MM/DD"},
                                    {u"ID_SYSTEM_DATETIME_DATEFORMAT2", u"MM/DD/YYYY"},
                                    {u"ID_SYSTEM_DATETIME_DATEFORMAT3", u"DD/MM/YYYY"}};
// Runs parallel to kMonthTexts: InitPageControls pairs the two by index, so they must stay equal
// in length and order. The stored month counts from 0, so 2 is March.
constexpr const char16_t* kMonthKeys[] = {u"ID_CONTENTS_JAN", u"ID_CONTENTS_FEB", u"ID_CONTENTS_MAR",
                                          u"ID_CONTENTS_APR", u"ID_CONTENTS_MAY", u"ID_CONTENTS_JUN",
                                          u"ID_CONTENTS_JUL", u"ID_CONTENTS_AUG", u"ID_CONTENTS_SEP",
                                          u"ID_CONTENTS_OCT", u"ID_CONTENTS_NOV", u"ID_CONTENTS_DEC"};
constexpr const char16_t* kMonthTexts[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
// The stored week counts from 0, and its highest value, 4, means the last such weekday of the
// month, not a fifth one.
constexpr KeyText kWeeks[] = {{u"ID_CONTENTS_NUMWEEK1", u"1 st"},
                              {u"ID_CONTENTS_NUMWEEK2", u"2 nd"},
                              {u"ID_CONTENTS_NUMWEEK3", u"3 rd"},
                              {u"ID_CONTENTS_NUMWEEK4", u"4 th"},
                              {u"ID_CONTENTS_NUMWEEK5", u"Last"}};
// The week starts with Sunday as 0, which is the numbering of the stored weekday byte.
constexpr const char16_t* kWeekdayKeys[] = {u"ID_SCHEDULE_SUN", u"ID_SCHEDULE_MON", u"ID_SCHEDULE_TUE",
                                            u"ID_SCHEDULE_WED", u"ID_SCHEDULE_THU", u"ID_SCHEDULE_FRI",
                                            u"ID_SCHEDULE_SAT"};
// The hour comes last although it is the shortest interval, because its stored value is 3, after
// day 0, week 1 and month 2.
constexpr const char16_t* kSyncKeys[] = {u"ID_CONTENTS_INTERVAL_DAY", u"ID_CONTENTS_INTERVAL_WEEK",
                                         u"ID_CONTENTS_INTERVAL_MONTH", u"ID_CONTENTS_INTERVAL_HOUR"};
// Stored values 0 to 3. ShowFirstItem treats 4 and anything above it separately.
constexpr const char* kResolutions[] = {"1024*768", "1280*720", "1280*1024", "1920*1080"};

// Label ids the page moves, hides or shows.
enum : UINT {
    // The ids run on from IDC_LABEL_FIRST. LABEL_OTHER must stay last, as CreateControls numbers
    // the remaining labels from it, LABEL_OTHER + 0 to LABEL_OTHER + 23; a name added after it
    // would share an id with one of those.
    LABEL_NAME = CQuorraSystemEx2555::IDC_LABEL_FIRST,
    LABEL_PROPERTY_ID,
    LABEL_LANGUAGE,
    LABEL_BUTTON_BEEP,
    LABEL_VIDEO_FORMAT,
    LABEL_RESOLUTION,
    LABEL_SW_VERSION,
    LABEL_RTSP_PORT,
    LABEL_IPV6,
    LABEL_OTHER,  // the labels the page never touches
};

// Columns and rows of the page's two halves.
constexpr int kLeftLabel = 22, kLeftControl = 174, kLeftRight = 343;
// Both halves use the same measures: label at x, control at x + 152, right edge at x + 321. On the
// left that is 22, 174 and 343.
constexpr int kRightLabel = 377, kRightControl = 529, kRightRight = 698;
constexpr int kRowHeight = 20;
constexpr int kLabelWidth = 150;
constexpr int kPropertyTop = 362;
constexpr int kButtonWidth = 80;

constexpr RECT Row(int left, int right, int y) { return RECT{left, y, right, y + kRowHeight}; }
// Lists are two pixels taller than the other rows.
constexpr RECT ListRow(int left, int right, int y) { return RECT{left, y, right, y + 22}; }
// Labels sit a little lower than their controls, level with the controls' text.
constexpr int kLabelDrop = 3;

uint32_t ParseDecimal(const QString& text) {
    // The leading digits after blanks, as the recorder's own tools read a port; 0 for none.
    return setup_pages::ReadLeadingNumber(text.toStdU16String(), 0xFFFFFFFFu);
}

}  // namespace

CQuorraSystemEx2555::CQuorraSystemEx2555(CUlmenApp& app) : CUlmenPage(IDD_PAGE_SYSTEM, app) {}

// The pop-ups go first, since they were created with this page as parent and report to its window.
// DestroyWindow then runs while the control members still exist.
CQuorraSystemEx2555::~CQuorraSystemEx2555() {
    ClosePopups();
    DestroyWindow();
}

// The group boxes must exist before they can be given the caption font, and m_captionFont has to
// be created before that.
BOOL CQuorraSystemEx2555::OnInitDialog() {
    setup_pages::CreateSetupFont(m_captionFont);
    CreateControls();
    for (ui::CButton& group : m_groups) group.SetFont(m_captionFont.GetQFont());
    return CUlmenPage::OnInitDialog();
}

// Creates the controls without captions; SetLabels supplies the texts later, from the rows kept in
// m_labelRows. Positions are final here except for the property rows, which LayoutProperties
// spreads out.
void CQuorraSystemEx2555::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // Index 0 is the frame around the whole page, 1 to 4 are the boxes of the left half and 5 to 7
    // those of the right. SetLabels relies on this order for the captions and on the split at 5
    // for the language section.
    const RECT groups[kGroupCount] = {{2, 2, 718, 660},     {10, 18, 355, 205},  {10, 210, 355, 335},
                                      {10, 340, 355, 545},  {10, 550, 355, 630}, {365, 18, 710, 360},
                                      {365, 365, 710, 445}, {365, 450, 710, 505}};
    for (int i = 0; i < kGroupCount; ++i)
        m_groups[i].Create(QString(), child | ui::BS_GROUPBOX, groups[i], this, IDC_GROUP_FIRST + i);

    auto list = [&](CExtFComboBox& box, UINT id, RECT rect) {
        box.Create(child | ui::CBS_DROPDOWNLIST, rect, this, id);
    };
    auto edit = [&](CExtFlatEdit& box, UINT id, RECT rect, bool readOnly) {
        box.Create(child | ui::ES_AUTOHSCROLL | (readOnly ? ui::ES_READONLY : 0), rect, this, id);
    };
    // Date and time.
    list(m_dateFormat, IDC_DATE_FORMAT, ListRow(kLeftControl, kLeftRight, 40));
    list(m_timeFormat, IDC_TIME_FORMAT, ListRow(kLeftControl, kLeftRight, 66));
    edit(m_timeZone, IDC_TIME_ZONE, Row(kLeftControl, kLeftRight, 92), true);
    m_dstCheck.Create(QString(), child, Row(kLeftControl, kLeftControl + 20, 118), this, IDC_DST);
    // Columns for month, week, weekday and hour, four pixels apart. Entries 0 to 3 form the start
    // row and 4 to 7 the end row: entry 5 is the end week, at x 148 to 208 and y 170.
    const int dstLeft[4] = {84, 148, 212, 276};
    const int dstWidth[4] = {60, 60, 60, 52};
    for (int i = 0; i < 8; ++i) {
        const int y = i < 4 ? 144 : 170;
        list(m_dst[i], IDC_DST_FIRST + i, ListRow(dstLeft[i % 4], dstLeft[i % 4] + dstWidth[i % 4], y));
    }
    // Time server.
    m_ntpCheck.Create(QString(), child, Row(kLeftLabel, kLeftRight, 230), this, IDC_NTP);
    list(m_timeServer, IDC_TIME_SERVER, ListRow(kLeftControl, kLeftRight, 256));
    edit(m_privateServer, IDC_PRIVATE_SERVER, Row(kLeftControl, kLeftRight, 282), false);
    list(m_syncInterval, IDC_SYNC_INTERVAL, ListRow(kLeftControl, kLeftRight, 308));
    // Properties (placed by LayoutProperties).
    edit(m_name, IDC_NAME, Row(kLeftControl, kLeftRight, kPropertyTop), false);
    // Created read-only; InitPageControls opens it when the store allows the property ID to be
    // edited.
    edit(m_propertyId, IDC_PROPERTY_ID, Row(kLeftControl, kLeftRight, kPropertyTop), true);
    list(m_language, IDC_LANGUAGE, ListRow(kLeftControl, kLeftRight, kPropertyTop));
    m_buttonBeep.Create(QString(), child, Row(kLeftControl, kLeftControl + 20, kPropertyTop), this, IDC_BUTTON_BEEP);
    edit(m_videoFormat, IDC_VIDEO_FORMAT, Row(kLeftControl, kLeftRight, kPropertyTop), true);
    edit(m_resolution, IDC_RESOLUTION, Row(kLeftControl, kLeftRight, kPropertyTop), true);
    // Controller.
    list(m_irRemoteId, IDC_IR_REMOTE_ID, ListRow(kLeftControl, kLeftRight, 572));
    list(m_controllerId, IDC_CONTROLLER_ID, ListRow(kLeftControl, kLeftRight, 598));
    // Network, shown as the recorder reports it.
    m_dhcp.Create(QString(), child, Row(kRightControl, kRightControl + 20, 40), this, IDC_DHCP);
    // Disabled rather than read-only, as a check box has no read-only state to set here. The DDNS
    // check box below is treated the same way.
    m_dhcp.EnableWindow(FALSE);
    // Address, subnet mask, gateway and the two DNS servers, in the order of the block. The fifth
    // ends up at y 66 + 26 * 4 = 170, one step above the TCP port.
    for (int i = 0; i < 5; ++i)
        edit(m_addresses[i], IDC_ADDRESS_FIRST + i, Row(kRightControl, kRightRight, 66 + 26 * i), true);
    edit(m_tcpPort, IDC_TCP_PORT, Row(kRightControl, kRightRight, 196), true);
    edit(m_audioPort, IDC_AUDIO_PORT, Row(kRightControl, kRightRight, 222), true);
    edit(m_webPort, IDC_WEB_PORT, Row(kRightControl, kRightRight, 248), true);
    edit(m_rtspPort, IDC_RTSP_PORT, Row(kRightControl, kRightRight, 274), true);
    m_bandwidthSetup.Create(QString(), child | ui::BS_PUSHBUTTON,
                            RECT{kRightControl, 299, kRightControl + kButtonWidth, 322}, this, IDC_BANDWIDTH_SETUP);
    m_ipv6Setup.Create(QString(), child | ui::BS_PUSHBUTTON,
                       RECT{kRightControl, 325, kRightControl + kButtonWidth, 348}, this, IDC_IPV6_SETUP);
    m_ddnsService.Create(QString(), child, Row(kRightControl, kRightControl + 20, 387), this, IDC_DDNS_SERVICE);
    m_ddnsService.EnableWindow(FALSE);
    edit(m_ddnsHost, IDC_DDNS_HOST, Row(kRightControl, kRightRight, 413), true);
    m_streamingSetup.Create(QString(), child | ui::BS_PUSHBUTTON,
                            RECT{kRightControl, 471, kRightControl + kButtonWidth, 494}, this, IDC_STREAMING_SETUP);
    m_reboot.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{kRightLabel, 518, kRightRight, 541}, this, IDC_REBOOT);
    edit(m_swVersion, IDC_SW_VERSION, Row(kRightControl, kRightRight, 552), true);

    // Each row carries the position and the language key together. The six property labels all
    // start at kPropertyTop and stay stacked there until LayoutProperties moves them.
    const Label labels[] = {
        {LABEL_NAME, kSystem, u"ID_SYSTEM_DVRNVR_NAME", u"DVR/NVR Name",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, kPropertyTop)},
        {LABEL_PROPERTY_ID, kSystem, u"ID_SYSTEM_PROPERTY_ID", u"Property ID",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, kPropertyTop)},
        {LABEL_LANGUAGE, kSystem, u"ID_SYSTEM_LANGUAGE", u"Language",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, kPropertyTop)},
        {LABEL_BUTTON_BEEP, kSystem, u"ID_SYSTEM_BUZZER_BUTTON", u"Button Beep",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, kPropertyTop)},
        {LABEL_VIDEO_FORMAT, kSystem, u"ID_SYSTEM_VIDEO_FORMAT", u"Video Format",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, kPropertyTop)},
        {LABEL_RESOLUTION, kSystem, u"ID_SYSTEM_RESOLUTION", u"Resolution",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, kPropertyTop)},
        {LABEL_SW_VERSION, kSystem, u"ID_SYSTEM_SW_VERSION", u"S/W Version",
         Row(kRightLabel, kRightLabel + kLabelWidth, 552)},
        {LABEL_RTSP_PORT, kNetwork, u"ID_NETWORK_RTSP_PORT", u"", Row(kRightLabel, kRightLabel + kLabelWidth, 274)},
        {LABEL_IPV6, kNetwork, u"ID_NETWORK_IPV6_SETUP", u"Setup", Row(kRightLabel, kRightLabel + kLabelWidth, 326)},
        {LABEL_OTHER + 0, kSystem, u"ID_SYSTEM_DATETIME_DATEFORMAT", u"",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, 40)},
        {LABEL_OTHER + 1, kSystem, u"ID_SYSTEM_DATETIME_TIMEFORMAT", u"Time Format",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, 66)},
        {LABEL_OTHER + 2, kSystem, u"ID_SYSTEM_DATETIME_TIMEZONE", u"", Row(kLeftLabel, kLeftLabel + kLabelWidth, 92)},
        {LABEL_OTHER + 3, kSystem, u"ID_SYSTEM_DATETIME_DAYLIGHT", u"", Row(kLeftLabel, kLeftLabel + kLabelWidth, 118)},
        {LABEL_OTHER + 4, u"SMART_SEARCH", u"ID_SMART_START_TIME", u"", Row(kLeftLabel, 82, 144)},
        {LABEL_OTHER + 5, u"SMART_SEARCH", u"ID_SMART_END_TIME", u"", Row(kLeftLabel, 82, 170)},
        {LABEL_OTHER + 6, kSystem, u"ID_SYSTEM_DATETIME_TIMESERVER", u"",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, 256)},
        {LABEL_OTHER + 7, kSystem, u"ID_SYSTEM_DATETIME_PRIVATESERVER", u"",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, 282)},
        {LABEL_OTHER + 8, kSystem, u"ID_SYSTEM_DATETIME_INTERVAL", u"", Row(kLeftLabel, kLeftLabel + kLabelWidth, 308)},
        {LABEL_OTHER + 9, kSystem, u"ID_SYSTEM_CONTROLLER_REMOTEID", u"IR Remote ID",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, 572)},
        {LABEL_OTHER + 10, kSystem, u"ID_SYSTEM_CONTROLLER_CONTROLLERID", u"Remote Controller ID",
         Row(kLeftLabel, kLeftLabel + kLabelWidth, 598)},
        {LABEL_OTHER + 11, kNetwork, u"ID_NETWORK_TCPIP_DHCP", u"", Row(kRightLabel, kRightLabel + kLabelWidth, 40)},
        {LABEL_OTHER + 12, kNetwork, u"ID_NETWORK_TCPIP_ADDRESS", u"", Row(kRightLabel, kRightLabel + kLabelWidth, 66)},
        {LABEL_OTHER + 13, kNetwork, u"ID_NETWORK_TCPIP_SUBMASK", u"", Row(kRightLabel, kRightLabel + kLabelWidth, 92)},
        {LABEL_OTHER + 14, kNetwork, u"ID_NETWORK_TCPIP_GATEWAY", u"",
         Row(kRightLabel, kRightLabel + kLabelWidth, 118)},
        {LABEL_OTHER + 15, kNetwork, u"ID_NETWORK_TCPIP_PRIMARYDNS", u"",
         Row(kRightLabel, kRightLabel + kLabelWidth, 144)},
        {LABEL_OTHER + 16, kNetwork, u"ID_NETWORK_TCPIP_SECONDARYDNS", u"",
         Row(kRightLabel, kRightLabel + kLabelWidth, 170)},
        {LABEL_OTHER + 17, kNetwork, u"ID_NETWORK_TCPIP_TCPPORT", u"",
         Row(kRightLabel, kRightLabel + kLabelWidth, 196)},
        {LABEL_OTHER + 18, kNetwork, u"ID_NETWORK_AUDIO_PORT", u"", Row(kRightLabel, kRightLabel + kLabelWidth, 222)},
        {LABEL_OTHER + 19, kNetwork, u"ID_NETWORK_TCPIP_WEBPORT", u"",
         Row(kRightLabel, kRightLabel + kLabelWidth, 248)},
        {LABEL_OTHER + 20, kNetwork, u"ID_NETWORK_TCPIP_BANDWIDTH_CONFIG", u"",
         Row(kRightLabel, kRightLabel + kLabelWidth, 300)},
        {LABEL_OTHER + 21, kNetwork, u"ID_NETWORK_DDNS_SERVICE", u"DDNS Service",
         Row(kRightLabel, kRightLabel + kLabelWidth, 387)},
        {LABEL_OTHER + 22, kNetwork, u"ID_NETWORK_DDNS_HOST", u"Host Name",
         Row(kRightLabel, kRightLabel + kLabelWidth, 413)},
        {LABEL_OTHER + 23, kNetwork, u"ID_NETWORK_STREAM_CONFIG", u"Streaming Config",
         Row(kRightLabel, kRightLabel + kLabelWidth, 472)},
    };
    for (const Label& l : labels) {
        auto label = std::make_unique<ui::CStatic>();
        // The rows give the position of the control, and the label is moved down from it: a row at
        // y 40 puts its label at 43 to 63.
        const RECT rect{l.rect.left, l.rect.top + kLabelDrop, l.rect.right, l.rect.bottom + kLabelDrop};
        label->Create(QString(), child | ui::SS_LEFT, rect, this, l.id);
        m_labels.push_back(std::move(label));
    }
    // Kept for SetLabels, which needs the section, key and default text of each label after this
    // local array is gone.
    m_labelRows.assign(std::begin(labels), std::end(labels));
}

// Looks up the captions and sets them on controls that already exist, so CreateControls must have
// run. Labels are addressed by id through m_labelRows, so a new label needs only its row in
// CreateControls.
void CQuorraSystemEx2555::SetLabels() {
    CUlmenApp& app = m_app;
    const KeyText groups[kGroupCount] = {{u"ID_SETUP_SYSTEM", u""},
                                         {u"ID_SYSTEM_DATETIME", u""},
                                         {u"ID_SYSTEM_DATETIME_NTP", u""},
                                         {u"ID_SYSTEM_PROPERTY", u"Properties"},
                                         {u"ID_SYSTEM_CONTROLLER", u"Controller"},
                                         {u"ID_SETUP_NETWORK", u""},
                                         {u"ID_NETWORK_DDNS", u"DDNS"},
                                         {u"ID_NETWORK_STREAMING", u"Network Streaming"}};
    // From index 5 on, the boxes belong to the network half and take their captions from that
    // section of the language texts.
    for (int i = 0; i < kGroupCount; ++i)
        m_groups[i].SetWindowText(LangText(app, i >= 5 ? kNetwork : kSystem, groups[i].key, groups[i].defaultText));
    m_ntpCheck.SetWindowText(LangText(app, kSystem, u"ID_SYSTEM_DATETIME_NTP", u""));
    for (const Label& l : m_labelRows)
        SetDlgItemText(static_cast<int>(l.id), LangText(app, l.section, l.key, l.defaultText));
    const QString setup = LangText(app, kNetwork, u"ID_NETWORK_STREAM_SETUP", u"Setup");
    m_bandwidthSetup.SetWindowText(setup);
    m_ipv6Setup.SetWindowText(setup);
    m_streamingSetup.SetWindowText(setup);
    m_reboot.SetWindowText(LangText(app, kSystem, u"ID_SYSTEM_REBOOT_SERVER_NVR", u"Reboot DVR/NVR server"));
}

// Places the six property rows one below the other, leaving out the property ID when the store's
// ExtFlagB is off. The wider gap makes up for the missing row: six rows start at 362, 390 and so
// on to 502, five at 362, 395 and so on to 494. Both end above 545, the bottom of the group box.
void CQuorraSystemEx2555::LayoutProperties() {
    const bool propertyShown = m_app.Store().ExtFlagB();
    const int gap = propertyShown ? 8 : 13;
    struct RowPlace {
        UINT label;
        ui::CWnd* control;
        bool shown;
    };
    const RowPlace rows[] = {{LABEL_NAME, &m_name, true},
                             {LABEL_PROPERTY_ID, &m_propertyId, propertyShown},
                             {LABEL_LANGUAGE, &m_language, true},
                             {LABEL_BUTTON_BEEP, &m_buttonBeep, true},
                             {LABEL_VIDEO_FORMAT, &m_videoFormat, true},
                             {LABEL_RESOLUTION, &m_resolution, true}};
    int y = kPropertyTop;
    for (const RowPlace& row : rows) {
        ui::CWnd* label = GetDlgItem(static_cast<int>(row.label));
        label->ShowWindow(row.shown ? ui::SW_SHOW : ui::SW_HIDE);
        row.control->ShowWindow(row.shown ? ui::SW_SHOW : ui::SW_HIDE);
        // A hidden row does not advance y, so the next one moves up into its place.
        if (!row.shown) continue;
        label->MoveWindow(kLeftLabel, y + kLabelDrop, kLabelWidth, kRowHeight);
        // Each control keeps its own size, because lists, edits and the check box differ in width
        // or height; only the position changes.
        RECT rc{};
        row.control->GetClientRect(&rc);
        row.control->MoveWindow(kLeftLabel + kLabelWidth + 2, y, ui::RectWidth(rc), ui::RectHeight(rc));
        y += kRowHeight + gap;
    }
}

// Starts over with a fresh set of blocks. Open pop-ups are closed first: one that survived the
// reload could, on OK, put settings from the earlier blocks over the newly loaded ones.
void CQuorraSystemEx2555::LoadPageData() {
    ClosePopups();
    const CLibraryContext& ctx = m_app.Context();
    m_blocks.Clear();
    for (uint32_t id : std::initializer_list<uint32_t>{
             SETUP_BLOCK_DATE_TIME, SETUP_BLOCK_SYSTEM_CARRIED, SETUP_BLOCK_NETWORK, SETUP_BLOCK_DDNS,
             SETUP_BLOCK_STREAMING, SETUP_BLOCK_PROPERTIES, SETUP_BLOCK_CONTROLLER, SETUP_BLOCK_USERS})
        m_blocks.Add(id);
    // Block 6 goes back only when the property ID can be edited.
    m_blocks.Add(SETUP_BLOCK_SYSTEM_DISPLAY,
                 m_app.Store().ExtFlagC() ? CPageBlocks::Carry::ReadWrite : CPageBlocks::Carry::ReadOnly);
    m_blocks.Add(SETUP_BLOCK_CHANNELS, CPageBlocks::Carry::ReadOnly);
    // IPv6 settings are asked for from firmware 3598 on. They are read-only here because the
    // pop-up shows them and hands nothing back.
    if (ctx.firmware_version >= 3598) m_blocks.Add(SETUP_BLOCK_IPV6, CPageBlocks::Carry::ReadOnly);
    m_blocks.Load(m_app.Store());
}

// Fills the lists and fits the page to the recorder's model and firmware. Runs after LoadPageData,
// since it asks m_blocks about the IPv6 block, and before ShowFirstItem, since ShowChoice can only
// select entries that exist. List positions are the stored values, so the entries must be added in
// exactly that order.
void CQuorraSystemEx2555::InitPageControls() {
    CUlmenApp& app = m_app;
    const CLibraryContext& ctx = app.Context();
    auto fill = [](CExtFComboBox& list, const std::vector<QString>& texts) {
        // Emptied first, so that filling the list again does not double its entries.
        list.ResetContent();
        for (const QString& t : texts) list.AddString(t);
    };
    std::vector<QString> texts;
    for (const KeyText& k : kDateFormats) texts.push_back(LangText(app, kSystem, k.key, k.defaultText));
    fill(m_dateFormat, texts);
    fill(m_timeFormat, {"12 HR", "24 HR"});
    texts.clear();
    for (size_t i = 0; i < std::size(kMonthKeys); ++i)
        texts.push_back(LangText(app, kContents, kMonthKeys[i], kMonthTexts[i]));
    // m_dst holds start and end one after the other, so each text list serves entry n and entry n
    // + 4.
    fill(m_dst[0], texts);
    fill(m_dst[4], texts);
    texts.clear();
    for (const KeyText& k : kWeeks) texts.push_back(LangText(app, kContents, k.key, k.defaultText));
    fill(m_dst[1], texts);
    fill(m_dst[5], texts);
    texts.clear();
    for (const char16_t* key : kWeekdayKeys) texts.push_back(LangText(app, u"SETUP_SCHEDULE", key, u""));
    fill(m_dst[2], texts);
    fill(m_dst[6], texts);
    texts.clear();
    // Two digits with a leading zero, "00" to "23"; the position is the hour itself.
    for (int h = 0; h < 24; ++h) texts.push_back(QString("%1").arg(h, 2, 10, QChar('0')));
    fill(m_dst[3], texts);
    fill(m_dst[7], texts);
    texts.clear();
    for (const KeyText& k : kLanguages) texts.push_back(LangText(app, kSystem, k.key, k.defaultText));
    fill(m_language, texts);
    fill(m_timeServer,
         {LangText(app, kContents, u"ID_CONTENTS_PUBLIC", u""), LangText(app, kContents, u"ID_CONTENTS_PRIVATE", u"")});
    texts.clear();
    for (const char16_t* key : kSyncKeys) texts.push_back(LangText(app, kContents, key, u""));
    fill(m_syncInterval, texts);
    texts.clear();
    // The position is one less than the text: stored 0 is "1" and stored 8 is "9".
    for (int i = 1; i <= 9; ++i) texts.push_back(QString::number(i));
    fill(m_irRemoteId, texts);
    // Here "None" takes position 0, so the position equals the number shown, 1 to 16.
    texts = {LangText(app, kContents, u"ID_CONTENTS_NONE", u"None")};
    for (int i = 1; i <= 16; ++i) texts.push_back(QString::number(i));
    fill(m_controllerId, texts);
    // A default for the case that there is no controller block; ShowFirstItem then leaves both
    // lists alone.
    m_irRemoteId.SetCurSel(0);
    m_controllerId.SetCurSel(0);

    // Kept for OnBandwidthSetup, which passes it on to the bandwidth pop-up.
    m_bPerUserAllowed = ctx.ipcam_ext_enabled;
    m_bandwidthSetup.ShowWindow(ui::SW_SHOW);
    SetLabels();

    m_privateServer.SetLimitText(50);
    m_privateServer.SetImeEnabled(FALSE);
    m_ddnsHost.SetLimitText(50);
    m_name.SetLimitText(21);
    m_name.SetImeEnabled(ctx.utf8_names ? TRUE : FALSE);
    // One less than the 16 bytes of the field. The edit's limit is not the last guard, as
    // ApplyPage also gives WriteFieldText a limit in bytes, which matters for UTF-8 characters
    // that take more than one.
    m_propertyId.SetLimitText(15);
    m_nameLimit = setup_pages::CUtf8NameLimit(21);

    // Needs both the firmware and the block, since the pop-up has nothing to show without it.
    const bool ipv6 = ctx.firmware_version >= 3598 && m_blocks.Has(SETUP_BLOCK_IPV6);
    m_ipv6Setup.ShowWindow(ipv6 ? ui::SW_SHOW : ui::SW_HIDE);
    GetDlgItem(LABEL_IPV6)->ShowWindow(ipv6 ? ui::SW_SHOW : ui::SW_HIDE);
    // The same firmware limit guards the RTSP port in ShowFirstItem and ApplyPage; the three must
    // change together. If only ApplyPage took the port, the edit would have no remembered text and
    // would count as changed.
    const bool rtsp = ctx.firmware_version >= 3600;
    m_rtspPort.ShowWindow(rtsp ? ui::SW_SHOW : ui::SW_HIDE);
    GetDlgItem(LABEL_RTSP_PORT)->ShowWindow(rtsp ? ui::SW_SHOW : ui::SW_HIDE);
    // The conditional applies to the whole expression before it: the button is disabled only on an
    // all-IP model without fw3605_ip.
    m_streamingSetup.EnableWindow(!ctx.all_ip_model || ctx.fw3605_ip ? TRUE : FALSE);

    // Tied to the carry mode chosen in LoadPageData: ExtFlagC both opens the edit and lets block 6
    // go back. ExtFlagB is a separate matter and decides whether the row is visible at all.
    m_propertyId.SetReadOnly(m_app.Store().ExtFlagC() ? FALSE : TRUE);
    m_propertyId.SetImeEnabled(FALSE);
    LayoutProperties();
}

// Selects the entry at the stored value, or none when the value lies beyond the list. In a list of
// three, 2 selects the last entry and 3 gives -1, which TakeChoice later reads as "leave the block
// alone".
void CQuorraSystemEx2555::ShowChoice(CExtFComboBox& list, uint32_t value) {
    list.SetCurSel(value < static_cast<uint32_t>(list.GetCount()) ? static_cast<int>(value) : -1);
}

// Remembers what the edit holds after the text is set, not the text passed in. Should the control
// alter the text, the later comparison still sees it as unedited. The control id is the key, so it
// must be unique among the edits shown this way.
void CQuorraSystemEx2555::ShowText(CExtFlatEdit& edit, const QString& text) {
    edit.SetWindowText(text);
    m_shownTexts[static_cast<UINT>(edit.GetDlgCtrlID())] = edit.GetWindowText();
}

// Any value other than 0 shows as checked; TakeCheck applies the same rule in reverse.
void CQuorraSystemEx2555::ShowCheck(CDvrCheckBox& box, uint32_t value) {
    box.SetCheck(value != 0 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
}

// Tells whether an edit still holds the text ShowText put there. An edit that was never shown has
// no entry and gives false, so it counts as edited; ApplyPage must therefore take a text only
// under the condition under which it was shown.
bool CQuorraSystemEx2555::Shown(const ui::CWnd& control, const QString& now) const {
    const auto it = m_shownTexts.find(static_cast<UINT>(control.GetDlgCtrlID()));
    return it != m_shownTexts.end() && it->second == now;
}

// Copies the working blocks into the controls. A block that could not be had is a null pointer,
// and its controls are left as they are. m_bShowing is set for the whole run, so that setting the
// recorder name is not handled as typing by OnNameChanged. The remembered texts are cleared first,
// as they belong to the previous display.
void CQuorraSystemEx2555::ShowFirstItem() {
    const CLibraryContext& ctx = m_app.Context();
    CUlmenApp& app = m_app;
    m_bShowing = true;
    m_shownTexts.clear();
    const uint8_t* dateTime = m_blocks.Working(SETUP_BLOCK_DATE_TIME);
    const uint8_t* network = m_blocks.Working(SETUP_BLOCK_NETWORK);
    const uint8_t* ddns = m_blocks.Working(SETUP_BLOCK_DDNS);
    const uint8_t* properties = m_blocks.Working(SETUP_BLOCK_PROPERTIES);
    const uint8_t* controller = m_blocks.Working(SETUP_BLOCK_CONTROLLER);
    const uint8_t* display = m_blocks.Working(SETUP_BLOCK_SYSTEM_DISPLAY);
    if (dateTime) {
        ShowChoice(m_dateFormat, BlockU32(app, dateTime, kDateFormatAt));
        ShowChoice(m_timeFormat, BlockU32(app, dateTime, kTimeFormatAt));
        const uint32_t zone = BlockU32(app, dateTime, kTimeZoneAt);
        // An index outside the table falls back to 0, "GMT - 12:00". The member is kept because
        // ApplyPage writes back this index, not the text of the edit.
        time_zone_index = zone < kTimeZoneCount ? zone : 0;
        ShowText(m_timeZone, kTimeZones[time_zone_index]);
        ShowCheck(m_dstCheck, BlockU32(app, dateTime, kDstEnableAt));
        // The bytes are signed, and the cast through int8_t keeps a negative one out of range:
        // 0xFF becomes -1, then 4294967295, and ShowChoice selects nothing. A byte of 3 in the
        // month list selects April.
        for (int i = 0; i < 8; ++i)
            ShowChoice(m_dst[i], static_cast<uint32_t>(static_cast<int8_t>(dateTime[kDstBytesAt + i])));
        ShowCheck(m_ntpCheck, BlockU32(app, dateTime, kNtpEnableAt));
        ShowChoice(m_timeServer, BlockU32(app, dateTime, kTimeServerAt));
        ShowChoice(m_syncInterval, BlockU32(app, dateTime, kSyncIntervalAt));
        ShowText(m_privateServer, QString::fromStdU16String(setup_pages::ReadFieldText(
                                      dateTime + kPrivateServerAt, kPrivateServerSize, TextCoding::Ansi)));
    }
    // Both read the check boxes, and the second also the time server selection, so they must
    // follow the block above. They run without a date block too, to bring the controls in line
    // with the check boxes.
    UpdateDstControls();
    UpdateNtpControls();
    if (network) {
        ShowCheck(m_dhcp, BlockU32(app, network, kDhcpAt));
        // The five texts lie one after the other, 16 bytes each: the gateway, i = 2, starts 32
        // bytes after the address.
        for (size_t i = 0; i < kAddressFields; ++i)
            ShowText(m_addresses[i], QString::fromStdU16String(setup_pages::ReadFieldText(
                                         network + kIpAddressAt + i * kAddressSize, kAddressSize, TextCoding::Ansi)));
        ShowText(m_tcpPort, QString::number(BlockU32(app, network, kTcpPortAt)));
        ShowText(m_webPort, QString::number(BlockU32(app, network, kWebPortAt)));
        ShowText(m_audioPort, QString::number(BlockU32(app, network, kAudioPortAt)));
        if (ctx.firmware_version >= 3600) ShowText(m_rtspPort, QString::number(BlockU32(app, network, kRtspPortAt)));
    }
    if (controller) {
        ShowChoice(m_irRemoteId, BlockU32(app, controller, kIrRemoteIdAt));
        ShowChoice(m_controllerId, BlockU32(app, controller, kControllerIdAt));
    }
    if (ddns) {
        ShowCheck(m_ddnsService, BlockU32(app, ddns, kDdnsEnableAt));
        ShowText(m_ddnsHost, QString::fromStdU16String(
                                 setup_pages::ReadFieldText(ddns + kDdnsHostAt, kDdnsHostSize, TextCoding::Ansi)));
    }
    if (properties) {
        ShowText(m_name, QString::fromStdU16String(
                             setup_pages::ReadFieldText(properties + kRecorderNameAt, kRecorderNameSize,
                                                        ctx.utf8_names ? TextCoding::Utf8 : TextCoding::Ansi)));
        // Handed to the limiter here because OnNameChanged ignores changes while m_bShowing is
        // set.
        m_nameLimit.Accept(m_name.GetWindowText().toStdU16String());
        ShowChoice(m_language, BlockU32(app, properties, kLanguageAt));
        ShowCheck(m_buttonBeep, BlockU32(app, properties, kButtonBeepAt));
        // Blank for an all-IP model. Otherwise only 1 is PAL, and any other value shows as NTSC.
        ShowText(m_videoFormat, ctx.all_ip_model                                 ? QString()
                                : BlockU32(app, properties, kVideoFormatAt) == 1 ? QString("PAL")
                                                                                 : QString("NTSC"));
    }
    if (display) {
        // The text is remembered only when the row is visible. ApplyPage repeats this test,
        // because without a remembered text an empty edit would pass for an edit and overwrite the
        // stored ID.
        if (m_app.Store().ExtFlagB())
            ShowText(m_propertyId, QString::fromStdU16String(setup_pages::ReadFieldText(
                                       display + kPropertyIdAt, kPropertyIdSize, TextCoding::Utf8)));
        QString resolution;
        if (ctx.firmware_version >= 3601 && ctx.recorder.newerEx2555) {
            const uint32_t r = BlockU32(app, display, kSystemResolutionAt);
            // 0 to 3 name a resolution, 4 shows an empty text, and from 5 on the first entry is
            // shown. The text is for display; ApplyPage does not take it back.
            resolution = r < std::size(kResolutions) ? kResolutions[r] : r == 4 ? "" : kResolutions[0];
        }
        ShowText(m_resolution, resolution);
    }
    GetDlgItem(LABEL_SW_VERSION)->ShowWindow(ui::SW_HIDE);
    m_swVersion.ShowWindow(ui::SW_HIDE);
    m_swVersion.SetWindowText(QString());
    // From here on, changes to the name come from the user and are held to the limit.
    m_bShowing = false;
}

// Writes the list position into the block if it differs from the stored value. With no selection
// the block keeps its value, so a number that this page has no entry for survives an apply.
void CQuorraSystemEx2555::TakeChoice(const CExtFComboBox& list, uint8_t* block, size_t at) {
    const int sel = list.GetCurSel();
    if (sel >= 0 && static_cast<uint32_t>(sel) != BlockU32(m_app, block, at))
        SetBlockU32(m_app, block, at, static_cast<uint32_t>(sel));
}

// These fields are single bytes, so no byte order is involved. Without a selection the old byte
// stays, including a negative one that ShowFirstItem could not match.
void CQuorraSystemEx2555::TakeDstByte(const CExtFComboBox& list, uint8_t* byte) {
    const int sel = list.GetCurSel();
    if (sel >= 0) *byte = static_cast<uint8_t>(sel);
}

// Compares as on or off, not by number: a stored 5 shows as checked and stays 5 while the box
// remains checked. Only a real change writes 1 or 0.
void CQuorraSystemEx2555::TakeCheck(const CDvrCheckBox& box, uint8_t* block, size_t at) {
    const bool checked = box.GetCheck() == ui::BST_CHECKED;
    if (checked != (BlockU32(m_app, block, at) != 0)) SetBlockU32(m_app, block, at, checked ? 1 : 0);
}

// Writes the field only when the text differs from what ShowText remembered. An untouched field
// thus keeps its exact bytes, even where decoding and encoding the text again would give others.
// Callers pass the width less one as maxBytes, which leaves room for the closing NUL.
void CQuorraSystemEx2555::TakeText(const CExtFlatEdit& edit, uint8_t* field, size_t width, TextCoding coding,
                                   size_t maxBytes) {
    const QString text = edit.GetWindowText();
    if (!Shown(edit, text)) setup_pages::WriteFieldText(field, width, text.toStdU16String(), coding, maxBytes);
}

// Follows the same rule as TakeText. A changed text without leading digits is stored as 0.
void CQuorraSystemEx2555::TakeNumber(const CExtFlatEdit& edit, uint8_t* block, size_t at) {
    const QString text = edit.GetWindowText();
    if (!Shown(edit, text)) SetBlockU32(m_app, block, at, ParseDecimal(text));
}

// Brings the controls' values into the working blocks, field by field, and passes the blocks to
// the store, whose result it returns. Fields not named here keep what was loaded or what a pop-up
// put there on OK, such as the bandwidth values in the network block. A missing block is skipped,
// as in ShowFirstItem.
int CQuorraSystemEx2555::ApplyPage() {
    const CLibraryContext& ctx = m_app.Context();
    CUlmenApp& app = m_app;
    uint8_t* dateTime = m_blocks.Working(SETUP_BLOCK_DATE_TIME);
    uint8_t* network = m_blocks.Working(SETUP_BLOCK_NETWORK);
    uint8_t* properties = m_blocks.Working(SETUP_BLOCK_PROPERTIES);
    uint8_t* controller = m_blocks.Working(SETUP_BLOCK_CONTROLLER);
    uint8_t* display = m_blocks.Working(SETUP_BLOCK_SYSTEM_DISPLAY);
    if (dateTime) {
        TakeChoice(m_dateFormat, dateTime, kDateFormatAt);
        TakeChoice(m_timeFormat, dateTime, kTimeFormatAt);
        // Shown only: the index that was shown goes back (0 for a stored value above 30).
        SetBlockU32(app, dateTime, kTimeZoneAt, time_zone_index);
        TakeCheck(m_dstCheck, dateTime, kDstEnableAt);
        // Taken whether or not daylight saving is checked; disabling the lists does not clear
        // their selections, so the dates remain stored while it is off.
        for (int i = 0; i < 8; ++i) TakeDstByte(m_dst[i], dateTime + kDstBytesAt + i);
        TakeCheck(m_ntpCheck, dateTime, kNtpEnableAt);
        TakeChoice(m_timeServer, dateTime, kTimeServerAt);
        TakeChoice(m_syncInterval, dateTime, kSyncIntervalAt);
        TakeText(m_privateServer, dateTime + kPrivateServerAt, kPrivateServerSize, TextCoding::Ansi,
                 kPrivateServerSize - 1);
    }
    // These edits are read-only and the check box is disabled, so the values normally match what
    // was shown and the block stays as it was.
    if (network) {
        TakeCheck(m_dhcp, network, kDhcpAt);
        for (size_t i = 0; i < kAddressFields; ++i)
            TakeText(m_addresses[i], network + kIpAddressAt + i * kAddressSize, kAddressSize, TextCoding::Ansi,
                     kAddressSize - 1);
        TakeNumber(m_tcpPort, network, kTcpPortAt);
        TakeNumber(m_webPort, network, kWebPortAt);
        TakeNumber(m_audioPort, network, kAudioPortAt);
        if (ctx.firmware_version >= 3600) TakeNumber(m_rtspPort, network, kRtspPortAt);
    }
    if (controller) {
        TakeChoice(m_irRemoteId, controller, kIrRemoteIdAt);
        TakeChoice(m_controllerId, controller, kControllerIdAt);
    }
    if (properties) {
        TakeText(m_name, properties + kRecorderNameAt, kRecorderNameSize,
                 ctx.utf8_names ? TextCoding::Utf8 : TextCoding::Ansi, kRecorderNameSize - 1);
        TakeChoice(m_language, properties, kLanguageAt);
        TakeCheck(m_buttonBeep, properties, kButtonBeepAt);
    }
    if (display && m_app.Store().ExtFlagB())
        TakeText(m_propertyId, display + kPropertyIdAt, kPropertyIdSize, TextCoding::Utf8, kPropertyIdSize - 1);
    // A pop-up still open at this point is dropped with its changes, as its values are copied only
    // when it reports that it closed with OK.
    ClosePopups();
    return m_blocks.Apply(m_app.Store());
}

// Enables the eight start and end lists together. Called on a click and after loading, since
// setting the check box in code is not relied on to do it.
void CQuorraSystemEx2555::UpdateDstControls() {
    const BOOL on = m_dstCheck.GetCheck() == ui::BST_CHECKED ? TRUE : FALSE;
    for (CExtFComboBox& list : m_dst) list.EnableWindow(on);
}

// The private server can be edited only with NTP on and an entry other than 0, public, chosen. A
// time server list without a selection returns -1 and so leaves the edit open.
void CQuorraSystemEx2555::UpdateNtpControls() {
    const bool ntp = m_ntpCheck.GetCheck() == ui::BST_CHECKED;
    m_timeServer.EnableWindow(ntp ? TRUE : FALSE);
    m_syncInterval.EnableWindow(ntp ? TRUE : FALSE);
    m_privateServer.SetReadOnly(ntp && m_timeServer.GetCurSel() != 0 ? FALSE : TRUE);
}

// Need not look at the NTP check box: the list is enabled only while that box is checked, so a
// user's change implies it.
void CQuorraSystemEx2555::OnTimeServerChanged() {
    m_privateServer.SetReadOnly(m_timeServer.GetCurSel() == 0 ? TRUE : FALSE);
}

void CQuorraSystemEx2555::OnNameChanged() {
    if (!m_bShowing) HoldNameToLimit(m_nameLimit, m_name, m_bShowing);
}

// Destroys whichever pop-up is open without taking its values; resetting an empty pointer does
// nothing. Code that wants the values must fetch them before this.
void CQuorraSystemEx2555::ClosePopups() {
    m_popupFrameRate.reset();
    m_popupIpv6.reset();
    m_popupBandwidth.reset();
}

// Opens the pop-up without waiting for it; the result arrives later as WM_FRAMERATE_STREAM_CLOSED.
// Nothing happens while another pop-up is open or when the streaming block is missing.
void CQuorraSystemEx2555::OnStreamingSetup() {
    uint8_t* block = m_blocks.Working(SETUP_BLOCK_STREAMING);
    if (AnyPopupOpen() || !block) return;
    auto dlg =
        std::make_unique<CSetupFrameRateDlgEx255>(m_app, this, FRAMERATE_KIND_STREAM, m_app.Context().model_type);
    dlg->SetStreamBlock(block);
    dlg->SetOwner(GetSafeHwnd());
    // Kept only when the window was created. Otherwise the local pointer destroys the dialog on
    // return, and AnyPopupOpen is not left with a dead entry.
    if (dlg->CreatePopup()) m_popupFrameRate = std::move(dlg);
}

// Acts only on a pop-up that exists and has closed, so a message that arrives after ClosePopups,
// or while a newer pop-up is open, is ignored. The values must be fetched before reset() destroys
// the dialog.
void CQuorraSystemEx2555::OnStreamingClosed(WPARAM ok) {
    if (!m_popupFrameRate || !m_popupFrameRate->HasClosed()) return;
    if (ok) m_popupFrameRate->GetStreamBlock(m_blocks.Working(SETUP_BLOCK_STREAMING));
    m_popupFrameRate.reset();
}

// Follows OnStreamingSetup, but the block is passed as const and nothing is copied back, which is
// why OnIpv6Closed takes no result.
void CQuorraSystemEx2555::OnIpv6Setup() {
    const uint8_t* block = m_blocks.Working(SETUP_BLOCK_IPV6);
    if (AnyPopupOpen() || !block) return;
    auto dlg = std::make_unique<CIPv6ConfDlg>(m_app, this);
    dlg->SetBlock(block);
    dlg->SetNotifyWindow(GetSafeHwnd());
    if (dlg->CreatePopup()) m_popupIpv6 = std::move(dlg);
}

void CQuorraSystemEx2555::OnIpv6Closed() {
    if (m_popupIpv6 && m_popupIpv6->HasClosed()) m_popupIpv6.reset();
}

// Needs two blocks, because the bandwidth settings touch the users as well as the network; without
// either one the pop-up does not open.
void CQuorraSystemEx2555::OnBandwidthSetup() {
    const uint8_t* network = m_blocks.Working(SETUP_BLOCK_NETWORK);
    const uint8_t* users = m_blocks.Working(SETUP_BLOCK_USERS);
    if (AnyPopupOpen() || !network || !users) return;
    auto dlg = std::make_unique<CBWConfDlg>(m_app, this);
    dlg->SetBlock(network, users);
    dlg->SetNotifyWindow(GetSafeHwnd(), m_bPerUserAllowed);
    if (dlg->CreatePopup()) m_popupBandwidth = std::move(dlg);
}

void CQuorraSystemEx2555::OnBandwidthClosed(WPARAM ok) {
    if (!m_popupBandwidth || !m_popupBandwidth->HasClosed()) return;
    // Both working blocks are updated in one step. They reach the store only with the next
    // ApplyPage, and a later LoadPageData before that discards them.
    if (ok) m_popupBandwidth->GetBlock(m_blocks.Working(SETUP_BLOCK_NETWORK), m_blocks.Working(SETUP_BLOCK_USERS));
    m_popupBandwidth.reset();
}

// Only asks and passes the request on: after Yes a message is posted to the window that the
// context names in notify, and the page goes on without waiting for an answer. Any other reply
// ends here.
void CQuorraSystemEx2555::OnRebootServer() {
    const QString text =
        LangText(m_app, u"MESSAGE", u"ID_MSG_REBOOT_SERVER_NVR", u"Would you like to reboot DVR/NVR server remotely?");
    const QString caption = LangText(m_app, kSystem, u"ID_SYSTEM_REBOOT_SERVER_NVR", u"Reboot DVR/NVR server");
    if (ui::MessageBox(this, text, caption, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        win::PostMessage(m_app.Context().notify, WM_SETUP_REBOOT_RECORDER, 0, 0);
}

// Sends clicks, list changes and the pop-ups' closing messages to their handlers. What is not
// handled here, including clicks with other ids, goes on to the base class.
LRESULT CQuorraSystemEx2555::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        // Clicks are sorted out by code first, so the branches below are reached only by other
        // notifications, where id and code must both match.
        if (code == ui::BN_CLICKED) {
            switch (id) {
            case IDC_DST: UpdateDstControls(); return 0;
            case IDC_NTP: UpdateNtpControls(); return 0;
            case IDC_STREAMING_SETUP: OnStreamingSetup(); return 0;
            case IDC_IPV6_SETUP: OnIpv6Setup(); return 0;
            case IDC_BANDWIDTH_SETUP: OnBandwidthSetup(); return 0;
            case IDC_REBOOT: OnRebootServer(); return 0;
            default: break;
            }
        } else if (id == IDC_TIME_SERVER && code == ui::CBN_SELCHANGE) {
            OnTimeServerChanged();
            return 0;
        } else if (id == IDC_NAME && code == ui::EN_CHANGE) {
            OnNameChanged();
            return 0;
        }
        break;
    }
    // For the streaming and bandwidth pop-ups wParam is nonzero when the values are to be taken;
    // the handlers read it as the OK flag.
    case WM_FRAMERATE_STREAM_CLOSED: OnStreamingClosed(wParam); return 0;
    case WM_IPV6CONF_CLOSED: OnIpv6Closed(); return 0;
    case WM_BWCONF_CLOSED: OnBandwidthClosed(wParam); return 0;
    default: break;
    }
    return CUlmenPage::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
