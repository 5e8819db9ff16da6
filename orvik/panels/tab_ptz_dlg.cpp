/*
 * Runs the camera control pad: it draws the pad and its number field and turns key presses into
 * numbered commands for the selected site. A press on a pad key arrives in OnPadButtonDown, passes
 * the checks in SendPtzControl and leaves through Send; a held arrow repeats by timer until
 * StopPtzCommand. Digit and mode keys arrive as clicks in WindowProc, where the digits fill a
 * three-place number and the mode flags decide what the centre key does with it. OnInitDialog has
 * to run first, since it creates the keys that the layout and enable methods act on.
 */
#include "orvik/panels/tab_ptz_dlg.h"

#include <QPainter>

#include <cstdlib>

#include "imports/yarrik/config_file_io.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/camera_ptz.h"
#include "orvik/panels/panel_host.h"
#include "platform/ui/bitmap_resource.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/modal_service.h"

namespace orvik {

namespace {

// PTZ codes.
enum : int {
    PTZ_MODE_ON = 501,
    PTZ_MODE_OFF = 502,
    PTZ_FOCUS_IN = 511,
    PTZ_FOCUS_OUT = 512,
    PTZ_ZOOM_IN = 513,
    PTZ_ZOOM_OUT = 514,
    PTZ_UP = 515,
    PTZ_DOWN = 516,
    PTZ_LEFT = 517,
    PTZ_RIGHT = 518,
    PTZ_IRIS_OPEN = 531,
    PTZ_IRIS_CLOSE = 532,
    PTZ_PRESET_SET = 533,
    PTZ_PRESET_CLEAR = 534,
    PTZ_PRESET_MOVE = 535,
    PTZ_TOUR_ON = 536,
    PTZ_STOP = 537,
    PTZ_SETUP_ON = 538,
    PTZ_SETUP_OFF = 539,
    PTZ_PRESET_GO = 540,
    // Ends the movement of a held key and also a running tour, so one code serves both.
    PTZ_SPEED = 541,
};

// Pad bitmaps by panel kind, the speed bars 230..234.
constexpr ui::UINT kPadBitmap[4] = {186, 186, 227, 235};
constexpr ui::UINT kSpeedBitmapFirst = 230;

// Where a key lies and where its row of state images starts in
// Image\ptz_button.bmp.
struct KeyPlace {
    ui::UINT id;
    int x, y, w, h;
    // Top left corner of the key's first image. Four state images of width w lie side by side: the
    // up key is 20 wide and starts at 0, so the down key in the same row starts at 80.
    int imageX, imageY;
    int shift;  // which geometry offset the y takes: 0 none, 'a', 'b'
};

// The twelve pad keys in declaration order, then the centre key.
constexpr ui::UINT kPadKeyIds[12] = {IDC_PTZ_UP,        IDC_PTZ_RIGHT,      IDC_PTZ_LEFT,     IDC_PTZ_DOWN,
                                     IDC_PTZ_ZOOM_IN,   IDC_PTZ_ZOOM_OUT,   IDC_PTZ_FOCUS_IN, IDC_PTZ_FOCUS_OUT,
                                     IDC_PTZ_IRIS_OPEN, IDC_PTZ_IRIS_CLOSE, IDC_PTZ_SPEED_UP, IDC_PTZ_SPEED_DOWN};

// The order in which a press is tested against the keys.
constexpr ui::UINT kHitOrder[12] = {IDC_PTZ_LEFT,      IDC_PTZ_UP,         IDC_PTZ_DOWN,     IDC_PTZ_RIGHT,
                                    IDC_PTZ_ZOOM_IN,   IDC_PTZ_ZOOM_OUT,   IDC_PTZ_FOCUS_IN, IDC_PTZ_FOCUS_OUT,
                                    IDC_PTZ_IRIS_OPEN, IDC_PTZ_IRIS_CLOSE, IDC_PTZ_SPEED_UP, IDC_PTZ_SPEED_DOWN};

// Both speed keys share one code, so SendPtzControl tells them apart by the key id. 0 means that
// the id has no command and nothing is sent.
int CodeOfKey(ui::UINT id) {
    switch (id) {
    case IDC_PTZ_UP: return PTZ_UP;
    case IDC_PTZ_DOWN: return PTZ_DOWN;
    case IDC_PTZ_LEFT: return PTZ_LEFT;
    case IDC_PTZ_RIGHT: return PTZ_RIGHT;
    case IDC_PTZ_ZOOM_IN: return PTZ_ZOOM_IN;
    case IDC_PTZ_ZOOM_OUT: return PTZ_ZOOM_OUT;
    case IDC_PTZ_FOCUS_IN: return PTZ_FOCUS_IN;
    case IDC_PTZ_FOCUS_OUT: return PTZ_FOCUS_OUT;
    case IDC_PTZ_IRIS_OPEN: return PTZ_IRIS_OPEN;
    case IDC_PTZ_IRIS_CLOSE: return PTZ_IRIS_CLOSE;
    case IDC_PTZ_SPEED_UP:
    case IDC_PTZ_SPEED_DOWN: return PTZ_SPEED;
    default: return 0;
    }
}

// Only the four arrows have a held direction. The other keys give PTZ_HELD_NONE, so
// OnPadButtonDown starts no repeat timer for them.
int HeldDirectionOfKey(ui::UINT id) {
    switch (id) {
    case IDC_PTZ_LEFT: return PTZ_HELD_LEFT;
    case IDC_PTZ_RIGHT: return PTZ_HELD_RIGHT;
    case IDC_PTZ_UP: return PTZ_HELD_UP;
    case IDC_PTZ_DOWN: return PTZ_HELD_DOWN;
    default: return PTZ_HELD_NONE;
    }
}

// Inverse of HeldDirectionOfKey for the repeat timer. 0 stands for no key, and OnTimer then sends
// nothing.
ui::UINT KeyOfHeldDirection(int direction) {
    switch (direction) {
    case PTZ_HELD_LEFT: return IDC_PTZ_LEFT;
    case PTZ_HELD_RIGHT: return IDC_PTZ_RIGHT;
    case PTZ_HELD_UP: return IDC_PTZ_UP;
    case PTZ_HELD_DOWN: return IDC_PTZ_DOWN;
    default: return 0;
    }
}

// The strip's state images: 0 normal, 1 hover and checked, 2 pressed, 3 disabled.
SKIN_STRIP StripAt(const CDibImage& strip, int x, int y, int w, int h) {
    SKIN_STRIP s{};
    s.index[SKIN_DISABLED] = 3;
    s.index[SKIN_NORMAL] = 0;
    s.index[SKIN_PRESSED] = 2;
    s.index[SKIN_HOVER] = 1;
    s.index[SKIN_FOCUSED] = 0;
    // A pointer, not a copy: the image must stay alive as long as the strip description is in use.
    s.strip = &strip;
    s.xOrigin = x;
    s.yOrigin = y;
    s.width = w;
    s.height = h;
    return s;
}

// The right and bottom edges lie outside, as usual for a RECT, so of two keys that touch only one
// claims a press on the shared edge.
bool Contains(const ui::RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

CTabPTZDlg::CTabPTZDlg(IPanelHost& host) : CTabPage(156), m_host(host) {}

CTabPTZDlg::~CTabPTZDlg() = default;

// Tries the pad keys, then the digit keys, whose place in the array is the id's offset from
// IDC_PTZ_PRESET_1. An id that belongs to no key gives the centre key and no error, so callers
// have to pass a valid id.
CSkinButton& CTabPTZDlg::GetButton(ui::UINT id) {
    if (CPtzButton* pad = GetPadButton(id)) return *pad;
    if (id >= IDC_PTZ_PRESET_1 && id <= IDC_PTZ_PRESET_0) return m_presetKeys[id - IDC_PTZ_PRESET_1];
    switch (id) {
    case IDC_PTZ_SET: return m_btnSet;
    case IDC_PTZ_CLEAR: return m_btnClear;
    case IDC_PTZ_MOVE: return m_btnMove;
    case IDC_PTZ_TOUR: return m_btnTour;
    case IDC_PTZ_SETUP: return m_btnSetup;
    default: return m_btnCenter;
    }
}

// Key i carries the id kPadKeyIds[i], as CreateKeys gave it. Ids outside that table give null, the
// centre key's among them.
CPtzButton* CTabPTZDlg::GetPadButton(ui::UINT id) {
    for (size_t i = 0; i < m_padKeys.size(); ++i) {
        if (kPadKeyIds[i] == id) return &m_padKeys[i];
    }
    return nullptr;
}

int CTabPTZDlg::SelectedSite() const { return m_host.GetSiteStore().GetTileMap().GetSelectedSite(); }

int CTabPTZDlg::SelectedCamera() const { return m_host.GetSiteStore().GetTileMap().GetSelectedCamera(); }

bool CTabPTZDlg::CameraHasPtz(int site, int camera) const {
    return SiteCameraHasPtz(m_host.GetSiteStore(), site, camera);
}

// Gives 0 when the tile, site or camera is missing, so the server control is not asked about a
// negative site and PaintPad takes the first bitmap.
int CTabPTZDlg::PanelKindForSelection() const {
    CSiteInfo& store = m_host.GetSiteStore();
    const int site = SelectedSite();
    if (store.GetTileMap().GetSelectedTile() < 0 || site < 0 || SelectedCamera() < 0) return 0;
    return m_host.GetServerControl().GetPtzPanelKind(site);
}

// The site is read at the moment of the call. Apart from PTZ_SPEED, which passes 1, value is the
// camera; value2 is -1 unless a speed or a preset number goes with the code.
int CTabPTZDlg::Send(int code, uint32_t value, int32_t value2) {
    return m_host.GetServerControl().SendPtzCommand(SelectedSite(), code, value, value2);
}

void CTabPTZDlg::ShowNoChannelBox() { ui::AfxMessageBox(m_strNoChannel); }

// Posted, not sent, so the caller goes on at once and the view window takes the message from its
// queue later.
void CTabPTZDlg::PostShowResult(int code) {
    win::PostMessage(m_host.GetViewWindow(), WM_SHOW_RESULT, static_cast<ui::WPARAM>(code), 4);
}

// A camera outside 0 to kCameras - 1 answers FALSE, so callers may pass the negative camera of an
// empty selection.
ui::BOOL CTabPTZDlg::IsTourRunning(int camera) const {
    return camera >= 0 && camera < kCameras ? m_bTourRunning[static_cast<size_t>(camera)] : FALSE;
}

QString CTabPTZDlg::GetPresetNumber() const { return QString::fromUtf16(m_szPresetNumber, 3); }

void CTabPTZDlg::SetEntryValues(uint16_t value) { m_entryValues.fill(value); }

// The places hold digit characters, not numbers: OnPresetNumber subtracts u'0' from them, so they
// must contain digits before the first key is pressed.
void CTabPTZDlg::ResetPresetNumber() { m_szPresetNumber[0] = m_szPresetNumber[1] = m_szPresetNumber[2] = u'0'; }

ui::BOOL CTabPTZDlg::OnInitDialog() {
    if (!CTabPage::OnInitDialog()) return FALSE;
    m_bHeld = FALSE;
    m_wndGroup.Create("Pan/Tilt/Zoom", ui::BS_GROUPBOX | ui::WS_VISIBLE, ui::RECT{0, 0, 264, 541}, this, IDC_PTZ_GROUP);
    m_wndPadPicture.Create("", ui::SS_BITMAP | ui::WS_VISIBLE, ui::RECT{kPadX, kPadY, kPadX + 163, kPadY + 418}, this,
                           IDC_PTZ_PAD_PICTURE);
    m_wndSpeedDisplay.Create("", ui::SS_BITMAP | ui::WS_VISIBLE, ui::RECT{95, 203, 95 + 75, 203 + 29}, this,
                             IDC_PTZ_SPEED_DISPLAY);
    // The middle of the range 1 to 5 that the speed keys can reach.
    m_nSpeed = 3;
    ResetPresetNumber();
    m_strNoChannel =
        QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(u"MESSAGE", u"ID_MSG_NOCHANNEL", u""));
    CreateKeys();
    // Must follow CreateKeys, because it moves the key windows. TRUE lays the pad out for kind 2
    // without reading the selection, so no tile needs to be chosen yet.
    LayoutPad(TRUE);
    return TRUE;
}

void CTabPTZDlg::CreateKeys() {
    // A dummy size for creation only; LayoutPad gives each key its real place.
    const ui::RECT none{0, 0, 1, 1};
    for (size_t i = 0; i < m_padKeys.size(); ++i) {
        m_padKeys[i].Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, none, this, kPadKeyIds[i]);
        // The key works on the page through this pointer. Both end together, since the keys are
        // members of the page.
        m_padKeys[i].SetPtzPad(this);
    }
    m_btnCenter.Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, none, this, IDC_PTZ_CENTER);
    for (size_t i = 0; i < m_presetKeys.size(); ++i) {
        m_presetKeys[i].Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, none, this,
                               static_cast<ui::UINT>(IDC_PTZ_PRESET_1 + i));
    }
    for (CSkinButton* b : {&m_btnSet, &m_btnClear, &m_btnMove, &m_btnTour, &m_btnSetup}) {
        const ui::UINT id = b == &m_btnSet     ? IDC_PTZ_SET
                            : b == &m_btnClear ? IDC_PTZ_CLEAR
                            : b == &m_btnMove  ? IDC_PTZ_MOVE
                            : b == &m_btnTour  ? IDC_PTZ_TOUR
                                               : IDC_PTZ_SETUP;
        b->Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, none, this, id);
    }
    m_btnSet.SetCheckStyle(SKIN_STYLE_RADIO);
    m_btnClear.SetCheckStyle(SKIN_STYLE_RADIO);
    m_btnMove.SetCheckStyle(SKIN_STYLE_RADIO);
    // Each of the three keys gets the full group, itself included. Tour and setup stay outside it,
    // as they are switched on and off independently.
    m_btnSet.SetRadioGroup({&m_btnSet, &m_btnClear, &m_btnMove});
    m_btnClear.SetRadioGroup({&m_btnSet, &m_btnClear, &m_btnMove});
    m_btnMove.SetRadioGroup({&m_btnSet, &m_btnClear, &m_btnMove});
    m_btnTour.SetCheckStyle(SKIN_STYLE_CHECK);
    m_btnSetup.SetCheckStyle(SKIN_STYLE_CHECK);
}

// Places the keys, gives them their images and shows those that the panel kind has. Later calls
// read the kind from the selected site, so the layout follows the selection and not a tile passed
// to the caller.
void CTabPTZDlg::LayoutPad(ui::BOOL initial) {
    int kind = 2;
    if (!initial) {
        CSiteInfo& store = m_host.GetSiteStore();
        const int site = SelectedSite();
        // With no tile or site selected the previous layout stays as it was, m_nPanelKind
        // included.
        if (store.GetTileMap().GetSelectedTile() < 0 || site < 0) return;
        kind = m_host.GetServerControl().GetPtzPanelKind(site);
    }
    m_nPanelKind = kind;
    const bool kind2 = kind == 2;
    // Kind 2 needs room for the speed keys at y 133 to 161. The arrows move up by 10, and the zoom
    // row moves down by 15 from 147 to 162, just below them; the digit and mode keys shift by 12
    // and 8.
    const int a = kind2 ? -10 : 0;
    const int b = kind2 ? 15 : 0;
    const int c = kind2 ? 12 : 0;
    const int d = kind2 ? 8 : 0;
    m_rcPreset = kind2 ? ui::RECT{86, 252, 144, 270} : ui::RECT{86, 240, 144, 258};
    // Loaded once and tried again at the next layout if it failed. Without it the keys are still
    // placed but get no images.
    if (!m_keyStrip.IsLoaded()) m_keyStrip.LoadFile("Image\\ptz_button.bmp");

    const KeyPlace keys[] = {
        {IDC_PTZ_UP, 71, 31 + a, 20, 14, 0, 0, 0},
        {IDC_PTZ_DOWN, 71, 110 + a, 20, 14, 80, 0, 0},
        {IDC_PTZ_LEFT, 36, 68 + a, 14, 20, 0, 14, 0},
        {IDC_PTZ_RIGHT, 113, 68 + a, 14, 20, 56, 14, 0},
        {IDC_PTZ_CENTER, 71, 68 + a, 20, 20, 112, 14, 0},
        {IDC_PTZ_SPEED_DOWN, 16, 133, 28, 28, 122, 85, 0},
        {IDC_PTZ_SPEED_UP, 120, 133, 28, 28, 121, 113, 0},
        {IDC_PTZ_ZOOM_OUT, 16, 147 + b, 28, 28, 0, 34, 0},
        {IDC_PTZ_ZOOM_IN, 120, 147 + b, 28, 28, 112, 34, 0},
        {IDC_PTZ_FOCUS_OUT, 16, 176 + b, 28, 28, 0, 34, 0},
        {IDC_PTZ_FOCUS_IN, 120, 176 + b, 28, 28, 112, 34, 0},
        {IDC_PTZ_IRIS_CLOSE, 16, 205 + b, 28, 28, 0, 34, 0},
        {IDC_PTZ_IRIS_OPEN, 120, 205 + b, 28, 28, 112, 34, 0},
        {IDC_PTZ_SET, 10, 321 + d, 70, 26, 0, 302, 0},
        {IDC_PTZ_CLEAR, 83, 321 + d, 70, 26, 0, 328, 0},
        {IDC_PTZ_MOVE, 10, 349 + d, 70, 26, 0, 354, 0},
        {IDC_PTZ_TOUR, 83, 349 + d, 70, 26, 0, 380, 0},
        {IDC_PTZ_SETUP, 46, 377 + d, 70, 26, 0, 406, 0},
    };
    for (const KeyPlace& k : keys) {
        CSkinButton& button = GetButton(k.id);
        button.MoveWindow(kPadX + k.x, kPadY + k.y, k.w, k.h);
        if (m_keyStrip.IsLoaded()) button.SetBitmaps(StripAt(m_keyStrip, k.imageX, k.imageY, k.w, k.h));
    }
    // The digit keys form two rows of five, while their images lie one below the other in steps of
    // 24. For i = 7 the column is 2, so x is 15 + 54 = 69 and the image starts at 182 + 48 = 230.
    // The first row's images end at 62 + 120 = 182, where the second row's begin.
    for (int i = 0; i < 10; ++i) {
        const int column = i % 5;
        const int y = i < 5 ? 262 + c : 288 + c;
        const int imageY = i < 5 ? 62 + 24 * column : 182 + 24 * column;
        CSkinButton& button = m_presetKeys[static_cast<size_t>(i)];
        button.MoveWindow(kPadX + 15 + 27 * column, kPadY + y, 25, 24);
        if (m_keyStrip.IsLoaded()) button.SetBitmaps(StripAt(m_keyStrip, 0, imageY, 25, 24));
    }
    const int speedShow = kind2 ? ui::SW_SHOW : ui::SW_HIDE;
    GetButton(IDC_PTZ_SPEED_UP).ShowWindow(speedShow);
    GetButton(IDC_PTZ_SPEED_DOWN).ShowWindow(speedShow);
    m_wndSpeedDisplay.ShowWindow(speedShow);
    // Kinds 1 and 2 can store presets. For the others only these three keys vanish; move, tour and
    // the digits remain visible.
    const int presetShow = kind == 1 || kind2 ? ui::SW_SHOW : ui::SW_HIDE;
    m_btnSet.ShowWindow(presetShow);
    m_btnClear.ShowWindow(presetShow);
    m_btnSetup.ShowWindow(presetShow);
    // The pad is painted anew over the display-area's height.
    Invalidate(TRUE);
}

// Only the group box follows the given size. The keys keep their fixed offsets from kPadX and
// kPadY.
void CTabPTZDlg::PlaceMainControl(int width, int height) {
    if (m_wndGroup.IsWindow()) m_wndGroup.MoveWindow(0, 0, width, height);
}

// Lays the pad out first, so a change of site also brings the right panel kind. The speed keys are
// not in the list and keep their state.
void CTabPTZDlg::EnablePad(ui::BOOL enable) {
    LayoutPad(FALSE);
    for (ui::UINT id : {IDC_PTZ_UP, IDC_PTZ_DOWN, IDC_PTZ_LEFT, IDC_PTZ_RIGHT, IDC_PTZ_ZOOM_IN, IDC_PTZ_ZOOM_OUT,
                        IDC_PTZ_FOCUS_IN, IDC_PTZ_FOCUS_OUT, IDC_PTZ_IRIS_OPEN, IDC_PTZ_IRIS_CLOSE, IDC_PTZ_CENTER}) {
        GetButton(id).EnableWindow(enable);
    }
}

// The tour key is left out on purpose of use: while a tour runs these controls are off, and the
// tour key is the one that can end it.
void CTabPTZDlg::EnablePresetControls(ui::BOOL enable) {
    for (CSkinButton* b : {&m_btnSet, &m_btnClear, &m_btnMove, &m_btnSetup}) b->EnableWindow(enable);
    for (CSkinButton& key : m_presetKeys) key.EnableWindow(enable);
}

// Clears the modes on the page only and sends nothing. The tour flag of the camera is untouched,
// so a caller that ends a tour has to clear m_bTourRunning itself.
void CTabPTZDlg::ResetPresetModes() {
    for (CSkinButton* b : {&m_btnSet, &m_btnClear, &m_btnMove, &m_btnTour}) b->SetCheck(0);
    m_bModeSet = m_bModeMove = m_bModeClear = FALSE;
    m_bPresetSetupRunning = FALSE;
}

void CTabPTZDlg::PaintPad() {
    const int kind = PanelKindForSelection();
    const ui::UINT id = kPadBitmap[kind >= 0 && kind <= 3 ? kind : 0];
    // The picture is rebuilt only when the bitmap id changes or none exists yet, since this runs
    // on every WM_PAINT.
    if (id != m_nPadBitmap || m_padImage.isNull()) {
        // Drawn through a memory bitmap of the pad's size; a missing
        // picture leaves the pad's face colour.
        QImage picture(163, 418, QImage::Format_RGB32);
        picture.fill(QColor(213, 213, 213));
        const QImage pad = ui::LoadBitmapResource(id);
        if (!pad.isNull()) {
            QPainter p(&picture);
            p.drawImage(0, 0, pad);
        }
        m_padImage = picture;
        m_nPadBitmap = id;
    }
    ComposePresetNumber();
}

void CTabPTZDlg::ComposePresetNumber() {
    if (m_padImage.isNull() || !m_wndPadPicture.IsWindow()) return;
    // Drawn on a copy, so m_padImage stays free of digits and the next number does not land on top
    // of the old one.
    QImage picture = m_padImage;
    {
        // The inner block ends the painter before the picture is turned into a bitmap below.
        QPainter p(&picture);
        const QRect box(m_rcPreset.left, m_rcPreset.top, m_rcPreset.right - m_rcPreset.left,
                        m_rcPreset.bottom - m_rcPreset.top);
        p.fillRect(box, QColor(213, 213, 213));
        ui::CFont font;
        font.CreatePixelFont("Tahoma", 13, ui::FW_BOLD);
        p.setFont(font.GetQFont());
        p.setPen(QColor(90, 90, 90));
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, GetPresetNumber());
    }
    ui::CBitmap bitmap;
    bitmap.FromImage(picture);
    m_wndPadPicture.SetBitmap(&bitmap);
}

// PaintPad already ends with ComposePresetNumber, so only one of the two paths is needed.
void CTabPTZDlg::DrawPresetNumber() {
    if (m_padImage.isNull()) PaintPad();
    else ComposePresetNumber();
}

// Takes a new speed, or -1 to redraw the current one. The speed is stored before the checks, so it
// is kept even when the selected panel has no speed display.
void CTabPTZDlg::DrawSpeedBar(int speed) {
    if (speed != -1) m_nSpeed = speed;
    if (m_host.GetSiteStore().GetTileMap().GetSelectedTile() < 0 || SelectedSite() < 0) return;
    if (m_host.GetServerControl().GetPtzPanelKind(SelectedSite()) != 2) return;
    // Speed 3 gives 230 + 2 = 232 and speed 5 gives 234. Speed 1 and values outside the range give
    // 230.
    const ui::UINT id =
        m_nSpeed >= 2 && m_nSpeed <= 5 ? kSpeedBitmapFirst + static_cast<ui::UINT>(m_nSpeed - 1) : kSpeedBitmapFirst;
    m_nSpeedBitmap = id;
    if (m_wndSpeedDisplay.IsWindow()) {
        ui::CBitmap bitmap;
        bitmap.FromImage(ui::LoadBitmapResource(id));
        m_wndSpeedDisplay.SetBitmap(&bitmap);
    }
    DrawPresetNumber();
}

// Finds the pressed key by its window rectangle, which is in screen coordinates like the point
// passed in. The first match in kHitOrder wins; a press beside all keys only clears the held flag.
void CTabPTZDlg::OnPadButtonDown(int screenX, int screenY) {
    for (ui::UINT id : kHitOrder) {
        CPtzButton* key = GetPadButton(id);
        if (!key || !key->IsWindow()) continue;
        ui::RECT r;
        key->GetWindowRect(&r);
        if (!Contains(r, screenX, screenY)) continue;
        // Set before the command goes out and for every pad key, so StopPtzCommand sends PTZ_STOP
        // after zoom, focus and iris presses as well as after arrows.
        m_bHeld = TRUE;
        if (const int direction = HeldDirectionOfKey(id); direction != PTZ_HELD_NONE) {
            m_nHeldDirection = direction;
            // The interval depends on the selected site and camera; zero or a negative answer
            // falls back to 500 ms, so the timer never gets an unusable period.
            const int interval = m_host.GetServerControl().GetPtzRepeatInterval(SelectedSite(), SelectedCamera());
            SetTimer(PTZ_REPEAT_TIMER, static_cast<ui::UINT>(interval > 0 ? interval : 500));
        }
        SendPtzControl(id);
        return;
    }
    m_bHeld = FALSE;
}

// Sends the command of one key after checking the selection. It serves both the first press and
// each timer repeat, so the checks run again on every tick and a selection that changes meanwhile
// is noticed.
void CTabPTZDlg::SendPtzControl(ui::UINT keyId) {
    const int code = CodeOfKey(keyId);
    if (code == 0) return;
    int newSpeed = m_nSpeed;
    if (keyId == IDC_PTZ_SPEED_UP) {
        // At either end of the range the press is dropped before any check or message box. Down
        // still works at 2 and leads to 1, the lowest speed.
        if (m_nSpeed >= 5) return;
        newSpeed = m_nSpeed + 1;
    } else if (keyId == IDC_PTZ_SPEED_DOWN) {
        if (m_nSpeed < 2) return;
        newSpeed = m_nSpeed - 1;
    }
    const int site = SelectedSite();
    const int camera = SelectedCamera();
    // No tile at all and a camera without PTZ bring the message box; a tile without a site or
    // camera is reported to the view window instead.
    if (m_host.GetSiteStore().GetTileMap().GetSelectedTile() < 0) {
        ShowNoChannelBox();
        return;
    }
    if (site < 0 || camera < 0) {
        PostShowResult(1);
        return;
    }
    if (!CameraHasPtz(site, camera)) {
        ShowNoChannelBox();
        return;
    }
    // A manual command takes over from a tour. The tour is stopped first, its flag and keys are
    // put back, and then the command itself goes out.
    if (IsTourRunning(camera)) {
        Send(PTZ_STOP, static_cast<uint32_t>(camera), -1);
        ResetPresetModes();
        m_bTourRunning[static_cast<size_t>(camera)] = FALSE;
        EnablePresetControls(TRUE);
    }
    if (code == PTZ_SPEED) {
        m_nSpeed = newSpeed;
        // m_nSpeed is already set above, so the speed stays right for panel kinds that skip the
        // drawing.
        if (m_host.GetServerControl().GetPtzPanelKind(site) == 2) DrawSpeedBar(newSpeed);
        Send(PTZ_SPEED, 1, newSpeed);
        return;
    }
    Send(code, static_cast<uint32_t>(camera), -1);
}

// Ends a held press. The stop goes out only if a key was held, so a second call sends nothing,
// while the direction and the timer are cleared in either case.
void CTabPTZDlg::StopPtzCommand() {
    if (m_bHeld) {
        m_bHeld = FALSE;
        const int camera = SelectedCamera();
        Send(PTZ_STOP, static_cast<uint32_t>(camera), -1);
    }
    m_nHeldDirection = PTZ_HELD_NONE;
    KillTimer(PTZ_REPEAT_TIMER);
}

// Repeats the held arrow. The preset number typed so far is dropped on each tick.
void CTabPTZDlg::OnTimer(ui::UINT_PTR id) {
    if (id != PTZ_REPEAT_TIMER) return;
    ResetPresetNumber();
    if (const ui::UINT key = KeyOfHeldDirection(m_nHeldDirection)) SendPtzControl(key);
}

// Appends a digit on the right and pushes the oldest one out: after 0, 1, 2 the key 5 gives 125.
// Key ids count from 2500, and 2510 is the digit 0.
void CTabPTZDlg::OnPresetNumber(ui::UINT id) {
    const int value = static_cast<int>(id) - 2500;
    const int digit = value == 10 ? 0 : value;
    if (digit < 0 || digit > 9) return;
    m_szPresetNumber[0] = m_szPresetNumber[1];
    m_szPresetNumber[1] = m_szPresetNumber[2];
    m_szPresetNumber[2] = static_cast<char16_t>(u'0' + digit);
    const int number = (m_szPresetNumber[0] - u'0') * 100 + (m_szPresetNumber[1] - u'0') * 10 + digit;
    // Numbers go up to 255. From 025 the key 6 gives 256, so the hundreds are cleared and 056
    // remains.
    if (number > 255) m_szPresetNumber[0] = u'0';
    DrawPresetNumber();
}

// Set, move and clear only switch a mode on the page and send nothing. Tour, setup and the centre
// key send commands and therefore need a selected camera with PTZ.
void CTabPTZDlg::OnPresetCommand(ui::UINT id) {
    if (id == IDC_PTZ_SET || id == IDC_PTZ_MOVE || id == IDC_PTZ_CLEAR) {
        ui::BOOL& flag = id == IDC_PTZ_SET ? m_bModeSet : id == IDC_PTZ_MOVE ? m_bModeMove : m_bModeClear;
        CSkinButton& key = GetButton(id);
        if (!flag) {
            // Has to come before the flag is set, because it clears all three flags. This is also
            // what keeps at most one mode on at a time.
            ResetPresetModes();
            flag = TRUE;
            key.SetCheck(1);
            m_btnTour.EnableWindow(FALSE);
            m_btnSetup.EnableWindow(FALSE);
        } else {
            flag = FALSE;
            key.SetCheck(0);
            m_btnTour.EnableWindow(TRUE);
            m_btnSetup.EnableWindow(TRUE);
        }
        if (id == IDC_PTZ_CLEAR) {
            ResetPresetNumber();
            DrawPresetNumber();
        }
        return;
    }
    const int site = SelectedSite();
    const int camera = SelectedCamera();
    if (site < 0 || camera < 0) {
        // Nothing happens; the key keeps the look of the camera's state.
        m_btnTour.SetCheck(0);
        m_btnSetup.SetCheck(0);
        return;
    }
    const auto cam = static_cast<size_t>(camera);
    if (!CameraHasPtz(site, camera)) {
        // The checks are set from the stored state, because a press on a check-style key may
        // already have changed its look although nothing was sent.
        m_btnTour.SetCheck(IsTourRunning(camera) ? 1 : 0);
        m_btnSetup.SetCheck(m_bPresetSetupRunning ? 1 : 0);
        ShowNoChannelBox();
        return;
    }
    switch (id) {
    case IDC_PTZ_TOUR:
        if (IsTourRunning(camera)) {
            m_btnTour.SetCheck(0);
            Send(PTZ_STOP, static_cast<uint32_t>(camera), -1);
            m_bTourRunning[cam] = FALSE;
            EnablePresetControls(TRUE);
        } else {
            Send(PTZ_TOUR_ON, static_cast<uint32_t>(camera), -1);
            m_btnTour.SetCheck(1);
            m_bTourRunning[cam] = TRUE;
            // Set, clear, move, setup and the digits stay off until the tour ends, either by this
            // key or by a manual command in SendPtzControl.
            EnablePresetControls(FALSE);
        }
        break;
    case IDC_PTZ_SETUP:
        if (m_bPresetSetupRunning) {
            Send(PTZ_SETUP_OFF, static_cast<uint32_t>(camera), -1);
            // The camera's own flag is kept beside the page-wide one, so EndPresetSetup can tell
            // whether the selected camera was put into setup.
            m_bPresetSetup[cam] = FALSE;
            m_bPresetSetupRunning = FALSE;
        } else {
            Send(PTZ_SETUP_ON, static_cast<uint32_t>(camera), -1);
            m_bPresetSetup[cam] = TRUE;
            m_bPresetSetupRunning = TRUE;
        }
        m_btnSetup.SetCheck(m_bPresetSetupRunning ? 1 : 0);
        break;
    case IDC_PTZ_CENTER: {
        // With no mode on, the centre key goes to the preset. The mode stays on after the command,
        // so several presets can be set or cleared one after another.
        const int code = m_bModeSet     ? PTZ_PRESET_SET
                         : m_bModeMove  ? PTZ_PRESET_MOVE
                         : m_bModeClear ? PTZ_PRESET_CLEAR
                                        : PTZ_PRESET_GO;
        // The text is always three digits, so the conversion cannot fail, and leading zeros do no
        // harm: 007 gives 7.
        const int number = std::atoi(GetPresetNumber().toLatin1().constData());
        Send(code, static_cast<uint32_t>(camera), number);
        ResetPresetNumber();
        break;
    }
    default: break;
    }
}

// Brings all keys in line with a tile. Returns TRUE if its camera has PTZ; otherwise the keys are
// switched off and result 2 is posted to the view.
ui::BOOL CTabPTZDlg::UpdateForTile(int tile) {
    TILE_MAP_ENTRY entry{-1, -1, 0, 0};
    CSiteInfo& store = m_host.GetSiteStore();
    if (tile >= 0 && store.GetTileMap().GetTileEntry(tile, &entry) && entry.site >= 0 && entry.camera >= 0 &&
        CameraHasPtz(entry.site, entry.camera)) {
        if (!IsTourRunning(entry.camera)) {
            m_btnTour.SetCheck(0);
            m_btnTour.EnableWindow(TRUE);
            EnablePresetControls(TRUE);
            ResetPresetModes();
            EnablePad(TRUE);
        } else {
            // The tour key stays enabled and checked, so the running tour can be ended from here.
            // The arrows stay on too, since using one also stops the tour.
            m_btnTour.EnableWindow(TRUE);
            m_btnTour.SetCheck(1);
            EnablePresetControls(FALSE);
            EnablePad(TRUE);
        }
        return TRUE;
    }
    PostShowResult(2);
    EnablePresetControls(FALSE);
    m_btnTour.EnableWindow(FALSE);
    EnablePad(FALSE);
    return FALSE;
}

// Switches PTZ on for the selected camera and remembers that camera. The return value is fixed at
// 1 and does not show whether the command was delivered; StopPtzMode returns 0 in the same way.
int CTabPTZDlg::StartPtzMode() {
    const int camera = SelectedCamera();
    Send(PTZ_MODE_ON, static_cast<uint32_t>(camera), -1);
    m_nPtzCamera = camera;
    m_bPtzActive = TRUE;
    return 1;
}

int CTabPTZDlg::StopPtzMode() {
    Send(PTZ_MODE_OFF, static_cast<uint32_t>(SelectedCamera()), -1);
    m_bPtzActive = FALSE;
    return 0;
}

// Does nothing unless a setup is running. The page-wide flag is cleared in every case, but
// PTZ_SETUP_OFF goes out only if the selected camera is in range and its own flag is set.
void CTabPTZDlg::EndPresetSetup() {
    if (!m_bPresetSetupRunning) return;
    m_bPresetSetupRunning = FALSE;
    const int camera = SelectedCamera();
    if (camera >= 0 && camera < kCameras && m_bPresetSetup[static_cast<size_t>(camera)]) {
        m_bPresetSetup[static_cast<size_t>(camera)] = FALSE;
        Send(PTZ_SETUP_OFF, static_cast<uint32_t>(camera), -1);
    }
}

ui::LRESULT CTabPTZDlg::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case ui::WM_PAINT:
        // Comes first because it builds the pad image that the number is then drawn on. The -1
        // below redraws the speed without changing it.
        PaintPad();
        DrawSpeedBar(-1);
        DrawPresetNumber();
        break;
    // Reports the background as erased, so the system does not fill it before the pad is painted,
    // which would flicker.
    case ui::WM_ERASEBKGND: return TRUE;
    case ui::WM_TIMER: OnTimer(static_cast<ui::UINT_PTR>(wParam)); break;
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        if (ui::HIWORD(wParam) == ui::BN_CLICKED) {
            // Tested before the command keys. Clicks handled here return 0 and do not reach the
            // base class; all other commands and notifications do.
            if (id >= IDC_PTZ_PRESET_1 && id <= IDC_PTZ_PRESET_0) {
                OnPresetNumber(id);
                return 0;
            }
            if (id >= IDC_PTZ_SET && id <= IDC_PTZ_SETUP) {
                OnPresetCommand(id);
                return 0;
            }
        }
        break;
    }
    default: break;
    }
    return CTabPage::WindowProc(msg, wParam, lParam);
}

// Key presses end here and reach no control of the page. F4 is turned into a WM_CLOSE for the
// frame, because swallowing it would otherwise leave Alt+F4 without effect while the page has the
// focus.
ui::BOOL CTabPTZDlg::PreTranslateMessage(ui::MSG* msg) {
    if (msg && (msg->message == ui::WM_KEYDOWN || msg->message == ui::WM_SYSKEYDOWN)) {
        if (msg->wParam == ui::VK_F4) win::PostMessage(m_host.GetFrameWindow(), ui::WM_CLOSE, 0, 0);
        return TRUE;
    }
    return CTabPage::PreTranslateMessage(msg);
}

}  // namespace orvik
