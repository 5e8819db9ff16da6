/*
 * Keeps six setup blocks as working copies and moves one channel's values, plus the recorder-wide
 * ones, between them and the page's controls. LoadPageData fills the copies, InitPageControls then
 * fills the lists from them, and LoadChannel selects entries for m_nChannel. SaveChannel is the
 * way back, and it runs before m_nChannel changes as well as at the start of ApplyPage, which
 * hands the copies to the store. Most lists store the entry number itself, so the order of their
 * texts is part of the stored format. Model and firmware gates guard a field on loading and on
 * saving alike, so a changed gate has to be considered in both directions.
 */
#include "libs/ulmen/quorra_display_ex2555.h"

#include "libs/ulmen/block_view.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_entry/setup_messages.h"
#include "common/setup_pages/fixed_controls.h"
#include "common/setup_pages/setup_fonts.h"
#include "platform/win/byte_order.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace ulmen {

using namespace win;

namespace {

constexpr const char16_t* kDisplay = u"SETUP_DISPLAY";
constexpr const char16_t* kCamera = u"SETUP_CAMERA";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";
constexpr const char16_t* kSmartSearch = u"SMART_SEARCH";

// The stored dwell value is the index into this table, not the seconds: code 3 shows as 20.
// Reordering entries or inserting one in the middle would change the meaning of settings already
// stored.
constexpr int kDwellSeconds[CQuorraDisplayEx2555::kDwellCodes] = {2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90};
// Stored by index as well, so 3 means 9600.
constexpr const char* kBaudRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// Unlike the dwell times, the size itself is stored. The last entry doubles as the choice for a
// size that is not listed, and SaveChannel checks the entry number against a literal 6, so the
// length here and that bound belong together.
constexpr int kFontSizes[] = {12, 14, 16, 18, 20, 24};
constexpr int kMaxSensitivity = 10;
// The control ID list runs from 0 to this value, which makes 256 entries whose number equals the
// ID.
constexpr int kMaxControlId = 255;

// The page's places (720 x 663): a left column of four groups and a right
// column with the motion group over the sequence group.
constexpr int kRowHeight = 22;
// A drop-down list takes its height including the opened part, so list rectangles are far taller
// than the row seen when closed.
constexpr int kDropHeight = 220;
constexpr int kLeftLabel = 30;
constexpr int kLeftList = 140;
constexpr int kLeftListRight = 318;
constexpr int kRightLabel = 354;
constexpr int kRightList = 480;
constexpr int kRightListRight = 690;
constexpr int kPictureLeft = 348;
constexpr int kPictureTop = 48;
constexpr int kVideoFirstLine = 294;
constexpr int kVideoLabelWidth = 100;
constexpr int kVideoEditGap = 28;
constexpr int kVideoEditWidth = 60;

// The text starts 3 pixels below the top of its row to stand level with the list beside it, while
// the bottom stays that of the row: LabelAt(18, 24, 90) gives 18, 27, 90, 46.
constexpr RECT LabelAt(int left, int top, int right) { return RECT{left, top + 3, right, top + kRowHeight}; }
constexpr RECT ListAt(int left, int top, int right) { return RECT{left, top, right, top + kDropHeight}; }
constexpr RECT LeftList(int top) { return ListAt(kLeftList, top, kLeftListRight); }
constexpr RECT RightList(int top) { return ListAt(kRightList, top, kRightListRight); }
// Ends 4 pixels before the list column, so a label on the left side spans 30 to 136.
constexpr RECT LeftLabel(int top) { return LabelAt(kLeftLabel, top, kLeftList - 4); }
constexpr RECT RightLabel(int top) { return LabelAt(kRightLabel, top, kRightList - 4); }

using D = CQuorraDisplayEx2555;

using setup_pages::kGroup;
using setup_pages::kLabel;
// The four video labels share one starting place because LayOutVideoAdjust moves them to their
// lines once it is known whether saturation is shown.
constexpr setup_pages::FixedControl kFixed[] = {
    {kGroup, D::IDC_DISPLAY_BOX, RECT{6, 2, 714, 656}},
    {kLabel, D::IDC_CHANNEL_LABEL, LabelAt(18, 24, 90)},
    {kGroup, D::IDC_COMPOSITION_BOX, RECT{18, 54, 330, 114}},
    {kLabel, D::IDC_COMPOSITION_NAME_LABEL, LeftLabel(78)},
    {kGroup, D::IDC_PTZ_BOX, RECT{18, 122, 330, 262}},
    {kLabel, D::IDC_PORT_LABEL, LeftLabel(146)},
    {kLabel, D::IDC_CONTROL_ID_LABEL, LeftLabel(174)},
    {kLabel, D::IDC_PROTOCOL_LABEL, LeftLabel(202)},
    {kLabel, D::IDC_BAUD_LABEL, LeftLabel(230)},
    {kGroup, D::IDC_VIDEO_BOX, RECT{18, 270, 330, 422}},
    {kLabel, D::IDC_BRIGHTNESS_LABEL, LeftLabel(kVideoFirstLine)},
    {kLabel, D::IDC_CONTRAST_LABEL, LeftLabel(kVideoFirstLine)},
    {kLabel, D::IDC_COLOR_LABEL, LeftLabel(kVideoFirstLine)},
    {kLabel, D::IDC_SATURATION_LABEL, LeftLabel(kVideoFirstLine)},
    {kGroup, D::IDC_OSD_BOX, RECT{18, 430, 330, 644}},
    {kLabel, D::IDC_FONT_SIZE_LABEL, LeftLabel(566)},
    {kLabel, D::IDC_POSITION_LABEL, LeftLabel(596)},
    {kGroup, D::IDC_MOTION_BOX, RECT{342, 24, 702, 474}},
    {kLabel, D::IDC_SENSITIVITY_LABEL, RightLabel(382)},
    {kLabel, D::IDC_RELAY_LABEL, RightLabel(412)},
    {kLabel, D::IDC_PRESET_LABEL, RightLabel(442)},
    {kGroup, D::IDC_SEQUENCE_BOX, RECT{342, 482, 702, 574}},
    {kLabel, D::IDC_MAIN_DWELL_LABEL, RightLabel(506)},
    {kLabel, D::IDC_SPOT_DWELL_LABEL, RightLabel(536)},
};

// Ties a control to the section and key under which its text is looked up, with the English text
// to pass along as the default.
struct Caption {
    UINT id;
    const char16_t* section;
    const char16_t* key;
    const char16_t* defaultText;
};
// The check boxes and buttons are created with empty text and get their captions from this table,
// so a new one needs an entry here.
constexpr Caption kCaptions[] = {
    {D::IDC_DISPLAY_BOX, kDisplay, u"ID_SETUP_DISPLAY", u"Display"},
    {D::IDC_CHANNEL_LABEL, kDisplay, u"ID_DISPLAY_CHANNEL", u"Channel"},
    {D::IDC_VIDEO_BOX, kDisplay, u"ID_DISPLAY_VIDEO_ADJ", u"Video Adjustment"},
    {D::IDC_BRIGHTNESS_LABEL, kDisplay, u"ID_DISPLAY_VIDEO_BRIGHTNESS", u"Brightness"},
    {D::IDC_CONTRAST_LABEL, kDisplay, u"ID_DISPLAY_VIDEO_CONTRAST", u"Contrast"},
    {D::IDC_COLOR_LABEL, kDisplay, u"ID_DISPLAY_VIDEO_COLOR", u"Color"},
    {D::IDC_SATURATION_LABEL, kDisplay, u"ID_DISPLAY_VIDEO_SATURATION", u"Saturation"},
    {D::IDC_MOTION_BOX, kSmartSearch, u"ID_SMART_MOTION_SETTING", u"Motion"},
    {D::IDC_SENSITIVITY_LABEL, kSmartSearch, u"ID_SMART_MOTION_SENSITIVITY", u"Sensitivity"},
    {D::IDC_RELAY_LABEL, kContents, u"ID_CONTENTS_ALARMOUT", u"Relay Output"},
    {D::IDC_PRESET_LABEL, u"SETUP_EVENT", u"ID_EVENT_PRESET", u"Preset"},
    {D::IDC_SHOW_GRID, kCamera, u"ID_CAMERA_MOTION_SHOWGRID", u"Show Grid"},
    {D::IDC_SELECT_ALL, kCamera, u"ID_CAMERA_MOTION_SELECTALL", u"Select All"},
    {D::IDC_CLEAR_ALL, kCamera, u"ID_CAMERA_MOTION_CLEARALL", u"Clear All"},
    {D::IDC_COMPOSITION_BOX, kDisplay, u"ID_DISPLAY_COMPOSITION", u"Composition"},
    {D::IDC_COMPOSITION_NAME_LABEL, kDisplay, u"ID_DISPLAY_COMPOSITION_NAME", u"Name"},
    {D::IDC_PTZ_BOX, kCamera, u"ID_CAEMRA_PTZ", u"PTZ"},
    {D::IDC_PORT_LABEL, kCamera, u"ID_CAMERA_PTZ_PORT", u"Port"},
    {D::IDC_CONTROL_ID_LABEL, kCamera, u"ID_CAMERA_PTZ_CONTROLID", u"Control ID"},
    {D::IDC_PROTOCOL_LABEL, kCamera, u"ID_CAMERA_PTZ_PROTOCOL", u"Protocol"},
    {D::IDC_BAUD_LABEL, kCamera, u"ID_CAMERA_PTZ_BAUDRATE", u"Baud Rate"},
    {D::IDC_SEQUENCE_BOX, kDisplay, u"ID_DISPLAY_SEQUENCE", u"Sequence"},
    {D::IDC_MAIN_DWELL_LABEL, kDisplay, u"ID_DISPLAY_SEQUENCE_MAIN_DWELL", u"Main Dwell Time"},
    {D::IDC_SPOT_DWELL_LABEL, kDisplay, u"ID_DISPLAY_SEQUENCE_SPOT_DWELL", u"Spot Dwell Time"},
    {D::IDC_OSD_BOX, kDisplay, u"ID_DISPLAY_OSD", u"OSD"},
    {D::IDC_OSD_NAME, kDisplay, u"ID_DISPLAY_OSD_CHNAME", u"Channel Name"},
    {D::IDC_OSD_SPOT_NAME, kDisplay, u"ID_DISPLAY_OSD_CHNAME_SPOT", u"Channel Name (Spot)"},
    {D::IDC_OSD_STATUS, kDisplay, u"ID_DISPLAY_OSD_CHSTATUS", u"Channel Status"},
    {D::IDC_OSD_FPS, kDisplay, u"ID_DISPLAY_OSD_CHFPS", u"Channel FPS"},
};
// Shown from firmware 3597 on.
constexpr Caption kOsdLayoutCaptions[] = {
    {D::IDC_FONT_SIZE_LABEL, kDisplay, u"ID_DISPLAY_OSD_FONTSIZE", u"Font Size"},
    {D::IDC_POSITION_LABEL, kDisplay, u"ID_DISPLAY_OSD_POSITION", u"Position"},
};

int CheckOf(bool on) { return on ? ui::BST_CHECKED : ui::BST_UNCHECKED; }
bool Checked(const ui::CButton& box) { return box.GetCheck() == ui::BST_CHECKED; }
int ShowOf(bool shown) { return shown ? ui::SW_SHOW : ui::SW_HIDE; }

// Emptying the list also drops its selection, so a caller that wants an entry chosen has to select
// it after filling.
void FillList(CExtFComboBox& list, const QStringList& texts) {
    list.ResetContent();
    for (const QString& text : texts) list.AddString(text);
}

// "None" (or another first text), then "01" up to `count`.
QStringList NumberedAfter(const QString& first, int count) {
    // The first text takes entry 0, which makes each later entry's index equal to its number: a
    // count of 3 gives the first text, "01", "02", "03". A count of 0 leaves just the first text.
    QStringList texts{first};
    for (int i = 1; i <= count; ++i) texts << QString::asprintf("%02d", i);
    return texts;
}

// The entry of a stored value that numbers the entries; none past the list.
void SelectStored(CExtFComboBox& list, uint32_t value) {
    // The comparison is unsigned, so the 0xFFFFFFFF that StoredChoice writes for an empty choice
    // is past every list and loads as no choice again. With 11 entries, 10 selects the last one
    // and 11 selects nothing.
    list.SetCurSel(value < static_cast<uint32_t>(list.GetCount()) ? static_cast<int>(value) : -1);
}

// The chosen entry's number; a list without a choice stores 0xFFFFFFFF.
uint32_t StoredChoice(const CExtFComboBox& list) { return static_cast<uint32_t>(list.GetCurSel()); }

// The decimal number the text starts with (an optional sign, then digits),
// held within 32 bits; 0 for a text that does not start with one.
int32_t LeadingNumber(const QString& text) {
    // Reading stops at the first character that is not a digit, without skipping leading blanks:
    // "-12ab" gives -12, "+7" gives 7 and "abc" gives 0.
    int i = 0;
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative || (i < text.size() && text[i] == u'+')) ++i;
    int64_t value = 0;
    // Capping at 2^32 on each step keeps a long row of digits from overflowing the 64-bit value,
    // yet stays outside the 32-bit range so that the clamp below still saturates: "99999999999"
    // ends as 2147483647, and with a minus sign as -2147483648.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i].unicode() - u'0'), int64_t{1} << 32);
    if (negative) value = -value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The stored pair is ignored on model types 3 and 4. Elsewhere, passing 0 and 0 asks for the
// fallback grid, which OnInitDialog uses before any channel is loaded.
setup_pages::MotionLayout DisplayMotionLayout(const CLibraryContext& context, uint32_t storedColumns,
                                              uint32_t storedRows) {
    // The flag is the inverse of the context's: block data that is not in host order is treated as
    // big-endian.
    const bool bigEndian = !context.host_byte_order;
    // 29 x 12 makes the 348 pixels of width and 24 x 12 the 288 of height. The row length of 30
    // differs from the 29 columns shown because the first stored cell of each row is skipped.
    if (context.model_3_or_4) return {29, 24, 12, 12, 348, 288, 30, 1, 2, bigEndian, false};
    constexpr uint32_t kWidth = 330, kHeight = 270;
    uint32_t columns = storedColumns, rows = storedRows;
    // The lower bounds keep the divisions below from dividing by zero, and the upper bounds keep a
    // cell at least one pixel wide and high. The product needs its own test: 40 x 20 passes both
    // ranges but its 800 cells do not fit the stored area.
    const bool usable = columns >= 1 && columns <= kWidth && rows >= 1 && rows <= kHeight &&
                        uint64_t{columns} * rows <= setup_pages::kMotionAreaBytes / 2;
    // Both numbers are replaced together, so a good column count is not kept beside a bad row
    // count. The fallback cells measure 15 x 15 pixels with 18 rows and 15 x 18 with 15 rows.
    if (!usable) {
        columns = 22;
        rows = context.video_word != 0 ? 18 : 15;
    }
    const int c = static_cast<int>(columns), r = static_cast<int>(rows);
    // The cell size is rounded down, so a grid that does not divide the picture evenly leaves a
    // strip at the edge: 40 columns give cells of 8 pixels, covering 320 of 330. Here the stored
    // row length equals the columns shown and no cell is skipped.
    return {c,         r,    static_cast<int>(kWidth) / c, static_cast<int>(kHeight) / r, kWidth, kHeight, c, 0, 2,
            bigEndian, false};
}

QImage MakeDisplayMarkerBitmap() {
    return setup_pages::MakeStripedMarker(100, 100, 5, {qRgb(1, 1, 1), qRgb(0, 255, 0)});
}

CQuorraDisplayEx2555::CQuorraDisplayEx2555(CUlmenApp& app) : CUlmenPage(IDD_PAGE_DISPLAY, app) {
    // Each block that the load and save methods open through m_blocks is registered here; its
    // contents arrive later, in LoadPageData.
    for (uint32_t id : {kBlockChannels, kBlockPtz, kBlockMotion, kBlockVideoAdjust, kBlockSequence, kBlockOsd})
        m_blocks.Add(id);
}

// Destroying the window here happens while the member controls and this class's overrides still
// exist. By the time the base destructor runs, both are gone.
CQuorraDisplayEx2555::~CQuorraDisplayEx2555() { DestroyWindow(); }

// ---- gates ----

bool CQuorraDisplayEx2555::CompositionFlag() const { return m_app.Context().model_3_or_4; }

// Widens the channel list from the local channels to all of them, and on all-IP recorders it keeps
// the relay list in use. Both the firmware and the recorder condition have to hold.
bool CQuorraDisplayEx2555::AllChannelsFlag() const {
    const CLibraryContext& ctx = m_app.Context();
    return ctx.firmware_version >= 3611 && ctx.recorder.newerEx2555;
}

// Decides whether the box can be used and whether its field is loaded and saved. Where it is
// false, SaveChannel leaves the stored field as it was.
bool CQuorraDisplayEx2555::FpsFlag() const {
    const CLibraryContext& ctx = m_app.Context();
    return ctx.firmware_version >= 3604 && ctx.recorder.newerEx2555;
}

bool CQuorraDisplayEx2555::SpotNameFlag() const {
    const CLibraryContext& ctx = m_app.Context();
    return ctx.firmware_version >= 3605 && ctx.recorder.newerEx2555 && !ctx.all_ip_model;
}

bool CQuorraDisplayEx2555::OsdLayoutShown() const { return m_app.Context().firmware_version >= 3597; }

// Decides more than the saturation line: with the flag set, the colour value is also read from
// another offset.
bool CQuorraDisplayEx2555::ExtendedVideo() const { return m_app.Store().ExtFlagB(); }

// The cap keeps list entries within the channel range that IpFed and ChannelName accept, whatever
// counts the context reports.
uint32_t CQuorraDisplayEx2555::ChannelListCount() const {
    const CLibraryContext& ctx = m_app.Context();
    return std::min<uint32_t>(AllChannelsFlag() ? ctx.channel_count : ctx.local_channel_count, kChannelCountMax);
}

// The enabled-channel array counts only on hybrid recorders with new enough firmware. The range
// test stands before the array access, so -1 or a channel past the maximum gives false.
bool CQuorraDisplayEx2555::IpFed(int channel) const {
    const CLibraryContext& ctx = m_app.Context();
    if (!ctx.recorder.hybridInputs || ctx.firmware_version < 3601) return false;
    return channel >= 0 && channel < static_cast<int>(kChannelCountMax) &&
           m_app.ip_enabled_channels[static_cast<size_t>(channel)] != 0;
}

// Entry 0 is the off text and -1 means no choice, so neither lets cells be marked. An emptied list
// on an all-IP recorder falls under the second case.
bool CQuorraDisplayEx2555::MotionMarking() const { return m_sensitivity.GetCurSel() > 0; }

// ---- set-up ----

ui::BOOL CQuorraDisplayEx2555::OnInitDialog() {
    // The font has to exist before CreateControls, which passes it to the fixed labels and group
    // boxes.
    setup_pages::CreateSetupFont(m_captionFont);
    CreateControls();
    // The picture area at its corner, sized for the model; the stored grid
    // follows with the first channel.
    m_area.Create(this, kPictureLeft, kPictureTop, IDC_PICTURE, DisplayMotionLayout(m_app.Context(), 0, 0),
                  MakeDisplayMarkerBitmap());
    // The gates read the controls at the moment they are called, so a new sensitivity takes effect
    // without setting the gate again. They capture this object, which lives as long as m_area
    // because m_area is its member.
    m_area.SetMarkingGate([this] { return !m_app.Context().all_ip_model && MotionMarking(); });
    // This looks at whether the grid box is enabled, not whether it is checked; the check goes
    // through SetShowGrid. Disabling the box for an IP-fed channel in LoadMotion therefore closes
    // the overlay gate too.
    m_area.SetOverlayGate([this] { return !m_app.Context().all_ip_model && m_showGrid.IsWindowEnabled(); });
    m_area.SetFrameUnderMarks(true);
    m_showGrid.SetCheck(ui::BST_CHECKED);
    return CUlmenPage::OnInitDialog();
}

// Creates the windows at fixed client positions with empty lists. Their entries come from
// InitPageControls and their selections from LoadChannel, so nothing here depends on loaded data.
void CQuorraDisplayEx2555::CreateControls() {
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    const DWORD list = child | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL;
    setup_pages::CreateFixedControls(this, kFixed, m_captionFont, m_fixed);
    m_channel.Create(list, ListAt(96, 24, 200), this, IDC_CHANNEL);
    m_compositionName.Create(list, LeftList(78), this, IDC_COMPOSITION_NAME);
    m_port.Create(list, LeftList(146), this, IDC_PORT);
    m_controlId.Create(list, LeftList(174), this, IDC_CONTROL_ID);
    m_protocol.Create(list, LeftList(202), this, IDC_PROTOCOL);
    // Shares the rectangle of the protocol list on purpose: ApplyPortRule shows one of the two and
    // hides the other.
    m_coaxialProtocol.Create(list, LeftList(202), this, IDC_COAXIAL_PROTOCOL);
    m_baud.Create(list, LeftList(230), this, IDC_BAUD);
    // The order has to match m_video, where colour is element 2 and saturation element 3, although
    // saturation is placed above colour on the page.
    const UINT videoIds[] = {IDC_BRIGHTNESS, IDC_CONTRAST, IDC_COLOR, IDC_SATURATION};
    for (size_t i = 0; i < m_video.size(); ++i) {
        // The edits start at the corner with just their size set; LayOutVideoAdjust gives them
        // their places.
        m_video[i].Create(child | ui::ES_AUTOHSCROLL, RECT{0, 0, kVideoEditWidth, kRowHeight}, this, videoIds[i]);
        m_video[i].SetReadOnly(TRUE);
    }
    m_osdName.Create(QString(), child, RECT{kLeftLabel, 454, kLeftListRight, 474}, this, IDC_OSD_NAME);
    m_osdStatus.Create(QString(), child, RECT{kLeftLabel, 480, kLeftListRight, 500}, this, IDC_OSD_STATUS);
    m_osdFps.Create(QString(), child, RECT{kLeftLabel, 506, kLeftListRight, 526}, this, IDC_OSD_FPS);
    m_osdSpotName.Create(QString(), child, RECT{kLeftLabel, 532, kLeftListRight, 552}, this, IDC_OSD_SPOT_NAME);
    m_fontSize.Create(list, LeftList(566), this, IDC_FONT_SIZE);
    m_position.Create(list, LeftList(596), this, IDC_POSITION);

    m_showGrid.Create(QString(), child, RECT{kRightLabel, 348, 474, 368}, this, IDC_SHOW_GRID);
    m_selectAll.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{480, 346, 584, 370}, this, IDC_SELECT_ALL);
    m_clearAll.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{590, 346, 694, 370}, this, IDC_CLEAR_ALL);
    m_sensitivity.Create(list, RightList(382), this, IDC_SENSITIVITY);
    m_relay.Create(list, RightList(412), this, IDC_RELAY);
    m_preset.Create(child | ui::ES_AUTOHSCROLL, RECT{kRightList, 442, kRightListRight, 442 + kRowHeight}, this,
                    IDC_PRESET);
    m_mainDwell.Create(list, RightList(506), this, IDC_MAIN_DWELL);
    m_spotDwell.Create(list, RightList(536), this, IDC_SPOT_DWELL);

    // The preset only passes through the page.
    m_preset.ShowWindow(ui::SW_HIDE);
    GetDlgItem(IDC_PRESET_LABEL)->ShowWindow(ui::SW_HIDE);
}

void CQuorraDisplayEx2555::SetTexts() {
    for (const Caption& c : kCaptions)
        SetDlgItemText(static_cast<int>(c.id), LangText(m_app, c.section, c.key, c.defaultText));
    // On older firmware InitPageControls hides these two labels, so they get no text.
    if (OsdLayoutShown())
        for (const Caption& c : kOsdLayoutCaptions)
            SetDlgItemText(static_cast<int>(c.id), LangText(m_app, c.section, c.key, c.defaultText));
}

void CQuorraDisplayEx2555::LayOutVideoAdjust() {
    // Brightness keeps its line; each edit stands 28 pixels right of its
    // label, each next line below the edit before.
    const bool extended = ExtendedVideo();
    // The extra line has to fit the same group box, so the gap halves. Line tops are 294, 325, 356
    // and 387 with saturation, and 294, 334 and 374 without it.
    const int gap = extended ? 9 : 18;
    struct Line {
        UINT label;
        CExtFlatEdit* edit;
    };
    // The order of this list is the order on the page. Saturation goes in before colour, so colour
    // moves down one line when the extended set is shown.
    std::vector<Line> lines{{IDC_BRIGHTNESS_LABEL, &m_video[0]}, {IDC_CONTRAST_LABEL, &m_video[1]}};
    if (extended) lines.push_back({IDC_SATURATION_LABEL, &m_video[3]});
    lines.push_back({IDC_COLOR_LABEL, &m_video[2]});
    int top = kVideoFirstLine;
    for (const Line& line : lines) {
        ui::CWnd* label = GetDlgItem(static_cast<int>(line.label));
        label->MoveWindow(kLeftLabel, top + 3, kVideoLabelWidth, kRowHeight - 3);
        const int editLeft = kLeftLabel + kVideoLabelWidth + kVideoEditGap;
        line.edit->MoveWindow(editLeft, top, kVideoEditWidth, kRowHeight);
        top += kRowHeight + gap;
    }
    // Without the extended set, saturation is not in the list above and keeps whatever place it
    // had, so both its label and its edit have to be hidden.
    GetDlgItem(IDC_SATURATION_LABEL)->ShowWindow(ShowOf(extended));
    m_video[3].ShowWindow(ShowOf(extended));
}

// Has to run before InitPageControls, which takes channel names from the loaded blocks and builds
// the protocol list from m_ptzFile.
void CQuorraDisplayEx2555::LoadPageData() {
    m_blocks.Load(m_app.Store());
    // Starts as zeros, so bytes that the store does not fill still have a defined value when the
    // image is handed on.
    std::array<uint8_t, setup_pages::kPtzProtocolFileSize> ptz{};
    m_app.Store().CopyPtzProtocol(ptz.data());
    m_ptzFile.SetImage(ptz.data(), ptz.size());
    m_nChannel = 0;
    m_area.Preview().OnCameraRequested();
}

std::u16string CQuorraDisplayEx2555::ChannelName(uint32_t channel) const {
    // A channel past the maximum gets an empty name instead of a read beyond the name table.
    if (channel >= kChannelCountMax) return {};
    const CBlockView names(m_blocks.Working(kBlockChannels), m_blocks.Size(kBlockChannels),
                           m_app.Context().host_byte_order);
    return names.Text(kBlock1ChannelNameAt + kChannelNameSize * channel, kChannelNameSize,
                      m_app.Context().utf8_names ? TextCoding::Utf8 : TextCoding::Ansi);
}

// Entries follow the order of the given channels, so entry i stands for channels[i]. The
// composition list relies on this when it turns an entry number back into a source.
void CQuorraDisplayEx2555::FillChannelNames(CExtFComboBox& list, const std::vector<uint32_t>& channels) {
    list.ResetContent();
    for (uint32_t channel : channels) list.AddString(QString::fromStdU16String(ChannelName(channel)));
}

// Fills and enables the lists according to the model but selects no channel values; LoadChannel
// has to follow before the controls mean anything. It also goes back to channel 0.
void CQuorraDisplayEx2555::InitPageControls() {
    const CLibraryContext& ctx = m_app.Context();
    const bool allIp = ctx.all_ip_model;
    m_nChannel = 0;

    QStringList channels;
    // The texts count from 1 while m_nChannel counts from 0, so entry 0 reads as channel 1 and the
    // entry number can be used directly as the channel.
    for (uint32_t c = 1; c <= ChannelListCount(); ++c) channels << QString::asprintf("%s %02u", "", c);
    FillList(m_channel, channels);

    // Dropping the old choices makes SaveComposition do nothing until LoadComposition builds new
    // ones. Until then the list names all channels, and its entry numbers do not correspond to any
    // set of choices.
    m_composition.reset();
    m_compositionName.ResetContent();
    if (CompositionFlag()) {
        std::vector<uint32_t> all;
        for (uint32_t c = 0; c < ctx.channel_count; ++c) all.push_back(c);
        FillChannelNames(m_compositionName, all);
    }
    m_compositionName.EnableWindow(CompositionFlag());

    m_osdFps.EnableWindow(FpsFlag());
    m_osdSpotName.EnableWindow(SpotNameFlag());

    const QString none = LangText(m_app, kContents, u"ID_CONTENTS_NONE", u"None");
    if (!allIp) {
        // The entry number is the stored port value, so the order is fixed. The coaxial entry
        // comes fourth, at index 3, which is what kCoaxialPort tests for.
        QStringList ports{none, "DATA 1", "DATA 2"};
        if (ctx.recorder.hybridInputs) ports << "COAXIAL COMMUNICATION";
        FillList(m_port, ports);
        QStringList ids;
        for (int i = 0; i <= kMaxControlId; ++i) ids << QString::asprintf("%02d", i);
        FillList(m_controlId, ids);
        QStringList bauds;
        for (const char* baud : kBaudRates) bauds << baud;
        FillList(m_baud, bauds);
        FillList(m_sensitivity,
                 NumberedAfter(LangText(m_app, kContents, u"ID_CONTENTS_OFF", u"None"), kMaxSensitivity));
    } else {
        for (CExtFComboBox* l : {&m_port, &m_controlId, &m_baud, &m_sensitivity}) l->ResetContent();
    }
    for (CExtFComboBox* l : {&m_port, &m_controlId, &m_baud, &m_sensitivity}) l->EnableWindow(!allIp);
    // The relay list outlives the other motion settings: on an all-IP recorder it stays when all
    // channels are listed.
    const bool relay = !allIp || AllChannelsFlag();
    if (relay) FillList(m_relay, NumberedAfter(none, static_cast<int>(ctx.relay_count)));
    else m_relay.ResetContent();
    m_relay.EnableWindow(relay);

    m_showGrid.EnableWindow(!allIp);
    m_showGrid.SetCheck(CheckOf(!allIp));
    m_area.SetShowGrid(!allIp);
    m_selectAll.EnableWindow(!allIp);
    m_clearAll.EnableWindow(!allIp);

    const QString sec = LangText(m_app, kContents, u"ID_CONTENTS_SEC", u"SEC");
    m_mainDwell.ResetContent();
    m_spotDwell.ResetContent();
    // On all-IP recorders the main list starts at code 1, so entry 0 reads 5 seconds and entry
    // numbers no longer equal codes. Each main entry therefore carries its code as item data. The
    // spot list is filled only where no code is skipped, so its entry number is the code.
    for (int code = 0; code < kDwellCodes; ++code) {
        const QString text = QString("%1 %2").arg(kDwellSeconds[code]).arg(sec);
        if (!allIp) m_spotDwell.AddString(text);
        if (allIp && code == 0) continue;  // 2 seconds is not offered there
        m_mainDwell.SetItemData(m_mainDwell.AddString(text), static_cast<DWORD_PTR>(code));
    }
    m_spotDwell.EnableWindow(!allIp);

    const bool osdLayout = OsdLayoutShown();
    for (int id : {IDC_FONT_SIZE_LABEL, IDC_FONT_SIZE, IDC_POSITION_LABEL, IDC_POSITION})
        GetDlgItem(id)->ShowWindow(ShowOf(osdLayout));
    if (osdLayout) {
        QStringList sizes;
        for (int size : kFontSizes) sizes << QString::number(size);
        FillList(m_fontSize, sizes);
        FillList(m_position, {LangText(m_app, kDisplay, u"ID_DISPLAY_OSD_TOP", u"top"),
                              LangText(m_app, kDisplay, u"ID_DISPLAY_OSD_BOTTOM", u"bottom")});
    }

    // A fresh list clears the left-out record along with the names, so nothing from an earlier
    // fill reaches SavePtz.
    m_protocols = setup_pages::CProtocolList{};
    m_protocol.ResetContent();
    if (!allIp) {
        m_protocols = setup_pages::FillProtocolList(m_ptzFile, ctx.host_byte_order, ctx.model_type);
        for (const std::u16string& name : m_protocols.names) m_protocol.AddString(QString::fromStdU16String(name));
    }
    m_protocol.EnableWindow(!allIp);
    FillList(m_coaxialProtocol,
             {QString::fromLatin1(setup_pages::kCoaxialProtocolName.data(),
                                  static_cast<qsizetype>(setup_pages::kCoaxialProtocolName.size()))});
    m_coaxialProtocol.SetCurSel(0);
    m_coaxialProtocol.EnableWindow(FALSE);
    // GetWindowRect answers in screen coordinates, while a child window is moved in those of its
    // parent, hence the conversion. Only the position is taken from the protocol list; the coaxial
    // list keeps its own size.
    RECT rc;
    m_protocol.GetWindowRect(&rc);
    ScreenToClient(&rc);
    RECT own;
    m_coaxialProtocol.GetWindowRect(&own);
    m_coaxialProtocol.MoveWindow(rc.left, rc.top, ui::RectWidth(own), ui::RectHeight(own));
    m_coaxialProtocol.ShowWindow(ui::SW_HIDE);

    SetTexts();
    LayOutVideoAdjust();
}

// ---- one channel ----

void CQuorraDisplayEx2555::LoadComposition(int channel) {
    // Rebuilt for each channel, because the choices depend on the channel itself and on the
    // sources currently stored for the local channels.
    const CLibraryContext& ctx = m_app.Context();
    const CBlockView sequence(m_blocks.Working(kBlockSequence), m_blocks.Size(kBlockSequence), ctx.host_byte_order);
    std::vector<uint32_t> sources;
    for (uint32_t k = 0; k < std::min<uint32_t>(ctx.local_channel_count, kChannelCountMax); ++k)
        sources.push_back(sequence.U32(kCompositionAt + 4 * k));
    m_composition = std::make_unique<CCompositionChoices>(static_cast<uint32_t>(channel), ctx.local_channel_count,
                                                          ctx.channel_count, sources);
    // The names have to go in before the selection below, since filling a list clears its choice.
    FillChannelNames(m_compositionName, m_composition->Channels());
    m_compositionName.EnableWindow(TRUE);
    m_compositionName.SetCurSel(
        m_composition->EntryOf(sequence.U32(kCompositionAt + 4 * static_cast<size_t>(channel))));
}

void CQuorraDisplayEx2555::SaveComposition(int channel) {
    // Without choices an entry number cannot be turned into a source, so the stored one stays
    // untouched.
    if (!m_composition) return;
    CBlockView sequence(m_blocks.Working(kBlockSequence), m_blocks.Size(kBlockSequence),
                        m_app.Context().host_byte_order);
    sequence.SetU32(kCompositionAt + 4 * static_cast<size_t>(channel),
                    m_composition->SourceOf(m_compositionName.GetCurSel()));
}

// Runs after a channel is loaded and whenever the port changes. On recorders without hybrid inputs
// the port list has no coaxial entry and the protocol list simply stays visible.
void CQuorraDisplayEx2555::ApplyPortRule() {
    if (!m_app.Context().recorder.hybridInputs) return;
    const bool coaxial = m_port.GetCurSel() == kCoaxialPort;
    m_protocol.ShowWindow(ShowOf(!coaxial));
    m_coaxialProtocol.ShowWindow(ShowOf(coaxial));
    // A disabled port means that the channel's PTZ controls were all disabled by LoadPtzAndVideo.
    // Going on would enable the control ID and baud rate again.
    if (!m_port.IsWindowEnabled()) return;
    m_controlId.EnableWindow(!coaxial);
    m_baud.EnableWindow(!coaxial);
}

void CQuorraDisplayEx2555::LoadPtzAndVideo(int channel, bool ipFed) {
    const CLibraryContext& ctx = m_app.Context();
    const size_t c = static_cast<size_t>(channel);
    // These recorders have empty PTZ lists, already disabled by InitPageControls, so only the
    // video edits are left to disable.
    if (ctx.all_ip_model) {
        for (CExtFlatEdit& edit : m_video) edit.EnableWindow(FALSE);
        return;
    }
    const CBlockView ptz(m_blocks.Working(kBlockPtz), m_blocks.Size(kBlockPtz), ctx.host_byte_order);
    SelectStored(m_port, ptz.U32(kPortAt + 4 * c));
    SelectStored(m_controlId, ptz.U32(kControlIdAt + 4 * c));
    // The stored value is a record number in the protocol file, not an entry number, and has to be
    // translated both here and on saving.
    m_protocol.SetCurSel(m_protocols.ListIndexOfRecord(ptz.U32(kProtocolAt + 4 * c)));
    // Read back from the list after selecting, so that SavePtz compares against what the list
    // really shows.
    m_nShownProtocol = m_protocol.GetCurSel();
    SelectStored(m_baud, ptz.U32(kBaudAt + 4 * c));
    // Has to come before ApplyPortRule, which checks whether the port is enabled and then narrows
    // the control ID and baud rate further.
    for (CExtFComboBox* l : {&m_port, &m_controlId, &m_protocol, &m_baud}) l->EnableWindow(!ipFed);
    ApplyPortRule();

    const CBlockView video(m_blocks.Working(kBlockVideoAdjust), m_blocks.Size(kBlockVideoAdjust), ctx.host_byte_order);
    const auto show = [&](CExtFlatEdit& edit, size_t at) {
        // Shown as a signed number, so a stored 0xFFFFFFFF appears as -1.
        edit.SetWindowText(QString::asprintf("%d", static_cast<int32_t>(video.U32(at + 4 * c))));
    };
    show(m_video[0], kBrightnessAt);
    show(m_video[1], kContrastAt);
    const bool extended = ExtendedVideo();
    show(m_video[2], extended ? kColorExtendedAt : kColorAt);
    if (extended) show(m_video[3], kSaturationAt);
    for (CExtFlatEdit& edit : m_video) edit.EnableWindow(!ipFed);
}

void CQuorraDisplayEx2555::LoadMotion(int channel, bool ipFed) {
    const CLibraryContext& ctx = m_app.Context();
    const size_t c = static_cast<size_t>(channel);
    const CBlockView motion(m_blocks.Working(kBlockMotion), m_blocks.Size(kBlockMotion), ctx.host_byte_order);
    if (!ctx.all_ip_model) {
        SelectStored(m_sensitivity, motion.U32(kSensitivityAt + 4 * c));
        SelectStored(m_relay, motion.U32(kRelayAt + 4 * c));
        m_preset.SetWindowText(QString::asprintf("%d", static_cast<int32_t>(motion.U32(kPresetAt + 4 * c))));
        m_area.Cells().Load(motion.Read(kMotionCellsAt, setup_pages::kMotionAreaBytes));
    } else if (AllChannelsFlag()) {
        SelectStored(m_relay, motion.U32(kRelayAt + 4 * c));
    }
    // Called for all-IP recorders too, because it also points the preview at the current channel.
    PlaceMotionArea();
    if (!ctx.all_ip_model) {
        for (ui::CWnd* w :
             std::initializer_list<ui::CWnd*>{&m_sensitivity, &m_preset, &m_showGrid, &m_selectAll, &m_clearAll})
            w->EnableWindow(!ipFed);
        // The relay is the exception among the motion controls: when all channels are listed it
        // stays usable even on an IP-fed channel.
        m_relay.EnableWindow(AllChannelsFlag() || !ipFed);
    } else if (AllChannelsFlag()) {
        m_relay.EnableWindow(TRUE);
    }
}

void CQuorraDisplayEx2555::PlaceMotionArea() {
    const CBlockView motion(m_blocks.Working(kBlockMotion), m_blocks.Size(kBlockMotion),
                            m_app.Context().host_byte_order);
    // Taken as raw bytes because these two numbers do not follow the block's byte order as the U32
    // fields do. A null pointer from the read counts as 0, which leads DisplayMotionLayout to its
    // fallback grid.
    const uint8_t* columns = motion.Read(kGridColumnsAt, 4);
    const uint8_t* rows = motion.Read(kGridRowsAt, 4);
    m_area.SetLayout(DisplayMotionLayout(m_app.Context(), columns ? LoadLE32(columns) : 0, rows ? LoadLE32(rows) : 0));
    m_area.SetCamera(m_nChannel);
}

// Reads the working copies into the controls without saving what they held, so a caller switching
// channels has to call SaveChannel first. The dwell and on-screen display values below belong to
// the whole recorder and are simply shown again for each channel.
void CQuorraDisplayEx2555::LoadChannel() {
    const CLibraryContext& ctx = m_app.Context();
    const int c = m_nChannel;
    m_channel.SetCurSel(c);
    const bool ipFed = IpFed(c);

    if (CompositionFlag()) {
        LoadComposition(c);
    } else {
        m_composition.reset();
        m_compositionName.ResetContent();
        m_compositionName.EnableWindow(FALSE);
    }
    LoadPtzAndVideo(c, ipFed);
    LoadMotion(c, ipFed);

    const CBlockView sequence(m_blocks.Working(kBlockSequence), m_blocks.Size(kBlockSequence), ctx.host_byte_order);
    const uint32_t mainDwell = sequence.U32(kMainDwellAt);
    // A code without an entry shows as entry 0, and the next save stores that entry's code. On an
    // all-IP recorder a stored code 0 thus shows as 5 seconds and is saved as 1.
    int mainEntry = 0;
    for (int i = 0; i < m_mainDwell.GetCount(); ++i)
        if (m_mainDwell.GetItemData(i) == mainDwell) {
            mainEntry = i;
            break;
        }
    m_mainDwell.SetCurSel(mainEntry);
    if (!ctx.all_ip_model) SelectStored(m_spotDwell, sequence.U32(kSpotDwellAt));

    const CBlockView osd(m_blocks.Working(kBlockOsd), m_blocks.Size(kBlockOsd), ctx.host_byte_order);
    m_osdName.SetCheck(CheckOf(osd.U32(kOsdNameAt) != 0));
    m_osdStatus.SetCheck(CheckOf(osd.U32(kOsdStatusAt) != 0));
    if (FpsFlag()) m_osdFps.SetCheck(CheckOf(osd.U32(kOsdFpsAt) != 0));
    if (SpotNameFlag()) m_osdSpotName.SetCheck(CheckOf(osd.U32(kOsdSpotNameAt) != 0));
    if (OsdLayoutShown()) {
        const uint32_t size = osd.U32(kOsdFontSizeAt);
        // The search stops one entry short of the end, so a miss lands on the last entry and the
        // index is valid either way: 18 gives entry 3, and 15 gives entry 5. Comparing in 64 bits
        // keeps a huge stored number from turning negative.
        const auto* found = std::find(std::begin(kFontSizes), std::end(kFontSizes) - 1, static_cast<int64_t>(size));
        m_fontSize.SetCurSel(static_cast<int>(found - std::begin(kFontSizes)));  // none of the others: "24"
        // Anything other than 1 counts as the top position, and SaveChannel then writes it as 0.
        m_position.SetCurSel(osd.U32(kOsdPositionAt) == 1 ? 1 : 0);
    }
}

// Takes the values from the controls whether they are enabled or not, so an IP-fed channel is
// written back from its disabled lists.
void CQuorraDisplayEx2555::SavePtz(int channel) {
    const size_t c = static_cast<size_t>(channel);
    CBlockView ptz(m_blocks.Working(kBlockPtz), m_blocks.Size(kBlockPtz), m_app.Context().host_byte_order);
    ptz.SetU32(kPortAt + 4 * c, StoredChoice(m_port));
    ptz.SetU32(kControlIdAt + 4 * c, StoredChoice(m_controlId));
    // A stored protocol the list leaves out shows as its neighbour; while
    // the list still shows what was loaded, the stored record stays.
    const int shown = m_protocol.GetCurSel();
    const uint32_t stored = ptz.U32(kProtocolAt + 4 * c);
    // Only the entry number is compared, so choosing another protocol and returning to the first
    // one still keeps the stored record. The test for a negative leftOut is needed because -1
    // converted to unsigned would match a stored 0xFFFFFFFF.
    const bool leftOutKept =
        shown == m_nShownProtocol && m_protocols.leftOut >= 0 && stored == static_cast<uint32_t>(m_protocols.leftOut);
    if (!leftOutKept) ptz.SetU32(kProtocolAt + 4 * c, m_protocols.RecordOfListIndex(shown));
    ptz.SetU32(kBaudAt + 4 * c, StoredChoice(m_baud));
}

void CQuorraDisplayEx2555::SaveMotion(int channel) {
    const size_t c = static_cast<size_t>(channel);
    CBlockView motion(m_blocks.Working(kBlockMotion), m_blocks.Size(kBlockMotion), m_app.Context().host_byte_order);
    motion.SetU32(kSensitivityAt + 4 * c, StoredChoice(m_sensitivity));
    motion.SetU32(kRelayAt + 4 * c, StoredChoice(m_relay));
    // The hidden edit carries the preset from load to save as text. Converting the signed number
    // back to unsigned restores the same 32 bits, so -1 becomes 0xFFFFFFFF again.
    motion.SetU32(kPresetAt + 4 * c, static_cast<uint32_t>(LeadingNumber(m_preset.GetWindowText())));
    m_area.Cells().Store(motion.At(kMotionCellsAt, setup_pages::kMotionAreaBytes));
}

// Writes into the working copies only; the store is not touched before ApplyPage. It relies on a
// preceding LoadChannel, since it takes all values from the controls and stores them under
// m_nChannel.
void CQuorraDisplayEx2555::SaveChannel() {
    const CLibraryContext& ctx = m_app.Context();
    const int c = m_nChannel;
    if (CompositionFlag()) SaveComposition(c);
    if (!ctx.all_ip_model) {
        SavePtz(c);
        SaveMotion(c);
    } else if (AllChannelsFlag()) {
        // The relay is the one motion field loaded on these recorders, so it is the one written
        // back; the rest of the block stays as it was.
        CBlockView motion(m_blocks.Working(kBlockMotion), m_blocks.Size(kBlockMotion), ctx.host_byte_order);
        motion.SetU32(kRelayAt + 4 * static_cast<size_t>(c), StoredChoice(m_relay));
    }

    CBlockView sequence(m_blocks.Working(kBlockSequence), m_blocks.Size(kBlockSequence), ctx.host_byte_order);
    // The item data is stored instead of the entry number because the two differ when code 0 is
    // left out. LoadChannel selects an entry in every case, so there is one to ask for.
    sequence.SetU32(kMainDwellAt, static_cast<uint32_t>(m_mainDwell.GetItemData(m_mainDwell.GetCurSel())));
    if (!ctx.all_ip_model) sequence.SetU32(kSpotDwellAt, StoredChoice(m_spotDwell));

    CBlockView osd(m_blocks.Working(kBlockOsd), m_blocks.Size(kBlockOsd), ctx.host_byte_order);
    osd.StoreCheck(kOsdNameAt, Checked(m_osdName));
    osd.StoreCheck(kOsdStatusAt, Checked(m_osdStatus));
    if (FpsFlag()) osd.StoreCheck(kOsdFpsAt, Checked(m_osdFps));
    if (SpotNameFlag()) osd.StoreCheck(kOsdSpotNameAt, Checked(m_osdSpotName));
    if (OsdLayoutShown()) {
        const int size = m_fontSize.GetCurSel();
        // Entry 4 stores 20, and a list without a choice stores 12. The bound is the length of
        // kFontSizes.
        osd.SetU32(kOsdFontSizeAt, static_cast<uint32_t>(size >= 0 && size < 6 ? kFontSizes[size] : 12));
        const int position = m_position.GetCurSel();
        osd.SetU32(kOsdPositionAt, position == 1 ? 1u : 0u);
    }
}

int CQuorraDisplayEx2555::ApplyPage() {
    // Channels visited earlier were stored when they were left; this adds the one still on screen,
    // whose edits would otherwise be missing from what is applied.
    SaveChannel();
    return m_blocks.Apply(m_app.Store());
}

// ---- handlers ----

void CQuorraDisplayEx2555::OnChannelChanged() {
    const int selected = m_channel.GetCurSel();
    if (selected < 0) return;
    // Has to come before m_nChannel changes, because SaveChannel stores under that number and the
    // controls still show the channel being left.
    SaveChannel();
    m_nChannel = selected < static_cast<int>(kChannelCountMax) ? selected : 0;
    LoadChannel();
    // The channel travels as a mask with a single bit, so channel 3 is sent as 8. The one has the
    // type WPARAM so that the shift is done in that width.
    win::PostMessage(m_app.Context().notify, WM_SETUP_PREVIEW_CHANNEL, win::WPARAM{1} << m_nChannel, 0);
    m_area.Preview().OnCameraRequested();
}

void CQuorraDisplayEx2555::OnPreviewReady(win::WPARAM camera, win::LPARAM state) {
    // A report for another camera is dropped; it can arrive late for a channel that has just been
    // left and would otherwise set the state of the wrong picture.
    if (camera == static_cast<win::WPARAM>(m_nChannel)) m_area.Preview().SetState(static_cast<int32_t>(state));
}

// Commands handled here end with 0, and everything else goes on to the base class, including other
// notifications from the same controls.
LRESULT CQuorraDisplayEx2555::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_COMMAND) return CUlmenPage::WindowProc(msg, wParam, lParam);
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == ui::CBN_SELCHANGE && id == IDC_CHANNEL) {
        OnChannelChanged();
    } else if (code == ui::CBN_SELCHANGE && id == IDC_PORT) {
        // An empty choice or a disabled port leaves the protocol, control ID and baud controls as
        // they are.
        if (m_port.GetCurSel() >= 0 && m_port.IsWindowEnabled()) ApplyPortRule();
    } else if (code == ui::BN_CLICKED && id == IDC_SELECT_ALL) {
        m_area.SelectAll();
    } else if (code == ui::BN_CLICKED && id == IDC_CLEAR_ALL) {
        m_area.ClearAll();
    } else if (code == ui::BN_CLICKED && id == IDC_SHOW_GRID) {
        if (!m_app.Context().all_ip_model) m_area.SetShowGrid(Checked(m_showGrid));
    } else {
        return CUlmenPage::WindowProc(msg, wParam, lParam);
    }
    return 0;
}

}  // namespace ulmen
