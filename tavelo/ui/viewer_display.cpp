/*
 * Shows recorded pictures in the viewer: it keeps what is known of the open file, turns a
 * picture's record into camera, mode, format and time texts, and draws the picture with its labels
 * into the video area's back buffer. The Show methods store the texts and send changed ones to the
 * dialog; PaintPicture then draws the stored time and title, so it comes after them. One mutex,
 * m_lock, guards the shared state and is not recursive, so methods release it before calling
 * others that take it. Attach comes before drawing, and Detach before the windows go.
 */
#include "tavelo/ui/viewer_display.h"

#include "common/tile_draw/dib_file.h"
#include "imports/pelmet/dib_painter.h"
#include "common/media/frame_format.h"
#include "common/picture_draw/still_labels.h"
#include "platform/ui/dc.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"
#include "tavelo/ui/static_view.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"

#include <QPainter>

#include <cstddef>
#include <cstdlib>

namespace tavelo {

namespace {

// Keys of the [MODE] section, indexed by the mode number 1 to 8. Entry 0 also serves for numbers
// above 8.
const char* const kModeKeys[] = {"UNKNOWN", "CONTINUOUS", "SENSOR",  "MOTION", "WATCH",
                                 "SEN_MO",  "NOR_EVE",    "OUTMODE", "ATMPOS"};

win::SYSTEMTIME BreakDownUtc(uint32_t time) {
    win::SYSTEMTIME t{};
    // Widening from unsigned keeps times after January 2038 positive.
    win::UnixSecondsToSystemTime(static_cast<int64_t>(time), &t);
    t.wDayOfWeek = 0;
    t.wMilliseconds = 0;
    return t;
}

// The date part's three numbers in the order of the date format.
void DateFields(int format, const win::SYSTEMTIME& t, int out[3]) {
    switch (format) {
    case 1: out[0] = t.wDay, out[1] = t.wMonth, out[2] = t.wYear; break;
    case 2: out[0] = t.wYear, out[1] = t.wMonth, out[2] = t.wDay; break;
    // Format 0 and unknown values: month, day, year.
    default: out[0] = t.wMonth, out[1] = t.wDay, out[2] = t.wYear; break;
    }
}

QString PlainTimeText(int format, const win::SYSTEMTIME& t) {
    int d[3];
    DateFields(format, t, d);
    // The pattern has to agree with DateFields, as the four-digit year comes first in format 2 and
    // last otherwise. 5 March 2014 gives 03/05/2014, 05/03/2014 and 2014/03/05 for formats 0, 1
    // and 2.
    const char* pattern = format == 2 ? " %04d/%02d/%02d %02d:%02d:%02d" : " %02d/%02d/%04d %02d:%02d:%02d";
    return QString::asprintf(pattern, d[0], d[1], d[2], t.wHour, t.wMinute, t.wSecond);
}

// Offsets of an hour or more east print as "GMT+H:MM"; the others as
// "GMT H:MM", with one minus sign for a zone west of UTC ("GMT -3:30").
QString ZoneText(int hours, int minutes) {
    if (hours >= 1) return QString::asprintf(" (GMT+%d:%02d)", hours, minutes);
    // Either part may carry the sign, since an offset of -30 minutes splits into 0 and -30; it
    // prints as "GMT -0:30".
    if (hours < 0 || minutes < 0) return QString::asprintf(" (GMT -%d:%02d)", std::abs(hours), std::abs(minutes));
    return QString::asprintf(" (GMT %d:%02d)", hours, minutes);
}

// `utc` in `zone` (null: the computer's zone); the zone's offset from UTC in
// hours and minutes, both truncated towards zero.
void ToZone(const win::TIME_ZONE_INFORMATION* zone, const win::SYSTEMTIME& utc, win::SYSTEMTIME* local, int* hours,
            int* minutes) {
    win::TIME_ZONE_INFORMATION computer{};
    if (!zone) win::GetTimeZoneInformation(&computer);
    // Bias is in minutes and counts from local time to UTC, so its sign is turned below. Tokyo's
    // -540 gives 9 and 0; a bias of 210 gives -3 and -30.
    const int bias = zone ? zone->Bias : computer.Bias;
    // If the conversion fails, the UTC time is shown, so the caller gets a filled time either way.
    if (!win::SystemTimeToTzSpecificLocalTime(zone, &utc, local)) *local = utc;
    *hours = -bias / 60;
    *minutes = (-bias) % 60;
}

struct FieldWrite {
    int id;
    QString text;
};

void WriteFields(win::HWND dialog, std::vector<FieldWrite> writes) {
    if (!dialog || writes.empty()) return;
    // The closure owns the handle and the texts, because on another thread it may run after this
    // function has returned.
    auto apply = [dialog, writes = std::move(writes)] {
        // The window is looked up when the closure runs, not when it is made, as the dialog may be
        // gone by then.
        ui::CWnd* wnd = ui::CWnd::FromHandle(dialog);
        if (!wnd) return;
        for (const FieldWrite& w : writes) wnd->SetDlgItemText(w.id, w.text);
    };
    if (ui::IsGuiThread()) apply();
    else ui::RunOnGuiThread(std::move(apply));
}

}  // namespace

CViewerDisplay::CViewerDisplay(CViewerTexts& texts) : m_texts(texts) {}

CViewerDisplay::~CViewerDisplay() = default;

// The dialog needs its window already, because the handle is copied here. The area is kept as a
// plain pointer and has to live until Detach.
void CViewerDisplay::Attach(ui::CWnd* dialog, CStaticView* area) {
    m_hDialog = dialog ? dialog->m_hWnd : 0;
    m_pArea = area;
}

// Later drawing calls find no area and return, and field writes are dropped for the zero handle. A
// call already under way keeps the pointer it loaded, so the area has to outlive it.
void CViewerDisplay::Detach() {
    m_pArea = nullptr;
    m_hDialog = 0;
}

win::BOOL CViewerDisplay::LoadBackground(const std::string& path) {
    // The file is read before the lock is taken, so drawing does not wait for the disk. A failed
    // load also replaces the earlier background, and DrawBackground then fills with black.
    std::vector<uint8_t> dib = tile_draw::LoadBitmapFile(path);
    std::lock_guard<std::mutex> guard(m_lock);
    m_background = std::move(dib);
    return m_background.empty() ? FALSE : TRUE;
}

bool CViewerDisplay::HasBackground() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_background.empty();
}

// Stores the name without touching the window; the next Show call or ClearInfoPanel writes it.
void CViewerDisplay::SetFileName(const QString& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_fileName = name;
}

// Resets what SetFileInfo sets. The file name, the file kind, the shown time and the field caches
// are kept.
void CViewerDisplay::ClearFileInfo() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_labels = PictureLabels{};
    m_nIpChannelFlag = m_nIpChannelNumber = 0;
    m_titles.clear();
    m_dwVersion = m_dwFirstIpCamera = 0;
    m_bHasZone = false;
    m_zone = tagTimeZoneWords{};
    m_bStandardHidden = false;
    m_record = tagJpegInfo{};
}

void CViewerDisplay::SetFileInfo(const ExpFileInfo& info) {
    // With neither a BANK tag nor a second text, the labels stay as they are, so those of the
    // previous file remain unless ClearFileInfo ran first.
    if (info.infoTag == "BANK") SetLabels(1, info.bankText1, info.bankText2);
    else if (!info.secondText.empty()) SetLabels(1, std::string(), info.secondText);
    const bool ipChannels = info.model && info.model->ipCameraChannels;
    SetIpChannel(ipChannels ? 1 : 0, static_cast<int>(info.dwIpCameraNumber));
    SetCameraTitles(info.titles, info.dwVersion, info.dwFirstIpChannel);
    // Files below version 3 are given no zone. SetRecorderZone copies the words, so info need not
    // outlive the call.
    SetRecorderZone(info.dwVersion >= 3 ? &info.timeZone : nullptr);
    SetStandardHidden(info.model && info.model->standardHidden);
}

void CViewerDisplay::SetLabels(int flag, const std::string& first, const std::string& second) {
    PictureLabels labels{flag, QString::fromStdU16String(win::AnsiToUtf16(first)),
                         QString::fromStdU16String(win::AnsiToUtf16(second))};
    std::lock_guard<std::mutex> guard(m_lock);
    m_labels = std::move(labels);
}

void CViewerDisplay::SetIpChannel(int flag, int number) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_nIpChannelFlag = flag;
    m_nIpChannelNumber = number;
}

void CViewerDisplay::SetCameraTitles(std::vector<std::string> titles, uint32_t version, uint32_t firstIpCamera) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_titles = std::move(titles);
    m_dwVersion = version;
    m_dwFirstIpCamera = firstIpCamera;
}

void CViewerDisplay::SetRecorderZone(const tagTimeZoneWords* zone) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bHasZone = zone != nullptr;
    m_zone = zone ? *zone : tagTimeZoneWords{};
}

void CViewerDisplay::SetStandardHidden(bool hidden) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bStandardHidden = hidden;
}

PictureLabels CViewerDisplay::Labels() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_labels;
}

// The caller holds m_lock. A single title stands for whichever camera is shown; otherwise the
// camera number picks one, and a number outside the list gives an empty title, such as camera 4
// with four titles.
QString CViewerDisplay::ShownCameraTitle() const {
    std::string title;
    if (m_titles.size() == 1) title = m_titles[0];
    else if (m_nCamera >= 0 && static_cast<size_t>(m_nCamera) < m_titles.size())
        title = m_titles[static_cast<size_t>(m_nCamera)];
    return QString::fromUtf8(title.c_str());
}

QString CViewerDisplay::FirstLabel() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // From version 3 on, the camera's own title takes the place of the file-wide first label.
    return m_dwVersion >= 3 ? ShownCameraTitle() : m_labels.first;
}

// ---- Drawing ----------------------------------------------------------------

void CViewerDisplay::AreaSize(int* width, int* height) const {
    CStaticView* area = m_pArea.load();
    *width = area ? area->AreaWidth() : 0;
    *height = area ? area->AreaHeight() : 0;
}

void CViewerDisplay::DrawBackground() {
    CStaticView* area = m_pArea.load();
    if (!area) return;
    int aw, ah;
    AreaSize(&aw, &ah);
    bool resized;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Compared with the size of the previous call, so that the whole dialog is repainted below
        // just after a size change.
        resized = aw != m_nLastAreaWidth || ah != m_nLastAreaHeight;
        m_nLastAreaWidth = aw;
        m_nLastAreaHeight = ah;
        // Taken after m_lock, in the same order as in PaintPicture. Reversing it in one place
        // could leave two threads waiting for each other.
        ui::CBackBuffer::Lock buffer(area->BackBuffer());
        ui::CBitmap& bitmap = buffer.Prepare(aw, ah);
        if (!bitmap.IsNull()) {
            ui::CDC dc;
            dc.CreateCompatibleDC(nullptr);
            dc.SelectObject(&bitmap);
            const win::RECT rect{0, 0, aw - 1, ah - 1};
            // Black stands in both for a missing background and for one that PaintDib cannot draw.
            if (m_background.empty() ||
                !PaintDib(&dc, &rect, m_background.data(), static_cast<uint32_t>(m_background.size())))
                dc.FillSolidRect(0, 0, aw, ah, win::RGB(0, 0, 0));
            // Takes the bitmap out of the context before the buffer's lock is released.
            dc.SelectObject(static_cast<ui::CBitmap*>(nullptr));
        }
    }
    area->BackBuffer().Present();
    if (resized) {
        const win::HWND dialog = m_hDialog.load();
        // Drawing may run on another thread, so the repaint is passed to the GUI thread, with the
        // handle and not a window pointer.
        ui::RunOnGuiThread([dialog] {
            if (ui::CWnd* wnd = ui::CWnd::FromHandle(dialog)) wnd->Invalidate();
        });
    }
}

// Expects a positive ph. Full mode fills the area less 2 pixels each way, whatever the picture's
// proportions. Otherwise the picture is centred, and an axis that does not fit is shrunk by
// itself: 800 x 480 in a 720 x 500 area gives x = 0, w = 718, y = 10, h = 480. A tiny area can
// give sizes of zero or less, which PaintPicture rejects.
void CViewerDisplay::CalcPictureRect(int pw, int ph, int* x, int* y, int* w, int* h) const {
    int aw, ah;
    AreaSize(&aw, &ah);
    // Pictures with half the lines are drawn at double height: 704 x 240 becomes 704 x 480.
    const int sh = media::IsHalfHeightSize(pw, ph) ? 2 * ph : ph;
    if (m_nVideoSizeMode == VIDEO_SIZE_FULL) {
        *x = 0, *y = 0, *w = aw - 2, *h = ah - 2;
        return;
    }
    *x = (aw - pw) / 2, *y = (ah - sh) / 2, *w = pw, *h = sh;
    if (pw > aw - 2) *w = aw - 2, *x = 0;
    if (sh > ah - 2) *h = ah - 2, *y = 0;
}

ui::BITMAPINFOHEADER CViewerDisplay::PictureHeader() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pictureHeader;
}

// Draws a 24-bit picture over what the back buffer holds. A positive ph means the bottom row comes
// first, a negative one the top row. The buffer has to hold pw * 3 bytes for each of its rows,
// without padding. Sizes without a resolution code are ignored.
void CViewerDisplay::PaintPicture(const uint8_t* pixels, int pw, int ph) {
    CStaticView* area = m_pArea.load();
    const int rows = std::abs(ph);
    if (!area || !pixels || media::GetResolutionCode(pw, rows) == media::RES_CODE_NONE) return;
    int x, y, w, h;
    CalcPictureRect(pw, rows, &x, &y, &w, &h);
    if (w <= 0 || h <= 0) return;
    int aw, ah;
    AreaSize(&aw, &ah);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Keeps the sign of ph, so PictureHeader also tells the row order. For 704 x 240 the image
        // size is 704 * 3 * 240 = 506880 bytes.
        m_pictureHeader =
            ui::BITMAPINFOHEADER{40, pw, ph, 1, 24, ui::BI_RGB, static_cast<uint32_t>(pw * 3 * rows), 0, 0, 0, 0};
        ui::CBackBuffer::Lock buffer(area->BackBuffer());
        ui::CBitmap& bitmap = buffer.Prepare(aw, ah);
        if (bitmap.IsNull()) return;
        QPainter painter(&bitmap.GetImage());
        // HALFTONE stretching.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Wraps the caller's pixels without a copy, so they must stay valid until drawn. The row
        // length is given because QImage would otherwise expect rows aligned to 4 bytes.
        const QImage source(pixels, pw, rows, pw * 3, QImage::Format_BGR888);
        const QRect target(x, y, w, h);
        if (ph > 0) {
            painter.save();
            // Mirrors about the middle of the target. With y = 10 and h = 480, row 10 goes to 490
            // and row 490 to 10. The state is restored afterwards, or the labels would be upside
            // down too.
            painter.translate(0, 2 * y + h);
            painter.scale(1, -1);
            painter.drawImage(target, source);
            painter.restore();
        } else {
            painter.drawImage(target, source);
        }
        if (m_nFileKind != VIEWER_FILE_STILL) {
            // The labels, in the picture's own coordinates and within it.
            painter.setClipRect(target);
            painter.translate(x, y);
            ui::CDC dc;
            dc.AttachPainter(&painter);
            dc.SetBkMode(ui::TRANSPARENT);
            // Versions 3 to 5 leave out the first label, and the camera title is drawn in its
            // place below. Later versions draw both.
            const bool firstDrawn = m_labels.nFlag && (m_dwVersion < 3 || m_dwVersion > 5);
            // The pointers lead into members, which m_lock keeps unchanged while the labels are
            // drawn.
            DrawPictureLabels(dc, w, h, firstDrawn ? &m_labels.first : nullptr,
                              m_labels.nFlag ? &m_labels.second : nullptr, &m_shown.withZone);
            if (m_dwVersion >= 3) {
                // Moves the title clear of the first label: version 4 puts it at (10, 10), version
                // 6 with labels on at (20, 20).
                const int offset = firstDrawn ? 20 : 10;
                DrawPictureText(dc, ShownCameraTitle(), offset, offset, w, h);
            }
        }
    }
    // The painter and both locks have ended with the block above, so the finished picture is
    // presented.
    area->BackBuffer().Present();
}

// ---- Information --------------------------------------------------------------

QString CViewerDisplay::ModeTextOf(uint32_t mode) {
    // A negative mode arrives here as a huge unsigned number and so also reads UNKNOWN.
    const char* key = mode >= 1 && mode <= 8 ? kModeKeys[mode] : kModeKeys[0];
    // The text passes through UTF-8 because asprintf reads %s in that encoding.
    return QString::asprintf(" %s", m_texts.Text("MODE", key).toUtf8().constData());
}

QString CViewerDisplay::RecordingModeText() {
    int mode;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        mode = m_nMode;
    }
    return ModeTextOf(static_cast<uint32_t>(mode));
}

// Writes the field again from the texts now in force, for instance after a change of language. It
// does not compare with the cache but updates it, so the next picture is judged against what the
// window shows. Mode 0 leaves the field alone.
void CViewerDisplay::ShowRecordingMode() {
    int mode;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        mode = m_nMode;
    }
    if (mode == 0) return;
    const QString text = ModeTextOf(static_cast<uint32_t>(mode));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_modeCache = text;
    }
    WriteFields(m_hDialog, {{IDC_RECORDING_MODE, text}});
}

void CViewerDisplay::ToShownZone(const win::SYSTEMTIME& utc, win::SYSTEMTIME* local, int* hours, int* minutes) {
    if (!m_bRecorderTime) {
        ToZone(nullptr, utc, local, hours, minutes);
        return;
    }
    tagTimeZoneWords zone;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Copied under the lock so that the conversion can run without it.
        zone = m_zone;
    }
    const win::TIME_ZONE_INFORMATION info = TimeZoneWordsToInformation(zone);
    ToZone(&info, utc, local, hours, minutes);
}

void CViewerDisplay::FormatZonedTime(const win::SYSTEMTIME& t, int hours, int minutes) {
    const int format = m_nDateFormat;
    const QString plain = PlainTimeText(format, t);
    const QString zoned = plain + ZoneText(hours, minutes);
    std::lock_guard<std::mutex> guard(m_lock);
    // The time and offset are stored even when the text is unchanged, as ReformatShownTime builds
    // on them.
    m_shown.time = t;
    m_shown.nZoneHours = hours;
    m_shown.nZoneMinutes = minutes;
    if (zoned != m_shown.withZone) {
        m_shown.withZone = zoned;
        m_shown.withoutZone = plain;
    }
}

void CViewerDisplay::FormatPlainTime(const win::SYSTEMTIME& t) {
    const QString plain = PlainTimeText(m_nDateFormat, t);
    std::lock_guard<std::mutex> guard(m_lock);
    m_shown.time = t;
    // Both texts become the same here, so drawing, which uses withZone, shows no zone.
    if (plain != m_shown.withZone) m_shown.withZone = m_shown.withoutZone = plain;
}

// Rebuilds the text from the local time already stored, which is enough after a change of date
// format. A change of zone needs ConvertShownTime.
void CViewerDisplay::ReformatShownTime(bool zoned) {
    ShownTimeTexts shown = ShownTime();
    if (zoned) FormatZonedTime(shown.time, shown.nZoneHours, shown.nZoneMinutes);
    else FormatPlainTime(shown.time);
}

// Starts again from the stored UTC time, so repeated switches between recorder and computer time
// do not add up.
void CViewerDisplay::ConvertShownTime(bool zoned) {
    win::SYSTEMTIME utc;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        utc = m_shownUtc;
    }
    win::SYSTEMTIME local{};
    int hours, minutes;
    ToShownZone(utc, &local, &hours, &minutes);
    if (zoned) FormatZonedTime(local, hours, minutes);
    else FormatPlainTime(local);
}

void CViewerDisplay::ShowPicture(uint32_t time, uint32_t camera, uint32_t mode, uint8_t standard,
                                 const QString& cameraText, const QString& formatText, bool zoned) {
    const win::SYSTEMTIME utc = BreakDownUtc(time);
    const QString modeText = ModeTextOf(mode);
    QString fileText;
    bool standardHidden;
    {
        // Held for this block alone, since ToShownZone and the Format methods lock for themselves
        // and would otherwise wait forever.
        std::lock_guard<std::mutex> guard(m_lock);
        m_nCamera = static_cast<int>(camera);
        m_nMode = static_cast<int>(mode);
        m_shownUtc = utc;
        // Read afresh for each picture, so a new file name reaches the window with the next one.
        fileText = QStringLiteral(" ") + m_fileName;
        standardHidden = m_bStandardHidden;
    }
    win::SYSTEMTIME local{};
    int hours, minutes;
    ToShownZone(utc, &local, &hours, &minutes);
    if (zoned) FormatZonedTime(local, hours, minutes);
    else FormatPlainTime(local);

    {
        // The record is filled once the texts are ready; ShownRecord hands out a copy of it.
        std::lock_guard<std::mutex> guard(m_lock);
        m_record.dwChannel = camera;
        m_record.dwMode = mode;
        m_record.byVideoStandard = standard;
        m_record.dwTime = time;
        m_record.byStandardHidden = standardHidden ? 1 : 0;
    }
    WriteChangedFields(cameraText, modeText, formatText, fileText);
}

void CViewerDisplay::WriteChangedFields(const QString& cameraText, const QString& modeText, const QString& formatText,
                                        const QString& fileText) {
    std::vector<FieldWrite> writes;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Compares and stores in one step under the lock, and collects what has to be written. A
        // run of pictures from the same camera with the same mode and format thus writes nothing
        // to the window.
        auto changed = [&](int id, const QString& text, QString& cache) {
            if (text == cache) return;
            cache = text;
            writes.push_back({id, text});
        };
        changed(IDC_CAMERA_NUMBER, cameraText, m_cameraCache);
        changed(IDC_RECORDING_MODE, modeText, m_modeCache);
        changed(IDC_VIDEO_FORMAT, formatText, m_formatCache);
        changed(IDC_FILE_NAME, fileText, m_fileCache);
    }
    // The dialog is written after the lock is released, so code run by the window may call back
    // into this class.
    WriteFields(m_hDialog, std::move(writes));
}

QString CViewerDisplay::StandardText(uint8_t standard) {
    return standard == 0   ? QStringLiteral(" NTSC")
           : standard == 1 ? QStringLiteral(" PAL")
                           : QStringLiteral(" Unknown Type");
}

void CViewerDisplay::ShowExpInfo(const uint8_t* header) {
    if (!header) return;
    // Fetches the fields by their byte offsets in the header instead of casting the pointer to the
    // record type.
    ShowExpInfo(ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwTime)), ExpHeaderStandard(header),
                ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwChannel)),
                ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwMode)));
}

void CViewerDisplay::ShowExpInfo(uint32_t time, uint8_t standard, uint32_t camera, uint32_t mode) {
    // Cameras count from 0 in the record and from 1 on the screen.
    QString cameraText = QString::asprintf(" %u", camera + 1);
    bool hidden;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nShownIp = 0;
        if (m_nIpChannelFlag && (m_nIpChannelNumber == 1 || m_nIpChannelNumber == 2)) m_nShownIp = m_nIpChannelNumber;
        // Overrides the channel flag above. With the first IP camera at 16, camera 17 reads " IP
        // 2" and camera 3 stays " 4".
        if (m_dwVersion >= 3 && camera >= m_dwFirstIpCamera)
            m_nShownIp = static_cast<int>(camera - m_dwFirstIpCamera + 1);
        if (m_nShownIp) cameraText = QString::asprintf(" IP %d", m_nShownIp);
        hidden = m_bStandardHidden;
    }
    QString format;
    if (!hidden) format = StandardText(standard);
    ShowPicture(time, camera, mode, standard, cameraText, format, true);
}

void CViewerDisplay::ShowAviInfo(const AviPictureInfo& info) {
    QString cameraText = QString::asprintf(" %d", info.byCamera + 1);
    bool hidden;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The channel flag alone decides here; the version rule of ShowExpInfo does not apply to
        // AVI files.
        m_nShownIp = m_nIpChannelFlag && (m_nIpChannelNumber == 1 || m_nIpChannelNumber == 2) ? m_nIpChannelNumber : 0;
        if (m_nShownIp) cameraText = QString::asprintf(" IP %d", m_nShownIp);
        hidden = m_bStandardHidden;
    }
    QString format;
    if (!hidden) format = (info.byFlags & 1) ? QStringLiteral(" PAL") : QStringLiteral(" NTSC");
    // The last argument asks for a time without a zone.
    ShowPicture(info.dwTime, info.byCamera, info.byMode, info.byFlags, cameraText, format, false);
}

// Works from the still's own record, not from the file's settings, so the choice between recorder
// and computer time made for playback has no effect. The record kept for ShownRecord is left as it
// was.
void CViewerDisplay::ShowStillInfo(const tagJpegInfo& info) {
    uint32_t ipNumber = 0;
    const bool ipCamera = JpegInfoIpCamera(info, ipNumber);
    const bool ipShown = ipCamera && (ipNumber == 1 || ipNumber == 2);
    const QString cameraText =
        ipShown ? QString::asprintf(" IP %u", ipNumber) : QString::asprintf("%u", info.dwChannel + 1);
    const char* key = info.dwMode >= 1 && info.dwMode <= 8 ? kModeKeys[info.dwMode] : kModeKeys[0];
    const QString modeText = m_texts.Text("MODE", key);
    const QString formatText = info.byStandardHidden ? QString() : StandardText(info.byVideoStandard);

    // The record's own zone when it carries the recorder's time; the
    // computer's otherwise.
    const win::SYSTEMTIME utc = BreakDownUtc(info.dwTime);
    const win::TIME_ZONE_INFORMATION recorder = TimeZoneWordsToInformation(LoadTimeZoneWords(info.zone));
    // Three conditions have to hold for the recorder's zone: byTimeZone is 1, the lowest flag bit
    // is set, and the picture is not from an IP camera.
    const bool recorderTime = info.byTimeZone == 1 && (info.byFlags & 1) && !ipCamera;
    win::SYSTEMTIME local{};
    int hours, minutes;
    ToZone(recorderTime ? &recorder : nullptr, utc, &local, &hours, &minutes);
    FormatZonedTime(local, hours, minutes);

    QString fileText;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nCamera = static_cast<int>(info.dwChannel);
        m_nMode = static_cast<int>(info.dwMode);
        m_nShownIp = ipShown ? static_cast<int>(ipNumber) : 0;
        m_shownUtc = utc;
        fileText = QStringLiteral(" ") + m_fileName;
    }
    WriteChangedFields(cameraText, modeText, formatText, fileText);
}

// Blanks the camera, mode and format fields and shows the current file name, without comparing
// first. The caches are set to the same values, so the next picture writes just what differs from
// the blank panel.
void CViewerDisplay::ClearInfoPanel() {
    QString fileText;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        fileText = QStringLiteral(" ") + m_fileName;
        m_fileCache = fileText;
        m_cameraCache.clear();
        m_modeCache.clear();
        m_formatCache.clear();
    }
    WriteFields(m_hDialog, {{IDC_FILE_NAME, fileText},
                            {IDC_CAMERA_NUMBER, QString()},
                            {IDC_RECORDING_MODE, QString()},
                            {IDC_VIDEO_FORMAT, QString()}});
}

// Forgets the texts without touching the window. The next picture then writes its camera, mode and
// format again even if they equal what is shown; the file name's cache is kept.
void CViewerDisplay::ClearShownTexts() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_shown.withZone.clear();
    m_shown.withoutZone.clear();
    m_cameraCache.clear();
    m_modeCache.clear();
    m_formatCache.clear();
}

ShownTimeTexts CViewerDisplay::ShownTime() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shown;
}

int CViewerDisplay::CameraIndex() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nCamera;
}

int CViewerDisplay::ShownIpNumber() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nShownIp;
}

bool CViewerDisplay::HasRecorderZone() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bHasZone;
}

int CViewerDisplay::RecordingMode() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nMode;
}

tagJpegInfo CViewerDisplay::ShownRecord() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_record;
}

void CViewerDisplay::ZeroShownRecord() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_record = tagJpegInfo{};
}

// The edit runs with m_lock held, so it must not call methods of this display that take the lock.
// An empty function is ignored.
void CViewerDisplay::EditShownRecord(const std::function<void(tagJpegInfo&)>& edit) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (edit) edit(m_record);
}

}  // namespace tavelo
