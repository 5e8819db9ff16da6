/*
 * Runs the viewer's main window: it lays out the controls, opens recordings and stills, and turns
 * clicks, menu picks and slider moves into requests for a display thread. That thread opens the
 * file and calls back with positions, messages and password questions, and callbacks that touch
 * controls are handed to the window's thread. The two sides share m_shared, the pressed button in
 * m_nPressed and the path guarded by m_pathLock. StartDisplayThread comes first, then SetOpenPath,
 * then the creation of the window, whose OnInitDialog opens the stored path. On closing, the
 * thread is told to quit and the destructor waits for it before saving the settings.
 */
#include "tavelo/app/viewer_dlg.h"

#include "platform/ui/common_dialogs.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "platform/win/win_paths.h"
#include "tavelo/app/jpeg_export.h"
#include "tavelo/app/still_print.h"
#include "tavelo/core/open_failure.h"
#include "tavelo/ui/about_dlg.h"
#include "tavelo/ui/password_dlg.h"
#include "tavelo/ui/viewer_ids.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tavelo {

namespace {

// Indexed by the position of the speed slider, 0 to 6. A negative value marks a fraction, so -4
// stands for 1/4, and normal speed sits in the middle at index 3. SetupSliders and the clamp in
// ViewerSpeedAt rely on there being seven entries.
constexpr std::array<ViewerSpeed, 7> kSpeeds{{
    {-8, "1/8"},
    {-4, "1/4"},
    {-2, "1/2"},
    {1, "1"},
    {2, "2"},
    {4, "4"},
    {8, "8"},
}};

constexpr int kClientWidth = 760;
constexpr int kClientHeight = 700;
constexpr int kButtonTop = 555;
constexpr int kButtonSize = 32;

// The playback buttons: id, row of PlayButton.bmp, x, check style.
struct PlayButtonPlace {
    int id;
    // Counts pictures down the strip, not places on the screen: Next is fifth from the left but
    // uses row 6, whose faces start at y = 6 * 32 = 192.
    int row;
    int x;
    int style;
};
// The index of an entry here is also the index of its button in m_buttons, which PlayButton
// depends on. A new entry needs room in that array too.
constexpr PlayButtonPlace kPlayButtons[8] = {
    {IDC_FIRST, 0, 24, SKIN_STYLE_PUSH},         {IDC_PREV, 1, 57, SKIN_STYLE_CHECK},
    {IDC_REVERSE_PLAY, 2, 90, SKIN_STYLE_CHECK}, {IDC_PLAY, 3, 123, SKIN_STYLE_CHECK},
    {IDC_NEXT, 6, 156, SKIN_STYLE_CHECK},        {IDC_PAUSE, 4, 189, SKIN_STYLE_CHECK},
    {IDC_STOP, 5, 222, SKIN_STYLE_PUSH},         {IDC_END, 7, 255, SKIN_STYLE_PUSH},
};

// The statics of template 102: id, place (below the menu bar), text.
struct StaticPlace {
    int id;
    win::RECT rect;
    const char* text;
};
// Entry i is created in m_statics[i], so the member array has to hold as many controls as this
// table has rows. The same goes for kGroups and m_groups.
constexpr StaticPlace kStatics[15] = {
    {IDC_POSITION_0, {10, 524, 60, 540}, "0%"},
    {IDC_POSITION_50, {355, 524, 405, 540}, "50%"},
    {IDC_POSITION_100, {700, 524, 750, 540}, "100%"},
    {IDC_SPEED_LABEL, {24, 600, 200, 618}, "Playback Speed"},
    {IDC_SPEED_TEXT, {210, 622, 290, 640}, "1"},
    {IDC_FILE_NAME_LABEL, {320, 562, 440, 582}, "File Name :"},
    {IDC_FILE_NAME, {440, 562, 592, 582}, ""},
    {IDC_VIDEO_FORMAT_LABEL, {320, 590, 440, 610}, "Video Format :"},
    {IDC_VIDEO_FORMAT, {440, 590, 592, 610}, ""},
    {IDC_RECORDING_MODE_LABEL, {320, 618, 440, 638}, "Recording Mode :"},
    {IDC_RECORDING_MODE, {440, 618, 592, 638}, ""},
    {IDC_CAMERA_NUMBER_LABEL, {320, 646, 440, 666}, "Camera Number :"},
    {IDC_CAMERA_NUMBER, {440, 646, 592, 666}, ""},
    {IDC_TIME_LABEL, {320, 670, 440, 688}, "Date/Time : "},
    {IDC_TIME, {440, 670, 592, 688}, ""},
};

constexpr StaticPlace kGroups[3] = {
    {IDC_CONTROL_GROUP, {10, 542, 300, 690}, "Control"},
    {IDC_VIDEO_INFO_GROUP, {310, 542, 600, 690}, "Video Info"},
    {IDC_OPTION_GROUP, {610, 542, 750, 690}, "Option"},
};

// Stills are a known kind but have no timeline, so the playback controls stay disabled for them.
bool IsPlayable(int kind) { return kind == VIEWER_FILE_EXP || kind == VIEWER_FILE_AVI; }

// Moves a rectangle down without changing its size. The tables count y from below the menu bar, so
// with a bar 20 high a top of 524 becomes 544.
win::RECT Below(const win::RECT& r, int top) { return win::RECT{r.left, r.top + top, r.right, r.bottom + top}; }

bool IsFile(const std::string& path) {
    // With an error code a path that cannot be examined counts as no file, where the other
    // overload would throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A file of the start folder, found without regard to case; empty if none.
std::string FindFile(const std::string& folder, const std::string& relative) {
    const std::string path = folder + "/" + relative;
    if (IsFile(path)) return path;
    const auto found = win::FindPathNoCase(path);
    // The search without regard to case may also hit a folder, so its result is checked again
    // before it is returned.
    return found && IsFile(*found) ? *found : std::string();
}

std::string CurrentFolder() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// The current folder, or its Tavelo folder when only that one holds the
// viewer's resources (the program then works from there).
std::string ResolveStartFolder() {
    // Looks for the background picture as the sign that a folder holds the resources. The current
    // folder wins over its Tavelo folder; when neither has the picture, the current one is
    // returned unchanged.
    const std::string current = CurrentFolder();
    if (!FindFile(current, "res/displayback.bmp").empty()) return current;
    if (!FindFile(current, "Tavelo/res/displayback.bmp").empty()) {
        std::error_code ec;
        std::filesystem::current_path(std::filesystem::path(current) / "Tavelo", ec);
        // The folder is read back from the system instead of being put together here, so if the
        // change failed the result still names the folder the process is really in.
        return CurrentFolder();
    }
    return current;
}

void SetTextColour(ui::CWnd& wnd, QColor text) {
    if (QWidget* w = wnd.GetWidget()) {
        // Controls take their text colour from different palette roles, so the three roles are set
        // together. A control without a widget is left alone.
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::Text, text);
        w->setPalette(p);
    }
}

}  // namespace

// Positions outside the table are pulled to its ends: -1 gives the 1/8 entry and 9 gives the 8
// entry.
const ViewerSpeed& ViewerSpeedAt(int position) { return kSpeeds[static_cast<size_t>(std::clamp(position, 0, 6))]; }

// Judges by the extension alone and does not touch the file. "clip.EXP" is an EXP file, while
// "clip", "clip." and ".exp" give -1, which OpenCurrentFile treats as a file it cannot open.
int ViewerFileKindOf(const std::string& path) {
    // Both separators are accepted, and the folder is cut off first so that a dot in a folder
    // name, as in "a.b/clip", is not taken for the start of an extension.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return -1;
    std::string ext = name.substr(dot + 1);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char may hold for letters outside ASCII.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "exp") return VIEWER_FILE_EXP;
    if (ext == "avi") return VIEWER_FILE_AVI;
    if (ext == "jpg") return VIEWER_FILE_STILL;
    return -1;
}

// ---- Start-up ---------------------------------------------------------------

CViewerDlg::CViewerDlg(std::function<DisplayThreadServices()> services)
    : CResizeDlg(IDD_VIEWER_DIALOG),
      m_makeServices(std::move(services)),
      m_startFolder(ResolveStartFolder()),
      m_language(m_texts, m_startFolder) {
    SetInitialSize(kClientWidth, kClientHeight);
    // Without the background picture the window still starts; the display just gets none loaded.
    if (const std::string background = FindFile(m_startFolder, "res/displayback.bmp"); !background.empty())
        m_display.LoadBackground(background);
    m_display.SetVideoSizeMode(VIDEO_SIZE_ORIGINAL);
    m_display.SetDateFormat(0);
    m_settings.LoadSettings(m_startFolder);
}

// The order matters. The timer stops first, and clearing its owner also makes WindowProc skip its
// own paint and size work. The display thread is waited for before m_display is detached, because
// until it ends it can still call into this object.
CViewerDlg::~CViewerDlg() {
    m_timer.Kill();
    m_timer.m_pOwner = nullptr;
    win::ClockSleep(30);
    if (m_searching) {
        m_searching->DestroyWindow();
        m_searching.reset();
    }
    WaitDisplayThreadEnd();
    // Language and date format are read back from the objects that hold the current choice, so
    // what the user picked in the menus is saved here.
    m_settings.nLanguage = m_language.Index();
    m_settings.nDateFormat = m_display.DateFormat();
    m_settings.SaveSettings(m_startFolder);
    m_display.Detach();
}

// Has to run before the window is created, since OnInitDialog gives the thread its owner window,
// and before SetOpenPath, because m_bFileLoaded is cleared here. Without a services function the
// thread gets default services.
win::BOOL CViewerDlg::StartDisplayThread() {
    m_thread = std::make_unique<CDisplayThread>(m_makeServices ? m_makeServices() : DisplayThreadServices{});
    // Created suspended so that Attach is done before the thread runs its first instruction.
    m_thread->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_NORMAL);
    m_thread->Attach(this);
    m_thread->ResumeThread();
    m_bFileLoaded = false;
    m_shared.dwRecordCount = 0;
    m_nSliderDrag = 0;
    m_display.SetIpChannel(0, 0);
    return TRUE;
}

void CViewerDlg::StorePath(const std::string& path) {
    // GetFileName reads the path for the display thread, so path and name change together under
    // the lock.
    std::lock_guard<std::mutex> guard(m_pathLock);
    m_openPath = path;
    const size_t slash = path.find_last_of("/\\");
    m_fileName = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stores the path and marks a file as loaded, but opens nothing itself. OnInitDialog finds the
// path and opens it once the window is ready.
void CViewerDlg::SetOpenPath(const std::string& path) {
    StorePath(path);
    m_bFileLoaded = true;
}

void CViewerDlg::CreateControls() {
    // Read before the first control is placed, because the rectangles below are shifted by it. The
    // menu must already be set on the window for the height to be right.
    m_nTop = GetMenuBarHeight();
    if (QWidget* w = GetWidget()) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(83, 83, 83));
        w->setPalette(p);
    }
    for (size_t i = 0; i < std::size(kGroups); ++i) {
        m_groups[i].Create(kGroups[i].text, ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_GROUPBOX,
                           Below(kGroups[i].rect, m_nTop), this, static_cast<win::UINT>(kGroups[i].id));
        SetTextColour(m_groups[i], Qt::black);
    }
    m_area.Create(Below(win::RECT{10, 10, 750, 500}, m_nTop), this, IDC_VIDEO_AREA);
    // It paints all of itself, so the dialog is not painted under it.
    if (QWidget* w = m_area.GetWidget()) w->setAttribute(Qt::WA_OpaquePaintEvent);
    m_position.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, Below(win::RECT{10, 504, 750, 520}, m_nTop), this,
                      IDC_POSITION_SLIDER);
    m_speed.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, Below(win::RECT{24, 620, 200, 640}, m_nTop), this,
                   IDC_SPEED_SLIDER);
    for (size_t i = 0; i < std::size(kStatics); ++i) {
        m_statics[i].Create(kStatics[i].text, ui::WS_CHILD | ui::WS_VISIBLE, Below(kStatics[i].rect, m_nTop), this,
                            static_cast<win::UINT>(kStatics[i].id));
        SetTextColour(m_statics[i], Qt::white);
    }
    for (size_t i = 0; i < std::size(kPlayButtons); ++i) {
        const PlayButtonPlace& b = kPlayButtons[i];
        const win::RECT rect{b.x, kButtonTop + m_nTop, b.x + kButtonSize, kButtonTop + m_nTop + kButtonSize};
        m_buttons[i].Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, rect, this, static_cast<win::UINT>(b.id));
        m_buttons[i].SetCheckStyle(b.style);
        m_buttons[i].SetIgnoreWhileParentBusy(TRUE);
    }
    // The two option boxes send BN_CLICKED through WM_COMMAND, and OnOptionClicked then reads back
    // the state the box has changed to.
    m_watermark.Create("Set watermark", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_AUTOCHECKBOX,
                       Below(win::RECT{620, 566, 745, 588}, m_nTop), this, IDC_WATERMARK_CHECK);
    m_dvrTime.Create("DVR Time", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_AUTOCHECKBOX,
                     Below(win::RECT{620, 596, 745, 618}, m_nTop), this, IDC_DVR_TIME_CHECK);
    SetTextColour(m_watermark, Qt::black);
    SetTextColour(m_dvrTime, Qt::black);
}

void CViewerDlg::LoadButtonFaces() {
    std::string strip = FindFile(m_startFolder, "res/PlayButton.bmp");
    // Covers a start folder whose resources lie in its Tavelo folder. If no strip is found or it
    // cannot be loaded, the buttons are left without pictures but still work.
    if (strip.empty()) strip = FindFile(m_startFolder, "Tavelo/res/PlayButton.bmp");
    if (strip.empty() || !m_faces.LoadFile(QString::fromStdString(strip))) return;
    for (size_t i = 0; i < std::size(kPlayButtons); ++i) {
        // Disabled, normal, pressed, hover and focused looks.
        const SKIN_STRIP faces{{0, 1, 2, 3, 1}, &m_faces,   0, kPlayButtons[i].row * kButtonSize,
                               kButtonSize,     kButtonSize};
        m_buttons[i].SetBitmaps(faces);
    }
}

void CViewerDlg::SetupSliders() {
    win::RECT place;
    // The place is taken in screen coordinates and turned into the dialog's own, which MoveWindow
    // below expects. Position and width are kept; the height is set anew from the client area once
    // the pictures are in place, and is at least 1.
    m_position.GetWindowRect(&place);
    ScreenToClient(&place);
    m_position.SetBitmapChannel(IDB_POSITION_TRACK, IDB_POSITION_ACTIVE, FALSE, 0);
    m_position.SetBitmapThumb(IDB_POSITION_THUMB, IDB_POSITION_THUMB_ACTIVE, FALSE, 0);
    m_position.SetMargins(0, 0, 6, 0);
    m_position.SetRange(0, 100);
    m_position.SetStretchChannel(TRUE);
    win::RECT channel;
    m_position.GetClientRect(&channel);
    m_position.MoveWindow(place.left, place.top, ui::RectWidth(place), std::max(1, ui::RectHeight(channel)));

    m_speed.SetBitmapChannel(IDB_SPEED_TRACK, IDB_SPEED_TRACK, FALSE, 0);
    m_speed.SetBitmapThumb(IDB_SPEED_THUMB, IDB_SPEED_THUMB_ACTIVE, FALSE, 0);
    m_speed.SetMargins(4, 0, 4, 0);
    m_speed.SetRange(0, 6);
    // Position 3 is the entry for normal speed. Slider, m_shared.nSpeed and the text are set
    // together because UpdateSpeed returns early when the value has not changed and would then
    // leave a wrong text standing.
    m_speed.SetPos(3);
    m_shared.nSpeed = 1;
    // Direction 0 is forward; OnPlaybackTick and UpdatePosition treat other values as reverse.
    m_shared.nDirection = 0;
    SetDlgItemText(IDC_SPEED_TEXT, "1");
}

// The first two modes are for the horizontal edges and the next two for the vertical ones. The
// video area grows both ways, the position slider grows in width and moves down, and the 50% mark
// stays centred under it. The controls must exist by now, so OnInitDialog calls this near its end.
void CViewerDlg::RegisterAnchors() {
    AddAnchor(IDC_VIDEO_AREA, ANCHOR_STRETCH, ANCHOR_STRETCH, ANCHOR_STRETCH, ANCHOR_STRETCH, 1);
    AddAnchor(IDC_POSITION_SLIDER, ANCHOR_STRETCH, ANCHOR_STRETCH, ANCHOR_MOVE, ANCHOR_MOVE, 1);
    AddAnchor(IDC_POSITION_0, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_MOVE, ANCHOR_MOVE, 1);
    AddAnchor(IDC_POSITION_50, ANCHOR_CENTER, ANCHOR_CENTER, ANCHOR_MOVE, ANCHOR_MOVE, 1);
    AddAnchor(IDC_POSITION_100, ANCHOR_MOVE, ANCHOR_MOVE, ANCHOR_MOVE, ANCHOR_MOVE, 1);
    for (int id : {IDC_CONTROL_GROUP, IDC_VIDEO_INFO_GROUP, IDC_OPTION_GROUP})
        AddAnchor(id, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_MOVE, ANCHOR_MOVE, 0);
    const int moving[] = {IDC_FIRST,          IDC_END,
                          IDC_PLAY,           IDC_REVERSE_PLAY,
                          IDC_PREV,           IDC_NEXT,
                          IDC_PAUSE,          IDC_STOP,
                          IDC_SPEED_LABEL,    IDC_SPEED_SLIDER,
                          IDC_SPEED_TEXT,     IDC_FILE_NAME_LABEL,
                          IDC_FILE_NAME,      IDC_VIDEO_FORMAT_LABEL,
                          IDC_VIDEO_FORMAT,   IDC_RECORDING_MODE_LABEL,
                          IDC_RECORDING_MODE, IDC_CAMERA_NUMBER_LABEL,
                          IDC_CAMERA_NUMBER,  IDC_WATERMARK_CHECK,
                          IDC_DVR_TIME_CHECK};
    for (int id : moving) AddAnchor(id, ANCHOR_NONE, ANCHOR_NONE, ANCHOR_MOVE, ANCHOR_MOVE, 1);
}

// The steps depend on one another: the menu gives the height CreateControls needs, the display
// attaches to the video area created there, and the play controls stay disabled until a file has
// been opened.
win::BOOL CViewerDlg::OnInitDialog() {
    BuildViewerMenu(m_menu);
    SetMenu(&m_menu);
    CreateControls();
    CResizeDlg::OnInitDialog();
    m_display.Attach(this, &m_area);

    m_language.SelectStartLanguage();
    LoadButtonFaces();
    m_language.ApplyLanguage(*this, m_menu, &m_display);
    m_settings.LoadSettings(m_startFolder);
    EnablePlayControls(false);

    SetupSliders();
    m_display.DrawBackground();
    m_language.ApplyToolTips(*this);

    // Created hidden at the start, so ShowSearching has just to centre, show and hide it.
    m_searching = std::make_unique<CSearchingDlg>(this);
    if (m_searching->Create(IDD_SEARCHING, this)) m_searching->ShowWindow(ui::SW_HIDE);

    // The display thread arms the playback timer as soon as it has opened
    // the file, which may be before the rest of this set-up is done: the
    // timer has its owner first, or its first tick would be dropped and the
    // file would never play.
    if (m_thread) m_thread->SetOwnerWindow(m_hWnd);
    // The owner also serves as the sign that set-up has come this far: WindowProc does its own
    // painting and pausing on a size change only while it is set.
    m_timer.m_pOwner = this;
    bool haveFile;
    {
        std::lock_guard<std::mutex> guard(m_pathLock);
        haveFile = !m_openPath.empty();
    }
    // The left side has to run first, because OpenCurrentFile stores the kind that IsPlayable then
    // reads. A still opens successfully and yet leaves the play controls disabled.
    if (haveFile) EnablePlayControls(OpenCurrentFile() && IsPlayable(m_nFileKind.load()));

    const uint32_t language = static_cast<uint32_t>(m_settings.nLanguage);
    // The saved language goes through the same call as a pick in the Language menu, after its
    // index has been turned into a menu row.
    m_language.OnLanguage(ViewerMenuItem(zr::LanguageRowOfIndex(language)), *this, m_menu, &m_display);
    const int format = m_settings.nDateFormat;
    // A saved format other than 1 or 2 falls back to 0, so 7 gives ID_DATE_MDY. The sum requires
    // the ids of the three date items to follow one another.
    OnViewerDateFormat(ID_DATE_MDY + static_cast<win::UINT>(format == 1 || format == 2 ? format : 0), m_menu, m_display,
                       false);
    m_nVideoSizeItem = ID_VIDEO_ORIGINAL;
    m_menu.CheckMenuRadioItem(ID_VIDEO_ORIGINAL, ID_VIDEO_FULL, ID_VIDEO_ORIGINAL, ui::MF_BYCOMMAND);
    DrawMenuBar();

    if (ui::CWnd* w = GetDlgItem(IDC_TIME_LABEL)) w->ShowWindow(ui::SW_HIDE);
    if (ui::CWnd* w = GetDlgItem(IDC_TIME)) w->ShowWindow(ui::SW_HIDE);
    // The box and the display's flag are set as a pair, so that what the box shows is what the
    // display does.
    CheckDlgButton(IDC_DVR_TIME_CHECK, ui::BST_CHECKED);
    m_display.SetRecorderTime(true);

    RegisterAnchors();
    // Remembered for WindowProc, which ignores size messages that merely repeat this size.
    if (QWidget* w = GetWidget()) m_openedSize = w->size();
    return TRUE;
}

// ---- Helpers ----------------------------------------------------------------

void CViewerDlg::OnWindowThread(std::function<void()> fn) {
    if (ui::IsGuiThread()) {
        fn();
        return;
    }
    const win::HWND self = m_hWnd;
    ui::RunOnGuiThread([this, self, fn = std::move(fn)] {
        // The window may be gone by the time this runs. The handle is looked up first, and the
        // members are touched only if it still belongs to this object.
        if (ui::CWnd::FromHandle(self) == this) fn();
    });
}

// Without a display thread the message is dropped, so callers need not check for one.
void CViewerDlg::PostToDisplay(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (m_thread) m_thread->PostThreadMessage(msg, wParam, lParam);
}

// Gives nullptr for an id that is not in the table, which OnCommand uses to tell playback buttons
// from other controls.
CSkinButton* CViewerDlg::PlayButton(int id) {
    for (size_t i = 0; i < std::size(kPlayButtons); ++i)
        if (kPlayButtons[i].id == id) return &m_buttons[i];
    return nullptr;
}

bool CViewerDlg::IsPressed(int id) const { return m_nPressed.load() == id; }

// m_nPressed is the one record of the playback state the window shows; IsPressed, IsPausedState
// and the menu are judged by it. An id that is none of the five below leaves them all unpressed.
void CViewerDlg::ShowPlayGroup(int pressed) {
    m_nPressed = pressed;
    // Every check-style button is drawn from the play group alone: Prev and
    // Next never stay pressed, and no click leaves a second button pressed.
    for (int id : {IDC_PLAY, IDC_PAUSE, IDC_REVERSE_PLAY, IDC_PREV, IDC_NEXT}) {
        if (CSkinButton* b = PlayButton(id)) {
            b->SetCheck(id == pressed ? ui::BST_CHECKED : ui::BST_UNCHECKED);
            b->Invalidate();
        }
    }
}

bool CViewerDlg::IsPausedState() const { return IsPressed(IDC_PAUSE); }

void CViewerDlg::EnablePlayControls(bool enable) {
    for (CSkinButton& b : m_buttons) b.EnableWindow(enable ? TRUE : FALSE);
    m_position.EnableWindow(enable ? TRUE : FALSE);
    m_speed.EnableWindow(enable ? TRUE : FALSE);
}

void CViewerDlg::ClearInfoPanel() { m_display.ClearInfoPanel(); }

void CViewerDlg::DispatchPendingMessages() { win::PumpPendingMessages(); }

// ---- Opening ----------------------------------------------------------------

win::BOOL CViewerDlg::OpenCurrentFile() {
    ShowReleasedState();
    std::string path, name;
    {
        // Path and name are copied under one lock so that they belong to the same file, and the
        // lock is released before message boxes or other calls.
        std::lock_guard<std::mutex> guard(m_pathLock);
        path = m_openPath;
        name = m_fileName;
    }
    const int kind = ViewerFileKindOf(path);
    if (kind < 0) {
        // A cause found for the failure picks its own text; without one the general INVALIDE text
        // is shown.
        const char* why = OpenFailureKey(OpenFailureOf(path));
        ui::MessageBox(this, m_texts.Text("MESSAGE", why ? why : "INVALIDE"), QString(), ui::MB_OK);
        m_display.SetFileName(QString());
        ClearInfoPanel();
        ShowReleasedState();
        m_shared.dwRecordCount = 0;
        m_display.SetIpChannel(0, 0);
        OnPaint();
        return FALSE;
    }
    // The panel names the new file at once and keeps nothing of the last.
    m_display.SetFileName(QString::fromStdString(name));
    ClearInfoPanel();
    m_position.SetPos(0);
    m_nFileKind = kind;
    m_display.SetFileKind(kind);
    // A still needs no play state and no record reset, so it leaves before those steps.
    if (kind == VIEWER_FILE_STILL) {
        PostToDisplay(WM_VIEWER_OPEN_JPG, 0, 0);
        return TRUE;
    }
    m_display.ZeroShownRecord();
    ShowPlayGroup(IDC_PLAY);
    // The pause goes out ahead of the request to open, so whatever was playing is told to stop
    // before the new file is asked for.
    PostCommand(VCMD_PAUSE);
    PostToDisplay(kind == VIEWER_FILE_EXP ? WM_VIEWER_OPEN_EXP : WM_VIEWER_OPEN_AVI, 0, 0);
    return TRUE;
}

// Pauses while the user chooses. Cancelling does not resume: a loaded file stays paused even if it
// was playing before, and with none loaded the buttons are released.
void CViewerDlg::OnFileOpen() {
    ShowPausedState();
    PostCommand(VCMD_PAUSE);
    ui::CFileDialog dialog(TRUE, QString(), QString("./"), ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                           "ZR DVR Export Files (*.exp)|*.exp|ZR DVR avi Files (*.avi)|*.avi|JPEG Files (*.jpg)|*.jpg|"
                           "All Files (*.*)|*.*||",
                           this);
    if (dialog.DoModal() != ui::IDOK) {
        ShowReleasedState();
        if (m_bFileLoaded) {
            ShowPausedState();
            PostCommand(VCMD_PAUSE);
        }
        return;
    }
    StorePath(dialog.GetPathName().toStdString());
    m_display.SetLabels(0, std::string(), std::string());
    // A running scan gets the chance to end before the old file is closed beneath it.
    WaitDisplayIdle();
    if (m_bFileLoaded) {
        if (m_thread) m_thread->CloseFile();
    } else {
        if (m_thread) m_thread->ResetPlayback();
        m_bFileLoaded = true;
    }
    EnablePlayControls(OpenCurrentFile() && IsPlayable(m_nFileKind.load()));
    m_display.DrawBackground();
    Invalidate();
    m_display.ClearShownTexts();
}

// Raises bWaitingForScan and waits up to 5000 ms for the scan to end, then 100 ms more. It returns
// after the time limit too, so callers cannot take it as proof that the thread is idle.
void CViewerDlg::WaitDisplayIdle() {
    CDisplayThread* thread = m_thread.get();
    if (!thread || !thread->ScanBusy()) return;
    m_shared.bWaitingForScan = true;
    ui::GuiWaitFor([thread] { return !thread->ScanBusy(); }, 5000);
    win::ClockSleep(100);
    m_shared.bWaitingForScan = false;
}

// ---- What the display thread asks -------------------------------------------

std::string CViewerDlg::GetFileName() {
    std::lock_guard<std::mutex> guard(m_pathLock);
    return m_openPath;
}

// The action is carried out before the box opens, so playback is already paused or stopped while
// the user reads. A call from the display thread waits until the box has been closed. An action
// other than pause or stop just shows the text.
void CViewerDlg::ShowMessage(const char* section, const char* key, int action) {
    const std::string s = section, k = key;
    auto show = [this, s, k, action] {
        if (action == VIEWER_ACTION_PAUSE) {
            ShowPausedState();
            PostCommand(VCMD_PAUSE);
        } else if (action == VIEWER_ACTION_STOP) {
            PostCommand(VCMD_STOP);
            ShowReleasedState();
            if (m_thread) m_thread->DropKeptPicture();
            m_display.DrawBackground();
            m_position.SetPos(0);
        }
        ui::MessageBox(this, m_texts.Text(s.c_str(), k.c_str()), m_texts.Text("MESSAGE", "INFO"), ui::MB_OK);
    };
    if (ui::IsGuiThread()) show();
    else ui::RunOnGuiThreadSync(show);
}

// Must be given 16 readable bytes, which are copied so that the question can be asked on the
// window's thread while the caller waits for the answer. The button pressed before comes back only
// when the password is accepted; otherwise the play group stays released.
bool CViewerDlg::AskPassword(const uint8_t digest[16]) {
    std::array<uint8_t, 16> stored;
    std::copy(digest, digest + 16, stored.begin());
    return ui::CallOnGuiThread<bool>(
        [this, stored] {
            // Nothing plays while the file waits for its password.
            const int pressed = m_nPressed.load();
            ShowReleasedState();
            CPasswordDlg dialog(m_texts, this);
            dialog.SetDigest(stored.data());
            const bool accepted = dialog.DoModal() == ui::IDOK;
            if (accepted) ShowPlayGroup(pressed);
            return accepted;
        },
        false);
}

void CViewerDlg::EnableCheckBox(bool enabled) {
    OnWindowThread([this, enabled] { m_watermark.EnableWindow(enabled ? TRUE : FALSE); });
}

void CViewerDlg::SetAviFileInfo(const AviFileFacts& facts) {
    // The title may fill its field without a closing zero, so its length is bounded by the size of
    // the field.
    const std::string title(facts.szTitle, strnlen(facts.szTitle, sizeof facts.szTitle));
    // An empty title gives an empty list, not a list holding one empty title.
    m_display.SetCameraTitles(title.empty() ? std::vector<std::string>() : std::vector<std::string>{title},
                              facts.dwVersion, 0);
    m_display.SetIpChannel(facts.nIpChannelFlag, facts.nIpNumber);
    m_display.SetRecorderZone(facts.bHasZone ? &facts.zone : nullptr);
    m_display.SetStandardHidden(facts.bStandardHidden);
    // Without a zone the words are zeroed, so the shown record does not keep the zone of an
    // earlier file. The function refers to facts, which has to stay valid until it has run.
    m_display.EditShownRecord([&facts](tagJpegInfo& record) {
        if (facts.bHasZone) StoreTimeZoneWords(facts.zone, record.zone);
        else std::memset(record.zone, 0, sizeof record.zone);
    });
}

// Clears what the panel shows and nothing more: the stored path and m_bFileLoaded stay as they
// are.
void CViewerDlg::ForgetFile() {
    OnWindowThread([this] {
        m_display.SetFileName(QString());
        ClearInfoPanel();
    });
}

// Sets the box and the display's flag in one step on the window's thread, so the two cannot be
// seen apart by other window code.
void CViewerDlg::SetRecorderTimeBox(bool enabled, bool checked) {
    OnWindowThread([this, enabled, checked] {
        m_dvrTime.EnableWindow(enabled ? TRUE : FALSE);
        m_dvrTime.SetCheck(checked ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        m_display.SetRecorderTime(checked);
    });
}

void CViewerDlg::EnablePlayButtons(bool enabled) {
    OnWindowThread([this, enabled] { EnablePlayControls(enabled); });
}

void CViewerDlg::ShowSearching(bool shown) {
    // Set at once, before the window work has run, because it also blocks the sliders and greys
    // the save and print items. The mouse is captured while the notice is shown and released
    // before it is hidden.
    m_bSearching = shown;
    OnWindowThread([this, shown] {
        if (!m_searching) return;
        if (shown) {
            m_searching->CenterWindow(this);
            m_searching->ShowWindow(ui::SW_SHOW);
            SetCapture();
        } else {
            ReleaseCapture();
            m_searching->ShowWindow(ui::SW_HIDE);
        }
    });
}

void CViewerDlg::UpdatePosition(uint32_t frameIndex) {
    // The count, direction and step flags are read on the calling thread, so the work on the
    // window's thread judges this frame by the state it was reported in.
    const uint32_t count = m_shared.dwRecordCount.load();
    const int direction = m_shared.nDirection.load();
    const bool stepForward = m_thread && m_thread->StepForward();
    const bool stepBackward = m_thread && m_thread->StepBackward();
    OnWindowThread([this, frameIndex, count, direction, stepForward, stepBackward] {
        if (count == 0) return;
        // The position is a percentage: frame 50 of 200 gives 5000 / 200 = 25. The product is made
        // in 64 bits because a large index times 100 would overflow 32, and the result is held at
        // 100. The test for a zero count above protects the division.
        m_position.SetPos(static_cast<int>(std::min<uint64_t>(uint64_t(frameIndex) * 100 / count, 100)));
        // Playback going forward ends at the count and going backward at 0. A single step in the
        // current direction also ends paused, after its one picture.
        const bool atEnd = direction == 0 ? (frameIndex == count || stepForward) : (frameIndex == 0 || stepBackward);
        if (atEnd) ShowPausedState();
    });
}

void CViewerDlg::UpdateSpeed() {
    const ViewerSpeed& speed = ViewerSpeedAt(m_speed.GetPos());
    // A drag reports the same position many times; stopping here keeps the shared value and the
    // text from being set again.
    if (speed.value == m_shared.nSpeed.load()) return;
    m_shared.nSpeed = speed.value;
    SetDlgItemText(IDC_SPEED_TEXT, speed.text);
}

void CViewerDlg::OnPlaybackTick(win::UINT timerId) {
    // A tick that was already queued for an earlier timer carries another id and is ignored.
    if (timerId == 0 || timerId != m_timer.m_uTimerId) return;
    // One arming gives one tick: the timer is stopped before the work, and the next tick comes
    // after it has been armed again.
    m_timer.Kill();
    CDisplayThread* thread = m_thread.get();
    if (!thread || !thread->IsPlaying()) return;
    m_shared.bTickBusy = true;
    // Starts as "go on", so a kind that does not play on the timer does not cause a pause. A tick
    // function that returns 0 has playback paused below.
    int result = 1;
    const bool forward = m_shared.nDirection.load() == 0;
    switch (thread->FileType()) {
    case VIEWER_FILE_EXP: result = forward ? thread->TickExpForward() : thread->TickExpReverse(); break;
    case VIEWER_FILE_AVI: result = forward ? thread->TickAviForward() : thread->TickAviReverse(); break;
    default: break;  // nothing else plays on the timer
    }
    m_shared.bTickBusy = false;
    if (result == 0) PostCommand(VCMD_PAUSE);
}

// ---- Commands ----------------------------------------------------------------

void CViewerDlg::OnPlaybackButton(win::UINT id) {
    // The slider's percentage decides whether there is anywhere to go: at 100 Play and Next do
    // nothing while Reverse play still works, and at 0 it is the other way round.
    const int at = m_position.GetPos();
    switch (id) {
    // At the end a button cannot move to (Play, Next at 100; Reverse play,
    // Prev at 0) a click changes nothing: the picture and the play group stay.
    case IDC_PLAY:
        if (at != 100) {
            ShowPlayGroup(IDC_PLAY);
            PostCommand(VCMD_PLAY);
        }
        break;
    case IDC_PAUSE:
        ShowPausedState();
        PostCommand(VCMD_PAUSE);
        break;
    case IDC_REVERSE_PLAY:
        if (at != 0) {
            ShowPlayGroup(IDC_REVERSE_PLAY);
            PostCommand(VCMD_REVERSE);
        }
        break;
    case IDC_STOP:
        ShowReleasedState();
        m_position.SetPos(0);
        PostCommand(VCMD_STOP);
        m_display.DrawBackground();
        break;
    case IDC_NEXT:
        // Next is ignored during forward play, and Prev during reverse play. A step releases the
        // play group first, and UpdatePosition shows the paused state once the stepped picture is
        // reported.
        if (!IsPressed(IDC_PLAY) && at != 100) {
            ShowReleasedState();
            PostCommand(VCMD_STEP_FORWARD);
        }
        break;
    case IDC_PREV:
        if (!IsPressed(IDC_REVERSE_PLAY) && at != 0) {
            ShowReleasedState();
            PostCommand(VCMD_STEP_BACKWARD);
        }
        break;
    case IDC_FIRST:
        ShowPausedState();
        m_position.SetPos(0);
        PostCommand(VCMD_FIRST);
        break;
    case IDC_END:
        ShowPausedState();
        m_position.SetPos(100);
        PostCommand(VCMD_LAST);
        break;
    default: break;
    }
}

void CViewerDlg::OnCommand(win::UINT id, win::UINT code) {
    const int kind = m_nFileKind.load();
    const bool loaded = m_bFileLoaded.load();
    if (!loaded || kind == VIEWER_FILE_STILL) ShowReleasedState();
    const bool playable = loaded && (kind == VIEWER_FILE_EXP || kind == VIEWER_FILE_AVI);
    // The range alone might let in ids that are not playback buttons, so the table has the last
    // word. What fails here goes on to the menus and options below.
    if (id >= IDC_PLAY && id <= IDC_PREV && PlayButton(static_cast<int>(id))) {
        // A click counts only for a loaded recording whose records are known; until dwRecordCount
        // is set there is nothing to move through.
        if (playable && m_shared.dwRecordCount.load() != 0 && code == ui::BN_CLICKED) OnPlaybackButton(id);
        ShowPlayGroup(m_nPressed.load());  // undoes the toggle of a click that pressed nothing
        return;
    }
    if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST) {
        m_language.OnLanguage(id, *this, m_menu, &m_display);
        DrawMenuBar();
        return;
    }
    switch (id) {
    case ID_FILE_OPEN: OnFileOpen(); break;
    case ID_FILE_PRINT: OnFilePrint(); break;
    case ID_FILE_JPEG: OnJpegSave(); break;
    case ID_FILE_EXIT: OnExit(false); break;
    case ID_VIDEO_ORIGINAL:
    case ID_VIDEO_FULL: OnVideoSize(id); break;
    case ID_DATE_MDY:
    case ID_DATE_DMY:
    case ID_DATE_YMD:
        // The last argument tells whether a paused recording is on show, the case in which a
        // picture stands still and has to be drawn again for the new format to appear.
        if (OnViewerDateFormat(id, m_menu, m_display, playable && IsPausedState())) PostCommand(VCMD_REDRAW);
        break;
    case ID_APP_ABOUT: ShowAbout(); break;
    case IDC_WATERMARK_CHECK:
    case IDC_DVR_TIME_CHECK:
        if (code == ui::BN_CLICKED) OnOptionClicked(static_cast<int>(id));
        break;
    default: break;
    }
}

void CViewerDlg::OnOptionClicked(int id) {
    const bool checked = IsDlgButtonChecked(id) == ui::BST_CHECKED;
    if (id == IDC_WATERMARK_CHECK) {
        PostCommand(checked ? VCMD_CHECK_ON : VCMD_CHECK_OFF);
        return;
    }
    m_display.SetRecorderTime(checked);
    const int kind = m_nFileKind.load();
    // The display's flag has been changed by now in each case. Only a paused recording needs more:
    // its shown time is converted and the picture drawn again.
    if (!IsPausedState() || !m_bFileLoaded || (kind != VIEWER_FILE_EXP && kind != VIEWER_FILE_AVI)) return;
    m_display.ConvertShownTime(kind == VIEWER_FILE_EXP);
    PostCommand(VCMD_REDRAW);
}

void CViewerDlg::OnVideoSize(win::UINT item) {
    const int mode = item == ID_VIDEO_FULL ? VIDEO_SIZE_FULL : VIDEO_SIZE_ORIGINAL;
    // The tick in the menu is set before the early return, so picking the current mode again
    // changes nothing but still leaves the menu right.
    m_menu.CheckMenuRadioItem(ID_VIDEO_ORIGINAL, ID_VIDEO_FULL, item, ui::MF_BYCOMMAND);
    m_nVideoSizeItem = static_cast<int>(item);
    if (mode == m_display.VideoSizeMode()) return;
    m_display.SetVideoSizeMode(mode);
    m_display.DrawBackground();
    PostCommand(VCMD_REDRAW);
}

void CViewerDlg::ShowAbout() {
    CAboutDlg about(m_texts, this);
    about.DoModal();
}

// Worked out anew when a menu opens, so the items follow the play state without being updated
// elsewhere. Saving as JPEG needs a paused recording; printing also works for a still that can be
// printed; during a search both are grey.
void CViewerDlg::OnInitMenuPopup() {
    const win::UINT grey = ui::MF_BYCOMMAND | ui::MF_GRAYED, enable = ui::MF_BYCOMMAND | ui::MF_ENABLED;
    const int kind = m_nFileKind.load();
    const bool loaded = m_bFileLoaded.load();
    win::UINT jpeg = grey, print = grey;
    if (m_bSearching) {
        jpeg = print = grey;
    } else if (loaded && kind == VIEWER_FILE_STILL) {
        print = m_bStillPrintable ? enable : grey;
    } else if (loaded && (kind == VIEWER_FILE_EXP || kind == VIEWER_FILE_AVI) && IsPausedState()) {
        jpeg = print = enable;
    }
    m_menu.EnableMenuItem(ID_FILE_JPEG, jpeg);
    m_menu.EnableMenuItem(ID_FILE_PRINT, print);
}

void CViewerDlg::OnPaint() {
    m_display.DrawBackground();
    const bool shown = IsPressed(IDC_PAUSE) || IsPressed(IDC_PLAY) || IsPressed(IDC_REVERSE_PLAY);
    // The background has just covered the picture, so the thread is asked to draw it again. After
    // Stop no button of the three is pressed and a recording is left as plain background; a still
    // is asked for regardless.
    if ((m_bFileLoaded && shown) || m_nFileKind.load() == VIEWER_FILE_STILL) PostCommand(VCMD_REDRAW);
}

void CViewerDlg::OnSized() {
    // Nothing to pause without a file, during a scan or when already paused. Otherwise a resize
    // pauses playback, and the user has to start it again.
    if (!m_bFileLoaded || (m_thread && m_thread->ScanBusy()) || IsPressed(IDC_PAUSE)) return;
    ShowPausedState();
    PostCommand(VCMD_PAUSE);
}

ui::LRESULT CViewerDlg::OnSliderMoving(int id, int position) {
    if (m_bSearching) return 0;
    if (id == IDC_POSITION_SLIDER) {
        // Dragging just remembers the position and keeps playback paused. The jump is made once,
        // in OnSliderMoved, when the slider is let go.
        m_nSliderDrag = position;
        ShowPausedState();
        PostCommand(VCMD_PAUSE);
    } else if (id == IDC_SPEED_SLIDER) {
        UpdateSpeed();
    }
    return 0;
}

ui::LRESULT CViewerDlg::OnSliderMoved(int id) {
    if (id == IDC_POSITION_SLIDER) {
        const uint32_t count = m_shared.dwRecordCount.load();
        // Let go at 100, the slider stays at the end and playback stays paused. An empty recording
        // is not moved through either.
        if (count != 0 && m_nSliderDrag != 100) {
            // Turns the percentage back into a record: 25 of 400 records gives 25 * 400 / 100 =
            // 100. The 64-bit product avoids overflow for large counts. Playing goes on from
            // there, whatever the state before the drag.
            PostCommand(VCMD_SEEK, static_cast<win::LPARAM>(int64_t(m_nSliderDrag) * count / 100));
            ShowPlayGroup(IDC_PLAY);
        }
    } else if (id == IDC_SPEED_SLIDER) {
        UpdateSpeed();
    }
    return 0;
}

// ---- Stills ------------------------------------------------------------------

void CViewerDlg::OnFilePrint() { PrintStill(*this); }

void CViewerDlg::OnJpegSave() {
    CJpegExport dialog(*this, this);
    dialog.DoModal();
}

// Returns false without a display thread, and the output arguments are then left untouched.
bool CViewerDlg::CopyShownPicture(std::vector<uint8_t>& out, int* width, int* height, bool withBars) {
    return m_thread && m_thread->CopyKeptPicture(out, width, height, withBars);
}

bool CViewerDlg::RecorderTimeChecked() { return IsDlgButtonChecked(IDC_DVR_TIME_CHECK) == ui::BST_CHECKED; }

// Builds the name from the time of the shown picture, not from the clock: year 2009, month 3, day
// 5 at 14:07:09 gives "090305_140709". There is no extension, and two pictures from the same
// second get the same name.
std::string CViewerDlg::MakeStillFileName() const {
    const win::SYSTEMTIME t = m_display.ShownTime().time;
    char name[32];
    std::snprintf(name, sizeof(name), "%02d%02d%02d_%02d%02d%02d", t.wYear % 100, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return name;
}

// Makes the folder when it is missing. If that fails the user is told, but the path is returned
// all the same, so a caller must still expect writing there to fail.
std::string CViewerDlg::GetStillFolder() {
    const std::string folder = win::ExportRootFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) ui::MessageBox(this, m_texts.Text("MESSAGE", "NODIRECTORY"), QString(), ui::MB_OK);
    }
    return folder;
}

// ---- Closing -----------------------------------------------------------------

void CViewerDlg::OnExit(bool cancel) {
    WaitDisplayIdle();
    PostCommand(VCMD_PAUSE);
    if (!cancel) win::ClockSleep(200);
    if (m_thread) m_thread->ResetPlayback();
    if (cancel) win::ClockSleep(100);
    PostToDisplay(win::WM_QUIT, 0, 0);
    m_bQuitPosted = true;
    EndDialog(cancel ? ui::IDCANCEL : ui::IDOK);
}

void CViewerDlg::OnCancel() { OnExit(true); }

void CViewerDlg::WaitDisplayThreadEnd() {
    CDisplayThread* thread = m_thread.get();
    if (!thread) return;
    if (!m_bQuitPosted) {
        // Ended without Exit or closing: the same stop, without the waits.
        thread->ResetPlayback();
        PostToDisplay(win::WM_QUIT, 0, 0);
        m_bQuitPosted = true;
    }
    // Messages have to be handled during the wait, because the display thread may itself be
    // waiting in ShowMessage or AskPassword for this thread. After 10000 ms the wait gives up and
    // the thread object is released anyway.
    win::PumpWaitFor([thread] { return !thread->IsStillActive(); }, 10000);
    m_thread.reset();
}

// ---- Messages ----------------------------------------------------------------

win::BOOL CViewerDlg::PreTranslateMessage(ui::MSG* msg) {
    // Enter and Escape go to the focused control and never end the window.
    if (msg->message == win::WM_KEYDOWN && (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE)) return FALSE;
    return CResizeDlg::PreTranslateMessage(msg);
}

ui::LRESULT CViewerDlg::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case WM_SLIDER_MOVING: return OnSliderMoving(static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_SLIDER_MOVED: return OnSliderMoved(static_cast<int>(wParam));
    case win::WM_COMMAND:
        OnCommand(ui::LOWORD(wParam), ui::HIWORD(wParam));
        // The base class sees the command as well, after the viewer has acted on it.
        return CResizeDlg::WindowProc(msg, wParam, lParam);
    case win::WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command for itself, so they are masked off on
        // both sides before comparing.
        if ((wParam & 0xFFF0) == (ID_APP_ABOUT & 0xFFF0)) {
            ShowAbout();
            return 0;
        }
        break;
    case ui::WM_INITMENUPOPUP: {
        // The base class goes first, so the viewer's own greying of the items has the last word.
        const ui::LRESULT r = CResizeDlg::WindowProc(msg, wParam, lParam);
        OnInitMenuPopup();
        return r;
    }
    case win::WM_PAINT: {
        const ui::LRESULT r = CResizeDlg::WindowProc(msg, wParam, lParam);
        // Drawn over what the base class has painted, and only between the end of the basic set-up
        // and the start of the destructor, while the timer has its owner.
        if (m_timer.m_pOwner) OnPaint();
        return r;
    }
    case win::WM_SIZE: {
        const ui::LRESULT r = CResizeDlg::WindowProc(msg, wParam, lParam);
        // Only a change of size pauses (not the late notice of the size the
        // window opened at).
        const QSize size(ui::LOWORD(static_cast<uintptr_t>(lParam)), ui::HIWORD(static_cast<uintptr_t>(lParam)));
        if (m_timer.m_pOwner && size != m_openedSize) {
            // An empty QSize matches no real window size, so from the first true change on each
            // size message counts, even one that returns to the opening size.
            m_openedSize = QSize();
            OnSized();
        }
        return r;
    }
    default: break;
    }
    return CResizeDlg::WindowProc(msg, wParam, lParam);
}

}  // namespace tavelo
