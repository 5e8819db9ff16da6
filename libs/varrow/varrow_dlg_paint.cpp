// The status page's painting: everything is drawn into a memory copy of the
// background and then copied to the window in one go.
#include "libs/varrow/recorder_clock.h"
#include "libs/varrow/varrow_dlg.h"
#include "platform/ui/dc.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"

namespace varrow {

namespace {

// The digit strip: digit d is the cell at x = 14 d; the separators follow.
constexpr int kDigitWidth = 14;
constexpr int kDigitHeight = 21;
constexpr int kSeparatorWidth = 5;
// The ten digits fill x 0 to 139 of the strip; the time separator takes x 141 to 145 and the date
// separator x 146 to 150.
constexpr int kTimeSeparatorX = 141;
constexpr int kDateSeparatorX = 146;
constexpr int kClockY = 30;

// Where the 14 digits YYYYMMDDhhmmss go, and the separators.
constexpr int kDigitX[14] = {18, 32, 46, 60, 80, 94, 114, 128, 154, 168, 188, 202, 222, 236};
// Each separator fits the gap between two digit groups: the year's last digit at 60 ends at 73,
// the separator covers 75 to 79 and the month starts at 80.
constexpr int kDateSeparatorsX[2] = {75, 109};
constexpr int kTimeSeparatorsX[2] = {183, 217};

constexpr int kSegmentWidth = 2;
constexpr win::COLORREF kWhite = win::RGB(255, 255, 255);
constexpr win::COLORREF kDisabledGrey = win::RGB(141, 141, 141);
constexpr win::BYTE kDraftQuality = 1;

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// False when the font cannot be made; the caller then returns at once, so its part is missing
// while the others are still painted.
bool MakeFont(ui::CFont& font, int height, int weight) {
    return font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, kDraftQuality, 0, "Tahoma") !=
           0;
}

}  // namespace

void CVarrowDlg::OnPaint() {
    ui::CPaintDC dc(this);
    ui::RECT area;
    m_drawArea.GetClientRect(&area);
    const int width = ui::RectWidth(area);
    const int height = ui::RectHeight(area);

    ui::CDC memory;
    memory.CreateCompatibleDC(&dc);
    ui::CBitmap picture;
    // Drawing goes to a copy, so m_background stays unmarked for the next paint; without a usable
    // background a bitmap of the draw area's size takes its place.
    if (m_background.IsNull() || !picture.FromImage(m_background.GetImage())) picture.CreateBitmap(width, height);
    memory.SelectObject(&picture);
    memory.SetBkMode(ui::TRANSPARENT);

    PaintClock(memory);
    PaintName(memory);
    PaintDiskRow(memory, 1, m_segment1);
    PaintDiskRow(memory, 2, m_segment2);
    PaintLabel(memory);

    dc.BitBlt(0, 0, width, height, &memory, 0, 0, ui::SRCCOPY);
    // picture is declared after memory and so destroyed first; it is taken out of the context
    // while both still exist.
    memory.SelectObject(static_cast<ui::CBitmap*>(nullptr));
}

void CVarrowDlg::PaintClock(ui::CDC& dc) {
    win::SYSTEMTIME shown;
    // IsWindow comes first, so before the check box exists the PC's time is shown and GetCheck is
    // not called.
    if (m_timeCheck.IsWindow() && m_timeCheck.GetCheck() == ui::BST_CHECKED) shown = m_recorderClock;
    else win::GetLocalTime(&shown);
    if (!IsValidClock(shown) || m_digits.IsNull()) return;

    const int fields[6][2] = {{shown.wYear, 4}, {shown.wMonth, 2},  {shown.wDay, 2},
                              {shown.wHour, 2}, {shown.wMinute, 2}, {shown.wSecond, 2}};
    int digits[14];
    int n = 0;
    // Splits each field from its last digit to its first, which keeps leading zeros: year 2024
    // fills digits 0 to 3 with 2, 0, 2, 4, then n is 4 and month 7 fills digits 4 and 5 with 0 and
    // 7.
    for (const auto& field : fields) {
        int value = field[0];
        for (int i = field[1] - 1; i >= 0; --i) {
            digits[n + i] = value % 10;
            value /= 10;
        }
        n += field[1];
    }

    ui::CDC strip;
    strip.CreateCompatibleDC(&dc);
    strip.SelectObject(&m_digits);
    for (int i = 0; i < 14; ++i)
        dc.BitBlt(kDigitX[i], kClockY, kDigitWidth, kDigitHeight, &strip, kDigitWidth * digits[i], 0, ui::SRCCOPY);
    for (int x : kDateSeparatorsX)
        dc.BitBlt(x, kClockY, kSeparatorWidth, kDigitHeight, &strip, kDateSeparatorX, 0, ui::SRCCOPY);
    for (int x : kTimeSeparatorsX)
        dc.BitBlt(x, kClockY, kSeparatorWidth, kDigitHeight, &strip, kTimeSeparatorX, 0, ui::SRCCOPY);
    strip.SelectObject(static_cast<ui::CBitmap*>(nullptr));
}

void CVarrowDlg::PaintName(ui::CDC& dc) {
    ui::CFont font;
    if (!MakeFont(font, 13, ui::FW_BOLD)) return;
    dc.SelectObject(&font);
    dc.SetTextColor(kWhite);
    ui::RECT rect = kNameRect;
    const QString text = m_bConnected ? ToQString(win::AnsiToUtf16(m_strName)) : ToQString(m_strLogout);
    // DT_NOPREFIX keeps an ampersand in a recorder name as a character instead of an underline
    // mark.
    dc.DrawText(text, &rect, ui::DT_LEFT | ui::DT_TOP | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    // The font ends with this function but the context lives on in OnPaint, so the font is
    // deselected first.
    dc.SelectObject(static_cast<ui::CFont*>(nullptr));
}

void CVarrowDlg::PaintDiskRow(ui::CDC& dc, int disk, ui::CBitmap& segment) {
    ui::CFont font;
    if (!MakeFont(font, 13, ui::FW_BOLD)) return;
    dc.SelectObject(&font);
    dc.SetTextColor(kWhite);
    ui::RECT rect = disk == 1 ? kDisk1Rect : kDisk2Rect;
    // The first state blanks both rows, connected or not; the second concerns row 2 alone and
    // counts only while connected.
    const bool notAvailable =
        m_storage.storageState == STATUS_STORAGE_NOT_AVAILABLE ||
        (disk == 2 && m_storage.storageState == STATUS_STORAGE_SECOND_NOT_AVAILABLE && m_bConnected);
    constexpr ui::UINT kCentred = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX;
    if (notAvailable) {
        dc.DrawText(ToQString(m_strNotAvailable), &rect, kCentred);
    } else {
        if (m_bConnected) {
            // A full disk gets the whole bar whatever its length, which then only places the mark
            // drawn over the segments. With length 40 in row 1 the mark goes to x 77 + 1 + 2 * 40
            // = 158; length 0 gives no mark.
            const bool full = (disk == 1 ? m_storage.full1 : m_storage.full2) != 0;
            const int length = BarLength(disk);
            const int segments = full ? kBarSegments : length;
            const int segmentHeight = ui::RectHeight(rect);
            ui::CDC source;
            source.CreateCompatibleDC(&dc);
            if (!segment.IsNull()) {
                source.SelectObject(&segment);
                for (int i = 0; i < segments; ++i)
                    dc.BitBlt(rect.left + 1 + kSegmentWidth * i, rect.top, kSegmentWidth, segmentHeight, &source, 0, 0,
                              ui::SRCCOPY);
            }
            if (full && length != 0 && !m_mark.IsNull()) {
                source.SelectObject(&m_mark);
                dc.BitBlt(rect.left + 1 + kSegmentWidth * length, rect.top, kSegmentWidth, segmentHeight, &source, 0, 0,
                          ui::SRCCOPY);
            }
            source.SelectObject(static_cast<ui::CBitmap*>(nullptr));
        }
        // The text comes after the bar, which would otherwise cover it; while disconnected it is
        // drawn without a bar.
        dc.DrawText(ToQString(RowText(disk)), &rect, kCentred);
    }
    dc.SelectObject(static_cast<ui::CFont*>(nullptr));
}

void CVarrowDlg::PaintLabel(ui::CDC& dc) {
    ui::CFont font;
    if (!MakeFont(font, 14, ui::FW_NORMAL)) return;
    dc.SelectObject(&font);
    // The page paints this label itself, so its colour has to follow the check box's enabled state
    // here.
    dc.SetTextColor(m_timeCheck.IsWindowEnabled() ? kWhite : kDisabledGrey);
    ui::RECT rect = kLabelRect;
    dc.DrawText(ToQString(m_strLabel), &rect, ui::DT_LEFT | ui::DT_TOP | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    dc.SelectObject(static_cast<ui::CFont*>(nullptr));
}

}  // namespace varrow
