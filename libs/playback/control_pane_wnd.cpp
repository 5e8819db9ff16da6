/*
 * Builds the pane's window and controls, and turns messages from the host and from the controls
 * into state changes and replies. CreatePane makes the calendar and then the dialog; OnInitDialog
 * fills it and sets m_bInitialised, and until then WindowProc acts on no host message, button or
 * slider. Later, OnHostMessage stores what the host reports (camera, search kind, mode, play
 * state), and OnCommand passes clicks on. Handlers that change this state finish with
 * EnableControls, WorkOutAudio or both, which derive the look of the controls from it. Notify
 * posts the answers to the host.
 */
#include "libs/playback/control_pane_wnd.h"

#include "libs/playback/time_table_geometry.h"
#include "platform/ui/text_fit.h"
#include "platform/win/message_target.h"
#include "platform/win/win_time.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace playback {

namespace {

// The order of the buttons from left to right. Button i has the id IDC_FIRST + i, so OnCommand
// finds the command by the id's offset; ButtonIndexOf in control_pane_play.cpp holds the opposite
// mapping and must match.
constexpr int kPlayCommands[CControlPaneWnd::kPlayButtonCount] = {
    PANE_CMD_FIRST, PANE_CMD_PREVIOUS, PANE_CMD_BACK, PANE_CMD_PLAY,
    PANE_CMD_PAUSE, PANE_CMD_STOP,     PANE_CMD_NEXT, PANE_CMD_LAST,
};

// Columns of Image\Playbutton.bmp after the eight play buttons.
constexpr int kAudioColumn = 8;
constexpr int kTalkColumn = 9;
// Eight play buttons plus audio and talk. The picture is divided by this number, so it must equal
// the columns really drawn there.
constexpr int kPlayArtColumns = 10;
constexpr int kZoomArtColumns = 2;

constexpr int kBoxHeight = 20;
constexpr int kTimeBoxWidth = 30;
constexpr int kSpinWidth = 20;
constexpr int kPlayButtonTop = 96;
constexpr int kPlayButtonSize = 32;
constexpr int kZoomSize = 26;
// The channel texts to the left start at 14 and are 150 wide, so the table begins right where they
// end.
constexpr int kTableLeft = 164;
constexpr int kTableTop = 33;
constexpr win::COLORREF kSelectAllBack = win::RGB(245, 245, 245);

// A RECT holds edges, not sizes: At(5, 5, 90, 20) gives left 5, top 5, right 95, bottom 25.
win::RECT At(int x, int y, int width, int height) { return win::RECT{x, y, x + width, y + height}; }

// Sets both the window and the button colour, as widgets differ in which one they paint with.
// Without the auto fill a child widget would let its parent's background show through. A control
// that has no widget yet is left alone.
void SetBackground(ui::CWnd& wnd, win::COLORREF colour) {
    QWidget* w = wnd.GetWidget();
    if (!w) return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ui::ToQColor(colour));
    palette.setColor(QPalette::Button, ui::ToQColor(colour));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

}  // namespace

CControlPaneWnd::CControlPaneWnd(const tagPaneCreateInfo& info)
    : CDialog(IDD), m_info(info), m_texts(PaneTexts::Load(info.langId)), m_timeTable(info.table) {
    win::GetLocalTime(&m_time);
    m_channelSelected.fill(true);
    // The record starts as "no camera": all zero, then camera -1 and covert 1, the same values for
    // which OnCameraInfo keeps the controls locked.
    std::memset(&m_camera, 0, sizeof(m_camera));
    m_camera.camera = -1;
    m_camera.covert = 1;
}

CControlPaneWnd::~CControlPaneWnd() {
    // The order matters: the mouse capture and the cursor can be given back only while the window
    // exists, and an open calendar is closed before its owner goes. m_calendar is null if
    // CreatePane never got as far as making it.
    if (m_bBusy) OnBusy(false);
    if (m_calendar && m_bCalendarOpen) m_calendar->Close();
    DestroyWindow();
}

win::BOOL CControlPaneWnd::CreatePane(ui::CWnd* parent) {
    if (!parent) return FALSE;
    // Made before the window, because handlers such as SetDate use m_calendar without a check.
    m_calendar = std::make_unique<CCalendar>(this, m_info.langId);
    // Recorder times count from 1970, so no earlier month can hold a recording.
    m_calendar->SetEarliestMonth(1970, 1);
    // Only the right and bottom edges of the rectangle are used, as width and height; the pane
    // itself starts at 0, 0 in its parent.
    SetInitialSize(m_info.rect.right, m_info.rect.bottom);
    return CreateChild(parent, At(0, 0, m_info.rect.right, m_info.rect.bottom), IDD);
}

ui::BOOL CControlPaneWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    MoveWindow(0, 0, m_info.rect.right, m_info.rect.bottom);
    m_boxFont.CreateFont(13, 0, 0, 0, ui::FW_NORMAL, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    // The controls must exist before the pictures are put on them and before the date, time and
    // zoom are shown in them.
    CreateControls();
    LoadButtonImages();
    ShowDate();
    ShowTime();
    m_timeTable.SetCursorMinute(m_time.wHour * 60 + m_time.wMinute, true);
    SetUpTimeBar();
    UpdateZoomControls();
    // From here on WindowProc lets host messages and control events through; earlier they could
    // reach controls that were not created yet.
    m_bInitialised = true;
    // The pane starts locked and stays so until the host reports a usable camera, a mode of 0 or a
    // reset of the play state.
    EnableControls(false);
    WorkOutAudio();
    return TRUE;
}

void CControlPaneWnd::CreateControls() {
    using namespace ui;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The boxes are read-only: their text is set from m_time and the other state, so nothing typed
    // has to be checked.
    const DWORD box = child | ES_READONLY | ES_CENTER;

    m_dateBox.Create(box, At(5, 5, 90, kBoxHeight), this, IDC_DATE);
    m_dateBox.SetFont(m_boxFont.GetQFont());
    m_dateButton.Create(QString(), BS_PUSHBUTTON | child, At(97, 5, 20, 20), this, IDC_DATE_BUTTON);
    m_cameraLabel.Create(child | ES_READONLY, At(122, 5, 160, kBoxHeight), this, IDC_CAMERA_LABEL);
    m_cameraLabel.SetWindowText(m_texts.noCamera);

    struct TimeField {
        CExtFlatEdit* box;
        CSpinButtonCtrl* spin;
        UINT boxId;
        UINT spinId;
        int max;
    } fields[3] = {{&m_hourBox, &m_hourSpin, IDC_HOUR, IDC_HOUR_SPIN, 23},
                   {&m_minuteBox, &m_minuteSpin, IDC_MINUTE, IDC_MINUTE_SPIN, 59},
                   {&m_secondBox, &m_secondSpin, IDC_SECOND, IDC_SECOND_SPIN, 59}};
    // Each field takes a 30 wide box and a 20 wide spin button, so they start at 287, 337 and 387.
    // After the loop x is 437, where the page label and box continue.
    int x = 287;
    for (TimeField& f : fields) {
        f.box->Create(box, At(x, 5, kTimeBoxWidth, kBoxHeight), this, f.boxId);
        f.box->SetFont(m_boxFont.GetQFont());
        f.spin->Create(child | UDS_WRAP, At(x + kTimeBoxWidth, 5, kSpinWidth, kBoxHeight), this, f.spinId);
        f.spin->SetRange32(0, f.max);
        x += kTimeBoxWidth + kSpinWidth;
    }
    m_pageLabel.Create(m_texts.page, child | SS_CENTER, At(x + 8, 6, 40, 18), this, IDC_PAGE_LABEL);
    m_pageBox.Create(box, At(x + 50, 5, 40, kBoxHeight), this, IDC_PAGE);
    m_pageBox.SetWindowText("36/36");

    m_group.Create(QString(), BS_GROUPBOX | child, At(5, 22, 715, 70), this, IDC_GROUP);
    m_selectAll.Create(m_texts.selectAll, BS_AUTOCHECKBOX | child | WS_DISABLED, At(14, 34, 150, 18), this,
                       IDC_SELECT_ALL);
    SetBackground(m_selectAll, kSelectAllBack);
    // The channel boxes are created hidden and disabled, in the row that the channel label uses.
    // Their rows are 20 apart, starting at 53.
    for (int i = 0; i < kChannelBoxCount; ++i) {
        m_channelBoxes[i].Create(QString::asprintf("Channel %.2d", i + 1), BS_AUTOCHECKBOX | WS_CHILD | WS_DISABLED,
                                 At(14, 53 + 20 * i, 150, 18), this, IDC_CHANNEL_BOX_FIRST + i);
        m_channelBoxes[i].ShowWindow(SW_HIDE);
    }
    m_channelLabel.Create(ChannelLabel(-1, m_texts.noCamera, m_texts.channel), child, At(14, 53, 150, 18), this,
                          IDC_CHANNEL_LABEL);

    m_timeTable.Create(this, At(kTableLeft, kTableTop, kTableWidth, kTableHeight));
    m_timeBar.Create(child | SBS_HORZ, At(kTableLeft, kTableTop + kTableHeight, kTableWidth, 15), this, IDC_TIME_BAR);
    const int barRight = kTableLeft + kTableWidth;
    m_pageBar.Create(child | SBS_VERT | WS_DISABLED, At(barRight, kTableTop, 15, 54), this, IDC_PAGE_BAR);
    // With a page of 1, set below, the bar can reach each position from 0 to 15; a larger page
    // would cut off the last ones.
    m_pageBar.SetScrollRange(0, 15);
    SCROLLINFO page;
    page.fMask = SIF_PAGE;
    page.nPage = 1;
    m_pageBar.SetScrollInfo(page);
    m_zoomIn.Create("+", BS_PUSHBUTTON | child, At(barRight + 17, kTableTop, kZoomSize, kZoomSize), this, IDC_ZOOM_IN);
    m_zoomOut.Create("-", BS_PUSHBUTTON | child | WS_DISABLED,
                     At(barRight + 17, kTableTop + kZoomSize + 1, kZoomSize, kZoomSize), this, IDC_ZOOM_OUT);

    for (int i = 0; i < kPlayButtonCount; ++i) {
        // The buttons sit side by side from x = 5, 32 wide each, and their ids follow the index,
        // which OnCommand relies on.
        m_playButtons[i].Create(QString(), BS_PUSHBUTTON | child,
                                At(5 + i * kPlayButtonSize, kPlayButtonTop, kPlayButtonSize, kPlayButtonSize), this,
                                IDC_FIRST + i);
        m_playButtons[i].SetCheckStyle(SKIN_STYLE_RADIO);
    }
    // Eight buttons of 32 after a margin of 5, and a gap of 10: 5 + 256 + 10 = 271.
    const int speedLeft = 5 + kPlayButtonCount * kPlayButtonSize + 10;
    m_speedLabel.Create(m_texts.speed, child | SS_CENTER, At(speedLeft, 100, 100, 24), this, IDC_SPEED_LABEL);
    // A longer translation widens the label, with air before the slider; what follows moves along.
    const int speedWidth = std::max(100, ui::TextWidthIn(m_speedLabel, m_texts.speed) + 8);
    // The extra width moves the controls that follow. A text 130 wide needs 138, so shift is 38:
    // the slider moves from 371 to 409, the speed box from 476 to 514 and the audio button from
    // 516 to 554.
    const int shift = speedWidth - 100;
    if (shift) m_speedLabel.MoveWindow(speedLeft, 100, speedWidth, 24);
    m_speedSlider.Create(child | TBS_HORZ, At(speedLeft + speedWidth, 100, 100, 20), this, IDC_SPEED);
    m_speedSlider.SetRange(0, 6);
    m_speedSlider.SetTicFreq(1);
    // Has to agree with the "1" written into the speed box below, since OnSpeed renews that text
    // only when the position changes.
    m_speedSlider.SetPos(kNormalSpeed);
    m_speedBox.Create(box, At(speedLeft + shift + 205, 100, 30, kBoxHeight), this, IDC_SPEED_BOX);
    m_speedBox.SetWindowText("1");
    const int audioLeft = speedLeft + shift + 245;
    m_audioButton.Create(QString(), BS_PUSHBUTTON | child | WS_DISABLED, At(audioLeft, kPlayButtonTop, 32, 32), this,
                         IDC_AUDIO);
    m_talkButton.Create(QString(), BS_PUSHBUTTON | child | WS_DISABLED, At(audioLeft + 34, kPlayButtonTop, 32, 32),
                        this, IDC_TALK);
    m_audioButton.SetCheckStyle(SKIN_STYLE_RADIO);
    m_talkButton.SetCheckStyle(SKIN_STYLE_RADIO);
}

// A missing or malformed picture leaves its buttons as plain buttons.
void CControlPaneWnd::LoadButtonImages() {
    // Each picture is tried on its own, so a missing one does not keep the others from loading.
    // The numbers are the button's column, the columns in the picture and the size of one image.
    if (m_calendarArt.LoadFile("Image\\calendar.bmp")) SkinFromStateBlocks(m_dateButton, m_calendarArt, 0, 1, 20);
    if (m_zoomArt.LoadFile("Image\\Zoom.bmp")) {
        SkinFromStateBlocks(m_zoomIn, m_zoomArt, 0, kZoomArtColumns, kZoomSize);
        SkinFromStateBlocks(m_zoomOut, m_zoomArt, 1, kZoomArtColumns, kZoomSize);
    }
    if (m_playArt.LoadFile("Image\\Playbutton.bmp")) {
        for (int i = 0; i < kPlayButtonCount; ++i)
            SkinFromStateBlocks(m_playButtons[i], m_playArt, i, kPlayArtColumns, kPlayButtonSize);
        SkinFromStateBlocks(m_audioButton, m_playArt, kAudioColumn, kPlayArtColumns, kPlayButtonSize);
        SkinFromStateBlocks(m_talkButton, m_playArt, kTalkColumn, kPlayArtColumns, kPlayButtonSize);
    }
}

// Posts and returns at once; the host handles the message later, in the order posted. The
// parameters must therefore be plain values, never the address of a local variable.
void CControlPaneWnd::Notify(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) const {
    win::PostMessage(m_info.notify, msg, wParam, lParam);
}

// A scroll message names its control by window handle; this finds the id for OnSpin. The 0 for an
// unknown handle matches no case there.
win::UINT CControlPaneWnd::SpinIdOf(win::HWND spin) const {
    if (spin == m_hourSpin.GetSafeHwnd()) return IDC_HOUR_SPIN;
    if (spin == m_minuteSpin.GetSafeHwnd()) return IDC_MINUTE_SPIN;
    if (spin == m_secondSpin.GetSafeHwnd()) return IDC_SECOND_SPIN;
    return 0;
}

// OnCameraInfo sets -1 when the reported camera is not present.
bool CControlPaneWnd::IsCameraShown() const { return m_nCamera != -1; }

// The time table shows the channel's data while the controls are enabled,
// and in backup mode (3) also while they are disabled.
void CControlPaneWnd::UpdateTimeTableData() { m_timeTable.SetDataShown(m_bEnabled || m_nMode == 3); }

void CControlPaneWnd::EnableControls(bool e) {
    m_bEnabled = e;
    // Site class 1 narrows what enabling gives. With search kind 0 and mode 0, the hour and second
    // spin buttons open, while the date, the minutes, the stepping buttons and the play buttons
    // stay locked.
    const bool siteClass1 = m_nSiteClass == SITE_CLASS_1;
    const bool kind13 = m_nSearchKind == 1 || m_nSearchKind == 3;

    bool date = e && !(m_nMode != 0 && m_nSearchKind != 0);
    if (siteClass1 && m_nSearchKind == 0) date = false;
    m_dateButton.EnableWindow(date);

    m_hourSpin.EnableWindow(e);
    m_minuteSpin.EnableWindow(e && !siteClass1);
    m_secondSpin.EnableWindow(e);
    // In other cases Select all keeps the state it has, as set by OnSearchKind or OnMode.
    if ((m_nLastCommand == PANE_CMD_STOP && m_nSearchKind == 1) || m_nSearchKind == 3) m_selectAll.EnableWindow(e);

    const bool steps = e && !siteClass1;
    for (int code : {PANE_CMD_FIRST, PANE_CMD_PREVIOUS, PANE_CMD_NEXT, PANE_CMD_LAST}) {
        for (int i = 0; i < kPlayButtonCount; ++i)
            if (kPlayCommands[i] == code) m_playButtons[i].EnableWindow(steps);
    }
    // Site class 1 can play only in search kind 1; the speed controls follow the same rule.
    const bool play = e && (!siteClass1 || m_nSearchKind == 1);
    for (int code : {PANE_CMD_PLAY, PANE_CMD_BACK, PANE_CMD_PAUSE, PANE_CMD_STOP}) {
        for (int i = 0; i < kPlayButtonCount; ++i)
            if (kPlayCommands[i] == code) m_playButtons[i].EnableWindow(play);
    }
    m_speedLabel.EnableWindow(play);
    m_speedSlider.EnableWindow(play);

    // In mode 0, Select all follows the enable state for search kinds 1 and 3 whatever the last
    // command was, which is wider than the test further up.
    if (kind13 && m_nMode == 0) {
        m_selectAll.EnableWindow(e);
        m_dateButton.EnableWindow(e);
    }
    // While playing the date and time stay locked whatever else changes.
    if (m_nPlayState != PLAY_STATE_STOPPED) SetEntryEnabled(false);
    // Puts the pressed look back from m_nPressedLook, which OnMode and OnResetPlayState clear
    // before they call this.
    ShowPlayLooks(m_nPressedLook);
    UpdateTimeTableData();
    Notify(WM_PANE_ENABLE_STATE, e ? 1 : 0, 0);
}

// The label is as wide as the pane's layout allows: a longer text ends in
// "..." and the whole of it shows as the label's tooltip.
void CControlPaneWnd::ShowCameraLabel(const QString& text) {
    // If the label's widget is no line edit, the text is shown uncut and without a tooltip.
    QString shown = text;
    if (auto* line = qobject_cast<QLineEdit*>(m_cameraLabel.GetWidget())) {
        constexpr int kLineMargins = 2 * 2;  // the line edit's own margins either side
        const QMargins margins = line->textMargins();
        // The room for text is the widget's width less the text margins, the drawn frame on both
        // sides and the line edit's inner margins. Too large a value would let the text be clipped
        // without the dots.
        const int room = line->contentsRect().width() - margins.left() - margins.right() -
                         2 * CExtFlatEdit::kFrameWidth - kLineMargins;
        shown = line->fontMetrics().elidedText(text, Qt::ElideRight, room);
    }
    m_cameraLabel.SetWindowText(shown);
    m_cameraLabel.SetToolTip(shown == text ? QString() : text);
}

void CControlPaneWnd::OnCameraInfo(const tagPaneCameraInfo* info) {
    if (!info) return;
    // The whole record is copied, since AudioState later points at m_camera long after the host's
    // message has been handled.
    m_camera = *info;
    // m_nChannel indexes the host's channel table in JumpToRecording, so a channel out of range
    // falls back to 0. The label below still gets -1 for a negative channel.
    m_nChannel = m_camera.channel >= 0 && m_camera.channel < PLAY_CHANNEL_COUNT ? m_camera.channel : 0;
    m_nSiteClass = SiteClassOf(m_camera.siteType);

    const bool present = IsCameraPresent(m_camera);
    if (present) {
        ShowCameraLabel(CameraLabel(m_camera, m_nSearchKind, m_texts.camera, m_texts.backup));
        m_channelLabel.SetWindowText(
            ChannelLabel(m_camera.channel < 0 ? -1 : m_nChannel, m_texts.noCamera, m_texts.channel));
        m_nCamera = m_camera.camera;
        m_bCovert = m_camera.covert != 0;
    } else {
        ShowCameraLabel(m_texts.noCamera);
        m_channelLabel.SetWindowText(QStringLiteral("      ") + m_texts.noCamera);
        // From here on IsCameraShown is false, and commands carry -1 as their camera.
        m_nCamera = -1;
        m_bCovert = true;
        // With the connection gone, an open calendar is closed. A camera that is missing for
        // another reason leaves it open.
        if (m_camera.connection == 0 && m_bCalendarOpen) m_calendar->Close();
    }
    // A covert or missing camera has nothing to zoom.
    if (present && !m_bCovert) {
        UpdateZoomControls();
    } else {
        m_zoomIn.EnableWindow(FALSE);
        m_zoomOut.EnableWindow(FALSE);
    }
    // During playback or pause the enable state is left alone, so a camera change cannot unlock or
    // lock controls in the middle of it.
    if (m_nPlayState == PLAY_STATE_STOPPED) EnableControls(present && !m_bCovert);
    WorkOutAudio();
}

void CControlPaneWnd::OnSearchKind(int kind) {
    m_nSearchKind = kind;
    // A non-zero search kind works on several channels: Select all is checked and offered, and the
    // date is open in mode 0 only. For kind 0 Select all is off, and the date is open for site
    // class 0 only.
    if (kind != 0) {
        m_selectAll.SetCheck(ui::BST_CHECKED);
        m_selectAll.EnableWindow(TRUE);
        m_dateButton.EnableWindow(m_nMode == 0);
    } else {
        m_selectAll.SetCheck(ui::BST_UNCHECKED);
        m_selectAll.EnableWindow(FALSE);
        m_dateButton.EnableWindow(m_nSiteClass == SITE_CLASS_0);
    }
    for (CDvrCheckBox& box : m_channelBoxes) box.SetCheck(ui::BST_CHECKED);
    // Set by hand along with the boxes, because m_channelSelected is otherwise changed only by a
    // click on Select all. It happens for kind 0 too, although Select all is then unchecked.
    m_channelSelected.fill(true);
    WorkOutAudio();
}

void CControlPaneWnd::OnMode(int mode) {
    m_nMode = mode;
    // Reset before EnableControls runs, which would otherwise lock the date and time as if still
    // playing and show the old button pressed. No Stop command is posted to the host for this.
    m_nPlayState = PLAY_STATE_STOPPED;
    m_nPressedLook = 0;
    if (mode != 0) {
        m_selectAll.SetCheck(ui::BST_UNCHECKED);
        m_selectAll.EnableWindow(FALSE);
        EnableControls(false);
        // EnableControls does not touch the zoom buttons. In backup mode the table keeps showing
        // data, so they are set to fit its level.
        if (mode == 3) UpdateZoomControls();
    } else {
        m_selectAll.SetCheck(ui::BST_CHECKED);
        m_selectAll.EnableWindow(TRUE);
        EnableControls(true);
        // Must follow EnableControls(true), because SetEntryEnabled unlocks nothing while
        // m_bEnabled is false.
        SetEntryEnabled(true);
    }
    WorkOutAudio();
}

void CControlPaneWnd::OnResetPlayState() {
    m_nPlayState = PLAY_STATE_STOPPED;
    m_nPressedLook = 0;
    // Same order as in OnMode: state and look first, then the controls, then the date and time
    // entry.
    EnableControls(true);
    SetEntryEnabled(true);
    WorkOutAudio();
}

// Busy: the pane takes the mouse and shows the wait cursor; done: it lets
// go and shows the cursor it had before.
void CControlPaneWnd::OnBusy(bool busy) {
    QWidget* w = GetWidget();
    // A repeated busy message must stop here; a second pass would save the wait cursor as the one
    // to restore.
    if (busy == m_bBusy || !w) return;
    m_bBusy = busy;
    if (busy) {
        m_cursorBeforeBusy = w->cursor();
        w->setCursor(Qt::WaitCursor);
        SetCapture();
    } else {
        // Another window may have taken the mouse in the meantime, and its capture must not be
        // released.
        if (GetCapture() == this) ReleaseCapture();
        w->setCursor(m_cursorBeforeBusy);
    }
}

// True means the message is dealt with and WindowProc answers 0; false passes it on to the switch
// there. Several messages carry a pointer in wParam, which has to be valid while the message is
// handled.
bool CControlPaneWnd::OnHostMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    // The cast through the signed LPARAM keeps a negative channel negative.
    case WM_PANE_TILE_STATE: m_timeTable.ShowChannel(static_cast<int>(static_cast<win::LPARAM>(wParam))); return true;
    case WM_PANE_SPLIT:
        m_nTilesPerPage = static_cast<int>(wParam);
        WorkOutAudio();
        return true;
    case WM_PANE_MONTH_INFO: OnMonthInfo(); return true;
    case WM_PANE_SET_TIME_INDICATOR: OnTimeIndicator(reinterpret_cast<const win::SYSTEMTIME*>(wParam)); return true;
    case WM_PANE_RESET_PLAY_STATE: OnResetPlayState(); return true;
    case WM_PANE_CAMERA_INFO: OnCameraInfo(reinterpret_cast<const tagPaneCameraInfo*>(wParam)); return true;
    case WM_PANE_SET_SEARCH_KIND: OnSearchKind(static_cast<int>(wParam)); return true;
    case WM_PANE_SET_DATE:
        if (wParam) SetDate(*reinterpret_cast<const win::SYSTEMTIME*>(wParam));
        return true;
    case WM_PANE_SET_MODE: OnMode(static_cast<int>(wParam)); return true;
    case WM_PANE_PAGE_INFO:
        m_pageBox.SetWindowText(QString::asprintf("%d/%d", static_cast<int>(wParam), static_cast<int>(lParam)));
        return true;
    case WM_PANE_SMART_DONE: return true;
    case WM_PANE_SET_TOGGLE1:
        // Changes the button only and posts nothing. The next WorkOutAudio brings the sound itself
        // into line with it.
        m_bAudioPressed = lParam != 0;
        m_audioButton.SetCheck(m_bAudioPressed ? 1 : 0);
        return true;
    case WM_PANE_SET_TOGGLE2:
        m_bTalkPressed = lParam != 0;
        m_talkButton.SetCheck(m_bTalkPressed ? 1 : 0);
        return true;
    case WM_PANE_SET_PLAY_BUTTON:
        // The host can press a play button this way: the command runs through the same path as a
        // click, including the check for commands that change nothing.
        if (wParam >= PANE_CMD_PLAY && wParam <= PANE_CMD_LAST) OnPlayButton(static_cast<int>(wParam));
        return true;
    case WM_PANE_BUSY: OnBusy(lParam != 0); return true;
    default: return false;
    }
}

void CControlPaneWnd::OnCommand(win::UINT id, win::WORD code) {
    if (code != ui::BN_CLICKED) return;
    if (id >= IDC_FIRST && id <= IDC_LAST) {
        // The range test above keeps the index inside kPlayCommands.
        OnPlayButton(kPlayCommands[id - IDC_FIRST]);
        return;
    }
    switch (id) {
    case IDC_AUDIO: OnAudioClick(); break;
    case IDC_TALK: OnTalkClick(); break;
    case IDC_DATE_BUTTON: OpenCalendar(); break;
    case IDC_ZOOM_IN: Zoom(-1); break;
    case IDC_ZOOM_OUT: Zoom(1); break;
    // Select all sets or clears the selection of all channels at once.
    case IDC_SELECT_ALL: m_channelSelected.fill(m_selectAll.GetCheck() == ui::BST_CHECKED); break;
    default: break;
    }
}

ui::BOOL CControlPaneWnd::PreTranslateMessage(ui::MSG* msg) {
    // The boxes only show values, and Enter or Escape never close the pane.
    if (msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_CHAR) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

ui::LRESULT CControlPaneWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Host messages come first. Before OnInitDialog is done they fall through to the cases below
    // or to the base class.
    if (m_bInitialised && OnHostMessage(msg, wParam, lParam)) return 0;
    switch (msg) {
    case ui::WM_COMMAND:
        if (m_bInitialised) OnCommand(ui::LOWORD(wParam), ui::HIWORD(wParam));
        return 0;
    case ui::WM_HSCROLL:
        // The slider is told apart by its handle; a horizontal scroll from another control is
        // taken without effect.
        if (m_bInitialised && static_cast<win::HWND>(lParam) == m_speedSlider.GetSafeHwnd()) OnSpeed();
        return 0;
    case ui::WM_VSCROLL:
        // The position is in the upper 16 bits. The cast to int16_t keeps the sign, so 0xFFFF
        // becomes -1 and OnSpin refuses it instead of seeing 65535.
        if (m_bInitialised) OnSpin(SpinIdOf(static_cast<win::HWND>(lParam)), static_cast<int16_t>(ui::HIWORD(wParam)));
        return 0;
    // A wParam of 1 means that the cursor was let go; other values mean it is still being dragged.
    case WM_TT_CURSOR_MOVED: OnCursorMoved(wParam == 1); return 0;
    case WM_TT_SCROLLED: OnScrolled(wParam); return 0;
    case WM_CAL_DATE_PICKED: OnDatePicked(); return 0;
    case WM_CAL_MONTH_CHANGED: OnMonthChanged(); return 0;
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace playback
