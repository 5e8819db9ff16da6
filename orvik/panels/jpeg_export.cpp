/*
 * Runs a dialog that fixes one tile's picture at opening and turns it into a JPEG on Save.
 * OnInitDialog sizes the buffers, builds the controls, reads the tile's site and camera, then
 * fetches the picture and gives its size to SetPicture. That composes the texts into a second RGB
 * buffer and converts the result to planar YUV. Encode later reads only the YUV copy, while the
 * preview paints from the plain picture and adds the texts itself. Values noted at opening also
 * fill the record that GetInfo hands to the file writer.
 */
#include "orvik/panels/jpeg_export.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "common/recorder_model/recorder_model.h"
#include "common/still_file/still_file.h"
#include "common/tile_draw/dib_file.h"
#include "imports/yarrik/common_api.h"
#include "imports/yarrik/config_file_io.h"
#include "orvik/core/camera_name.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "common/media/frame_format.h"
#include "common/picture_draw/still_compose.h"
#include "common/picture_draw/still_labels.h"
#include "orvik/panels/still_host.h"
#include "orvik/panels/tile_picture.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/system_metrics.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

namespace orvik {

using namespace ui;

namespace {

// Layout (client coordinates).
constexpr RECT kPreviewRect{10, 10, 330, 250};
constexpr int kLabelLeft = 10, kLabelRight = 92, kFieldLeft = 96, kRight = 330;
constexpr int kRowTop[] = {260, 288, 316, 344};
constexpr int kRowHeight = 22;
constexpr RECT kSaveRect{174, 378, 249, 404};
constexpr RECT kCancelRect{255, 378, 330, 404};
// Both sizes leave a margin of 10 after the last control: 330 + 10 = 340 across and 404 + 10 = 414
// down.
constexpr int kDialogWidth = 340, kDialogHeight = 414;

// These two bound the texts when the path is built. The name field already stops typing at
// kFileNameLimit, 32 characters, so the 64 is a second, wider bound.
constexpr int kFolderCharacters = 260;
constexpr int kFileNameCharacters = 64;

}  // namespace

CJpegExport::CJpegExport(IStillHost& host, CWnd* owner) : CDialog(IDD, owner), m_host(host) {
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CJpegExport::~CJpegExport() = default;

QString CJpegExport::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(section, key, defaultText));
}

BOOL CJpegExport::OnInitDialog() {
    CDialog::OnInitDialog();

    // 1. The buffers, the texts.
    m_jpeg.assign(kYuvBufferSize, 0);
    m_encodeYuv.assign(kYuvBufferSize, 0);
    // Must have its full size before step 8, which fetches the tile's pixels straight into this
    // buffer and passes its size along.
    m_picture.assign(kRgbBufferSize, 0);
    m_composed.assign(kRgbBufferSize, 0);
    // Back to "no picture" on each opening. If the method returns early, these values stay and
    // Encode refuses to write.
    m_nWidth = m_nHeight = 0;
    m_bPicture = false;
    std::memset(m_timeZone, 0, sizeof m_timeZone);
    m_header = media::BITMAPINFOHEADER{};

    SetWindowText(Text(u"JPEGPREVIEW", u"TITLE", u"Export"));
    m_preview.Create(QString(), WS_CHILD | WS_VISIBLE, kPreviewRect, this, IDC_PREVIEW);
    // A paint that comes before the picture is fetched finds m_bPicture false, so PaintPreview
    // takes its no-picture path.
    m_preview.SetPainter([this](CDC& dc, const RECT& client) { PaintPreview(dc, client); });
    const struct {
        UINT id;
        const char16_t* key;
        const char16_t* text;
    } labels[] = {{IDC_CHANNEL_LABEL, u"CHANNEL", u"Channel:"},
                  {IDC_TIME_LABEL, u"TIME", u"Date/Time:"},
                  {IDC_SAVEPATH_LABEL, u"SAVEPATH", u"Save Path:"},
                  {IDC_FILENAME_LABEL, u"FILENAME", u"File Name:"}};
    // Entry i belongs to row kRowTop[i], so the table's order must follow the rows of the fields
    // below. A label starts 3 pixels under its field's top, 263 against 260 in the first row, and
    // ends at the same bottom.
    for (size_t i = 0; i < std::size(labels); ++i)
        m_labels[i].Create(Text(u"JPEGPREVIEW", labels[i].key, labels[i].text), SS_LEFT | WS_VISIBLE,
                           RECT{kLabelLeft, kRowTop[i] + 3, kLabelRight, kRowTop[i] + kRowHeight}, this, labels[i].id);
    m_channelEdit.Create(ES_READONLY | ES_LEFT | WS_VISIBLE, RECT{kFieldLeft, kRowTop[0], 170, kRowTop[0] + kRowHeight},
                         this, IDC_CHANNEL);
    m_dateTimeEdit.Create(ES_READONLY | ES_LEFT | WS_VISIBLE,
                          RECT{kFieldLeft, kRowTop[1], kRight, kRowTop[1] + kRowHeight}, this, IDC_DATETIME);
    // Ends at 330 - 32 = 298, and the browse button starts at 330 - 28 = 302, which leaves a gap
    // of 4.
    m_folderEdit.Create(ES_READONLY | ES_LEFT | ES_AUTOHSCROLL | WS_VISIBLE,
                        RECT{kFieldLeft, kRowTop[2], kRight - 32, kRowTop[2] + kRowHeight}, this, IDC_FOLDER);
    m_browse.Create(QStringLiteral("..."), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    RECT{kRight - 28, kRowTop[2], kRight, kRowTop[2] + kRowHeight}, this, IDC_BROWSE);
    m_fileNameEdit.Create(ES_LEFT | ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP,
                          RECT{kFieldLeft, kRowTop[3], kRight, kRowTop[3] + kRowHeight}, this, IDC_FILENAME);
    m_save.Create(Text(u"JPEGPREVIEW", u"SAVE", u"Save"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, kSaveRect, this,
                  IDC_SAVE);
    m_cancel.Create(Text(u"JPEGPREVIEW", u"CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, kCancelRect,
                    this, IDC_JPEG_CANCEL);
    SetDefID(IDC_SAVE);
    // Centres the dialog on the screen: at 1920 x 1080 its corner goes to 960 - 170 = 790 and 540
    // - 207 = 333.
    MoveWindow(GetSystemMetrics(SM_CXSCREEN) / 2 - kDialogWidth / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - kDialogHeight / 2, kDialogWidth, kDialogHeight);

    // 2. The tile and what it shows.
    CSiteInfo& store = m_host.GetSiteStore();
    CTileMap& tiles = store.GetTileMap();
    m_nTile = tiles.GetSelectedTile();
    TILE_MAP_ENTRY entry{-1, -1, 0, 0};
    // A failed lookup puts -1 back, so nothing the call may have written can pass for a real site
    // or camera.
    if (!tiles.GetTileEntry(m_nTile, &entry)) entry = TILE_MAP_ENTRY{-1, -1, 0, 0};
    m_nSite = entry.site;
    m_nCamera = entry.camera;
    {
        // The lock is held for as long as info is used. What the later steps need is copied into
        // members inside this block, so the pointer must not be carried out of it.
        std::lock_guard<std::recursive_mutex> guard(store.GetTableLock());
        const SITE_INFO* info = store.GetSiteInfo(m_nSite);
        // The channel, folder, time and name fields stay empty on this way out. The dialog still
        // opens, but a Save can only end in the failure message.
        if (!info || m_nCamera < 0 || m_nCamera >= MAX_CAMERAS) return TRUE;  // no picture shown

        // 3. - 5. The IP-camera number, the title, the recorder's zone, the channel.
        m_nIpOrdinal = m_host.GetServerControl().GetChannelKind(m_nSite) == 2
                           ? GetChannelOrdinal(m_nCamera, info->Device.dwIpChannelMask)
                           : 0;
        m_strCameraTitle = QString::fromStdU16String(SiteCameraName(*info, m_nCamera));
        StoreTimeZoneWords(info->TimeZone, m_timeZone);
        m_byModelFlag = zr_model::Traits(info->Device.dwModelIndex).allIp ? 1 : 0;
    }
    // Camera numbers count from 0 and are shown from 1: camera 4 without an IP ordinal reads "5",
    // while ordinal 3 reads "IP 3".
    m_channelEdit.SetWindowText(m_nIpOrdinal >= 1 && m_nIpOrdinal <= 24 ? QStringLiteral("IP %1").arg(m_nIpOrdinal)
                                                                        : QString::number(m_nCamera + 1));

    // 6. The save folder: the export folder, made when missing.
    m_strFolder = QString::fromStdString(win::ExportRootFolder());
    std::error_code error;
    // The error_code forms report a failure instead of throwing. create_directories clears the
    // code when it succeeds, so a code left by the first check raises no message. After a failure
    // the dialog goes on, and another folder can be browsed for.
    if (!std::filesystem::is_directory(m_strFolder.toStdString(), error)) {
        std::filesystem::create_directories(m_strFolder.toStdString(), error);
        if (error) ui::MessageBox(this, Text(u"EXPORT", u"ID_MSG_EXPORTNODIRECTORY", u""), QString(), MB_OK);
    }
    m_folderEdit.SetWindowText(m_strFolder);

    // 7. The engine's video standard, the display's record word.
    m_byVideoStandard = m_host.GetPlayPalFlag() ? 1 : 0;
    m_dwRecordingMode = m_host.GetLastRecordedFlag();

    // 8. The picture and its time; the engine's play time when it has none.
    const TilePicture picture = FetchTilePicture(m_host.GetFramePool(), m_nTile, m_picture.data(), m_picture.size());
    win::SYSTEMTIME st{};
    // A copy, because the converter takes a pointer and the value may be replaced below.
    time_t t = picture.frameTime;
    CCommonAPI::ConvertTimetToSystemtime(&st, &t);
    // t and st are replaced together, so the stored time, the shown texts and the proposed file
    // name all come from the same moment.
    if (t == 0 || st.wYear == 0) {
        t = m_host.GetPlayTime();
        CCommonAPI::ConvertTimetToSystemtime(&st, &t);
    }
    m_tPicture = static_cast<uint32_t>(t);

    // 9. - 10. The date and time texts, the proposed file name.
    if (st.wYear != 0) {
        // One time in two orders: the field reads "01-31-2024  12:00:00", the text burnt into the
        // picture "2024.01.31 12:00:00". The second must be ready before SetPicture, which draws
        // it.
        char text[64];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d  %02d:%02d:%02d", st.wMonth, st.wDay, st.wYear, st.wHour,
                      st.wMinute, st.wSecond);
        m_dateTimeEdit.SetWindowText(QString::fromLatin1(text));
        std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                      st.wMinute, st.wSecond);
        m_strTimeText = QString::fromLatin1(text);
    }
    // Camera 4 without an IP ordinal at noon on 31 January 2024 gives "CH05_20240131_120000.jpg".
    // Its 24 characters fit the limit of 32 set on the field below.
    char name[64];
    const bool ipName = m_nIpOrdinal == 1 || m_nIpOrdinal == 2;
    std::snprintf(
        name, sizeof name, ipName ? "IP%02d_%04d%02d%02d_%02d%02d%02d.jpg" : "CH%02d_%04d%02d%02d_%02d%02d%02d.jpg",
        ipName ? m_nIpOrdinal : m_nCamera + 1, st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    m_fileNameEdit.SetWindowText(QString::fromLatin1(name));
    m_fileNameEdit.LimitText(kFileNameLimit);

    // 12. The picture, composed.
    if (picture.present) SetPicture(picture.width, picture.height);
    return TRUE;
}

// Expects the pixels in m_picture already; only their size is passed. m_nPictureWidth and
// m_nPictureHeight keep the size of the source, while m_nWidth and m_nHeight are the encoder's,
// whose height Compose may double. The sizes are set first because Compose reads them.
void CJpegExport::SetPicture(int w, int h) {
    media::InitBitmapInfo24(&m_header, w, h);
    m_nPictureWidth = w;
    m_nPictureHeight = h;
    m_nWidth = w;
    m_nHeight = h;
    Compose(w, h);
    m_bPicture = true;
}

void CJpegExport::Compose(int w, int h) {
    // Field sizes are shown at double height; the picture with the texts
    // goes into the encoder's planar picture.
    const int H = media::IsHalfHeightSize(w, h) ? 2 * h : h;
    // Encode passes this height on, so it must be the H used for the conversion below. A picture
    // 240 lines high that counts as half height gets 480.
    m_nHeight = H;
    // The callback lays the texts out for w x H, not for the source size, so they suit the doubled
    // height. m_picture stays the source and the result goes to m_composed.
    if (!ComposeStillPicture(
            m_picture.data(), m_nPictureWidth, m_nPictureHeight, w, H, [&](CDC& dc) { DrawTexts(dc, w, H); },
            m_composed.data()))
        return;
    // 4:2:0 takes one and a half bytes per pixel: 704 x 480 fills 506880 bytes of the buffer.
    media::ConvertRgb24ToYuv420(m_composed.data(), m_encodeYuv.data(), w, H);
}

// Used by both Compose and PaintPreview, so the preview carries the same title and time as the
// saved file.
void CJpegExport::DrawTexts(CDC& dc, int w, int h) {
    DrawPictureLabels(dc, w, h, &m_strCameraTitle, nullptr, &m_strTimeText);
}

// m_picture holds no texts, since Compose writes elsewhere, so drawing them here does not put them
// on twice. Without a picture the source is null and the bitmap file is loaded at each paint; with
// one, an empty vector spares the file access.
void CJpegExport::PaintPreview(CDC& dc, const RECT& client) {
    PaintStillPreview(
        dc, client, m_bPicture ? m_picture.data() : nullptr, m_nPictureWidth, m_nPictureHeight,
        [this](CDC& memory, int w, int h) { DrawTexts(memory, w, h); },
        m_bPicture ? std::vector<uint8_t>() : tile_draw::LoadDibFile("NoSignal.bmp"));
}

// The name and path are read from the fields at each call, so Encode uses what the user has typed
// by then. A text shorter than its limit is kept whole.
QString CJpegExport::GetFileName() const { return m_fileNameEdit.GetWindowText().left(kFileNameCharacters); }
QString CJpegExport::GetPath() const {
    return m_folderEdit.GetWindowText().left(kFolderCharacters) + QLatin1Char('/') + GetFileName();
}
QString CJpegExport::GetChannelText() const { return m_channelEdit.GetWindowText(); }
QString CJpegExport::GetDateTimeText() const { return m_dateTimeEdit.GetWindowText(); }

tagJpegInfo CJpegExport::GetInfo() const {
    tagJpegInfo info{};
    info.dwTime = m_tPicture;
    info.byVideoStandard = m_byVideoStandard;
    info.byTimeZone = 1;
    info.byFlags = CCommonAPI::GetCheckServerTime() ? 1 : 0;
    info.byStandardHidden = m_byModelFlag;
    // The field is unsigned, so a camera of -1 would turn into 4294967295; it is stored as 0.
    info.dwChannel = static_cast<uint32_t>(m_nCamera < 0 ? 0 : m_nCamera);
    info.dwMode = m_dwRecordingMode;
    // The length is that of the record's field, so m_timeZone must never be shorter than it.
    std::memcpy(info.zone, m_timeZone, sizeof info.zone);
    return info;
}

int CJpegExport::Encode() {
    // The picture encoded (the first lines of 288 and 576 left out), then
    // written by its full path with its trailer.
    if (!m_bPicture) return 0;
    // n is the length of the JPEG in m_jpeg. The buffer keeps its full size, so only the first n
    // bytes may go into the file.
    const int n =
        EncodeStillPicture(m_encodeYuv.data(), m_nWidth, m_nHeight, kJpegComment, m_jpeg.data(), m_jpeg.size());
    if (n <= 0) return 0;
    const QString name = GetFileName();
    // GetPath joins folder and name with a slash, so a name such as "sub/a.jpg" would lead into
    // another folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) return 0;
    return WriteStillFile(GetPath().toStdString(), m_jpeg.data(), size_t(n), GetInfo()) == STILL_WRITTEN ? 1 : 0;
}

// One message stands for all of Encode's failures: no picture, an encoder error, a refused name or
// a failed write.
void CJpegExport::ShowWriteFailure() {
    ui::MessageBox(this, Text(u"MESSAGE", u"ID_MSG_EXPORTFLIECREATE", u"The export file cannot be created."), QString(),
                   MB_OK | MB_ICONEXCLAMATION);
}

void CJpegExport::OnSave() {
    if (Encode()) EndDialog(IDOK);
    else ShowWriteFailure();
}

void CJpegExport::OnBrowse() {
    QString chosen;
    if (!m_host.BrowseFolder(Text(u"JPEGPREVIEW", u"TITLE", u"Export"), Text(u"JPEGPREVIEW", u"SAVEPATH", u"Save Path"),
                             m_strFolder, this, &chosen))
        return;
    // Both copies must change together: the next browse starts from m_strFolder, but GetPath reads
    // the field.
    m_strFolder = chosen;
    m_folderEdit.SetWindowText(chosen);
}

// A button click has its control id in the low word of wParam and BN_CLICKED in the high word. The
// Cancel button has an id of its own, not IDCANCEL, so it needs its own case; other ids go on to
// CDialog.
LRESULT CJpegExport::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SAVE: OnSave(); return 0;
        case IDC_BROWSE: OnBrowse(); return 0;
        case IDC_JPEG_CANCEL: EndDialog(IDCANCEL); return 0;
        default: break;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
