/*
 * Lets the user pick a start and an end within one day and turns them into two local time stamps.
 * The accepted range lives in m_dStart and m_dEnd as seconds of the day, while the fields speak in
 * days and the slider in minutes, so each change is converted on its way through. WindowProc
 * passes slider moves and field edits to their handlers, and each handler updates the other
 * control so that both show one range. The picture is fetched once while the dialog initialises,
 * and painting reuses that buffer.
 */
#include "orvik/panels/protect_dlg.h"

#include <cmath>

#include "common/picture_draw/stretch_picture.h"
#include "common/tile_draw/dib_file.h"
#include "imports/yarrik/config_file_io.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/panels/still_host.h"
#include "orvik/panels/tile_picture.h"
#include "platform/ui/system_metrics.h"

namespace orvik {

using namespace ui;

namespace {

constexpr double kSecondsPerDay = 86400.0;
// 0.5 / 86400: half a second as a fraction of a day, the margin DurationHourMinute adds before it
// truncates.
constexpr double kHalfSecondDays = 5.787037037037037e-6;

// Layout (client coordinates).
constexpr RECT kPreviewRect{10, 10, 330, 250};
constexpr RECT kSliderRect{10, 258, 330, 288};
constexpr RECT kStartRect{10, 296, 90, 320};
constexpr RECT kEndRect{250, 296, 330, 320};
constexpr RECT kOkRect{174, 332, 249, 358};
constexpr RECT kCancelRect{255, 332, 330, 358};
// The right and bottom edges of the Cancel button, 330 and 358, plus a margin of 10.
constexpr int kDialogWidth = 340, kDialogHeight = 368;

QString Text(CConfigFileIO& texts, const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return QString::fromStdU16String(texts.IniFileReadStringEx(section, key, defaultText));
}

}  // namespace

double DurationDaysToSeconds(double days) { return static_cast<double>(std::llround(days * kSecondsPerDay)); }

// A minute count stored as a fraction of a day can land just under the whole number, and plain
// truncation would then show the minute before. For 23:59 (86340 / 86400 days) the added half
// second gives about 1439.008 minutes, so 1439 % 60 = 59 and the hour is 23. A full day wraps to
// 0:00.
void DurationHourMinute(double days, int* hour, int* minute) {
    const double d = days + (days < 0 ? -kHalfSecondDays : kHalfSecondDays);
    *hour = static_cast<int>(d * 24) % 24;
    *minute = static_cast<int>(d * 1440) % 60;
}

CProtectDlg::CProtectDlg(IStillHost& host, CWnd* parent) : CDialog(IDD, parent), m_host(host) {
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CProtectDlg::~CProtectDlg() = default;

BOOL CProtectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The buffer must have its full size before FetchTilePicture below, which is handed its
    // address and length.
    m_picture.assign(kTilePictureBufferSize, 0);
    CConfigFileIO& texts = m_host.GetConfigFileIO();
    SetWindowText(Text(texts, u"BOOKMARK_SEARCH", u"ID_PROTECT", u"Protect"));

    m_preview.Create(QString(), WS_CHILD | WS_VISIBLE, kPreviewRect, this, IDC_PREVIEW);
    m_preview.SetPainter([this](CDC& dc, const RECT& client) { PaintPreview(dc, client); });
    m_slider.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, kSliderRect, this, IDC_DAY_SLIDER);
    m_start.Create(WS_VISIBLE | WS_TABSTOP, kStartRect, this, IDC_START);
    m_end.Create(WS_VISIBLE | WS_TABSTOP, kEndRect, this, IDC_END);
    m_ok.Create(Text(texts, u"COMMON", u"ID_OK", u"Ok"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, kOkRect, this,
                IDC_PROTECT_OK);
    m_cancel.Create(Text(texts, u"COMMON", u"ID_CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    kCancelRect, this, IDC_PROTECT_CANCEL);
    SetDefID(IDC_PROTECT_OK);

    CTileMap& tiles = m_host.GetSiteStore().GetTileMap();
    // Tile and camera are read once, so GetTile and GetCamera keep naming the selection the dialog
    // opened with.
    m_nTile = tiles.GetSelectedTile();
    m_nCamera = tiles.GetSelectedCamera();

    // Centres the dialog on the screen: at 1920 x 1080 its corner is at 960 - 170 = 790 and 540 -
    // 184 = 356.
    MoveWindow(GetSystemMetrics(SM_CXSCREEN) / 2 - kDialogWidth / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - kDialogHeight / 2, kDialogWidth, kDialogHeight);

    const TilePicture picture = FetchTilePicture(m_host.GetFramePool(), m_nTile, m_picture.data(), m_picture.size());
    m_bPicture = picture.present;
    m_nPictureWidth = picture.width;
    m_nPictureHeight = picture.height;

    m_slider.SetRange(0, kLastMinute, TRUE);
    m_slider.SetPos(0);
    m_start.SetDuration(m_dStart / kSecondsPerDay);
    m_end.SetDuration(m_dEnd / kSecondsPerDay);
    return TRUE;
}

LRESULT CProtectDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The message's own parameters are not used; the handler reads both ends of the selection back
    // from the slider.
    case WM_HSCROLL: OnSliderMoved(); return 0;
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<const NMDURATIONCHANGING*>(lParam);
        // The code is tested before dNewValue is read, because other notifications carry a
        // different structure behind the same header.
        if (!nm || nm->nmhdr.code != DURN_CHANGING) break;
        OnFieldChanging(static_cast<UINT>(nm->nmhdr.idFrom), nm->dNewValue);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PROTECT_OK) {
            OnProtectOk();
            return 0;
        }
        if (LOWORD(wParam) == IDC_PROTECT_CANCEL) {
            EndDialog(IDCANCEL);
            return 0;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// Accepts an edit only if the range stays ordered; a refused one puts the last accepted value back
// into the field. An end of 08:30 arrives as 0.354167 days, is kept as 30600 seconds and moves the
// slider's end to 510. Start and end may be equal, which on OK still gives a range of one minute.
void CProtectDlg::OnFieldChanging(UINT id, double days) {
    const double seconds = DurationDaysToSeconds(days);
    if (id == IDC_START) {
        if (seconds <= m_dEnd) {
            m_dStart = seconds;
            m_slider.SetSelStart(static_cast<int>(m_dStart / 60));
            m_slider.Invalidate();
        } else {
            m_start.SetDuration(m_dStart / kSecondsPerDay);
        }
    } else if (id == IDC_END) {
        if (seconds >= m_dStart && seconds <= kLastEndSeconds) {
            m_dEnd = seconds;
            m_slider.SetSelEnd(static_cast<int>(m_dEnd / 60));
            m_slider.Invalidate();
        } else {
            m_end.SetDuration(m_dEnd / kSecondsPerDay);
        }
    }
}

// The fields follow the selection, but only where its minute differs from
// what they hold.
void CProtectDlg::OnSliderMoved() {
    const double start = m_slider.GetSelStart() * 60.0;
    // Exact comparison of doubles works here, since both sides are whole seconds that a double
    // holds without rounding. It leaves alone the field whose end of the selection did not move.
    if (start != m_dStart) {
        m_dStart = start;
        m_start.SetDuration(start / kSecondsPerDay);
    }
    const double end = m_slider.GetSelEnd() * 60.0;
    if (end != m_dEnd) {
        m_dEnd = end;
        m_end.SetDuration(end / kSecondsPerDay);
    }
}

// Reads the fields themselves, not m_dStart and m_dEnd. Fields at 08:30 and 08:45 give 08:30:00 to
// 08:45:59, so the last minute is covered whole.
void CProtectDlg::OnProtectOk() {
    win::SYSTEMTIME start{}, end{};
    start.wYear = end.wYear = m_day.wYear;
    start.wMonth = end.wMonth = m_day.wMonth;
    start.wDay = end.wDay = m_day.wDay;
    int hour = 0, minute = 0;
    DurationHourMinute(m_start.GetDuration(), &hour, &minute);
    start.wHour = static_cast<win::WORD>(hour);
    start.wMinute = static_cast<win::WORD>(minute);
    DurationHourMinute(m_end.GetDuration(), &hour, &minute);
    end.wHour = static_cast<win::WORD>(hour);
    end.wMinute = static_cast<win::WORD>(minute);
    end.wSecond = 59;
    TIME32 t = 0;
    // A failed conversion leaves 0 in the result, and the dialog still closes with IDOK, so 0 can
    // reach the caller.
    m_tStart = SystemTimeToTimeT(start, &t, FALSE) ? t : 0;
    t = 0;
    m_tEnd = SystemTimeToTimeT(end, &t, FALSE) ? t : 0;
    EndDialog(IDOK);
}

// Composes the preview in a memory bitmap and copies it over in one step, so no half-drawn state
// reaches the screen. Without a tile picture it draws the background bitmap scaled to the window,
// or plain black if that file does not load.
void CProtectDlg::PaintPreview(CDC& dc, const RECT& client) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, RectWidth(client), RectHeight(client));
    memory.SelectObject(&bitmap);
    if (m_bPicture) {
        StretchPicture24(memory, client, m_picture.data(), m_nPictureWidth, m_nPictureHeight);
    } else {
        QImage back;
        const std::vector<uint8_t> dib = tile_draw::LoadDibFile("displayback.bmp");
        if (!dib.empty() && PackedDibToImage(dib.data(), dib.size(), &back))
            memory.DrawImage(0, 0, RectWidth(client), RectHeight(client), back, 0, 0, back.width(), back.height());
        else memory.FillSolidRect(client, RGB(0, 0, 0));
    }
    dc.BitBlt(0, 0, RectWidth(client), RectHeight(client), &memory, 0, 0, SRCCOPY);
}

}  // namespace orvik
