// The central view's print of the selected camera's picture: one page in
// 1/600-inch units with a title, the picture, its camera's name and time on
// it, and the date, camera and site lines below.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "imports/yarrik/common_api.h"
#include "orvik/core/camera_name.h"
#include "orvik/core/site_info.h"
#include "common/media/frame_pool.h"
#include "common/picture_draw/stretch_print_picture.h"
#include "common/media/picture_writer.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/common_dialogs.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"

namespace orvik {

namespace {

constexpr size_t kPictureBufferSize = 15178753;  // RGB24 of 2592 x 1952, and one
// Length of "YYYY.MM.DD hh:mm:ss", used to place the stamp near the picture's right side.
constexpr int kStampLength = 19;

QString Q(const std::u16string& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// Collects the names, opens the printer, draws the fixed layout, converts the newest frame, then
// prints the text lines and the picture. All returns come before StartPage, so a page once begun
// is always ended.
void CChildView::PrintImage() {
    ui::CPrintDialog dialog(FALSE, this);
    if (dialog.DoModal() != ui::IDOK) return;
    const int site = m_store.GetCurrentSite();
    QString siteName, cameraName;
    CTileMap& tiles = m_store.GetTileMap();
    const int tile = tiles.GetSelectedTile();
    const int camera = tiles.GetSelectedCamera();
    {
        // The names are copied under the lock, which is released before the slow printer work. An
        // unknown site cancels the print; a missing camera just leaves its name empty.
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return;
        siteName = Q(std::u16string(info->szName, std::char_traits<char16_t>::length(info->szName)));
        if (camera >= 0 && camera < MAX_CAMERAS) cameraName = Q(SiteCameraName(*info, camera));
    }
    std::unique_ptr<ui::CDC> dc = dialog.CreatePrinterDC();
    if (!dc) return;
    const PrintPageScale page = PrintPageScale::Of(*dc);
    std::vector<uint8_t> picture(kPictureBufferSize, 0);
    ui::DOCINFO doc;
    doc.lpszDocName = QStringLiteral("Image print");
    if (dc->StartDoc(doc) <= 0) return;
    dc->StartPage();

    ui::CFont titleFont, textFont;
    titleFont.CreateFont(page.Y(150), page.X(100), 0, 0, ui::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("Tahoma"));
    textFont.CreateFont(page.Y(100), page.X(50), 0, 0, ui::FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("Tahoma"));
    const ui::UINT right = ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE;

    dc->SelectObject(&titleFont);
    win::RECT title = page.R(1350, 570, 3350, 770);
    dc->DrawText(Q(m_main.GetText(u"EXPORT", u"ID_EXPORT_IMAGE_PRINT", u"Image Print")), &title,
                 ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    // Two rules 20 units apart under the title. They run from 1400 to 3300, centred on 2350 like
    // the title's box.
    for (int y : {730, 750}) {
        dc->MoveTo(page.X(1400), page.Y(y));
        dc->LineTo(page.X(3300), page.Y(y));
    }
    // The fifth point repeats the first, because Polyline does not close a shape. The frame's
    // corner lies 20 units outside the picture's corner at 300, 1000.
    const win::POINT frame[] = {{page.X(280), page.Y(980)},
                                {page.X(4320), page.Y(980)},
                                {page.X(4320), page.Y(4020)},
                                {page.X(280), page.Y(4020)},
                                {page.X(280), page.Y(980)}};
    dc->Polyline(frame, 5);
    dc->MoveTo(page.X(50), page.Y(6600));
    dc->LineTo(page.X(4500), page.Y(6600));

    // The selected tile's newest picture.
    uint32_t width = 0, height = 0, frameTime = 0;
    if (media::CFramePool* pool = m_pViewFrame ? m_pViewFrame->GetFramePool() : nullptr; pool && tile >= 0) {
        // Size, time and pixels are read from one hold, so they belong to the same frame. The
        // pixels are copied into picture because the hold ends with this block.
        media::CFrameHold hold(*pool, tile);
        width = hold.width();
        height = hold.height();
        frameTime = hold.frameTime();
        std::vector<uint8_t> rgb(kPictureBufferSize, 0);
        if (hold.picture() &&
            media::WriteI420Picture(hold.picture(), static_cast<int32_t>(width), static_cast<int32_t>(height),
                                    media::PictureFormat::RGB24, rgb.data(), static_cast<uint32_t>(rgb.size()))) {
            const size_t row = static_cast<size_t>(width) * 3;
            // Rows are written in reverse, giving a bottom-up picture: with a height of 480, row 0
            // goes to row 479. Rows are exactly width * 3 bytes, without padding.
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(picture.data() + (height - 1 - y) * row, rgb.data() + y * row, row);
        } else {
            // Zero sizes make the drawing step below skip the picture. The frame time is kept, so
            // the date line can still use it.
            width = height = 0;
        }
    }

    // The date line: the picture's time, or the engine's when it has none.
    time_t shown = frameTime;
    win::SYSTEMTIME local{};
    CCommonAPI::ConvertTimetToSystemtime(&local, &shown);
    if (shown == 0 || local.wYear == 0) {
        shown = m_pViewFrame ? m_pViewFrame->GetEngineTime() : 0;
        CCommonAPI::ConvertTimetToSystemtime(&local, &shown);
    }
    win::TIME_ZONE_INFORMATION zone{};
    if (CCommonAPI::GetCheckServerTime()) CCommonAPI::GetServerTimeZone(zone);
    else win::GetTimeZoneInformation(&zone);
    // Bias is in minutes and is the amount added to local time to get UTC, hence the minus. A bias
    // of -330 gives 5 hours and 30 minutes, printed as GMT+5:30.
    const int hours = -zone.Bias / 60;
    const int minutes = -zone.Bias % 60;
    const std::string label = win::Utf16ToUtf8(m_main.GetText(u"EXPORT", u"ID_EXPORT_DATETIME", u"Date/Time"));
    char dateLine[160];
    // The zone is printed only when the offset is at least one whole hour ahead of GMT; otherwise
    // the line ends after the time.
    if (hours > 0)
        std::snprintf(dateLine, sizeof dateLine, "%s : %02d-%02d-%04d %02d:%02d:%02d (GMT+%d:%02d)", label.c_str(),
                      local.wMonth, local.wDay, local.wYear, local.wHour, local.wMinute, local.wSecond, hours, minutes);
    else
        std::snprintf(dateLine, sizeof dateLine, "%s : %02d-%02d-%04d %02d:%02d:%02d", label.c_str(), local.wMonth,
                      local.wDay, local.wYear, local.wHour, local.wMinute, local.wSecond);

    dc->SelectObject(&textFont);
    // The three lines are 150 units apart and right-aligned at 4320, the frame's right edge.
    win::RECT line = page.R(1800, 4050, 4320, 4180);
    dc->DrawText(QString::fromUtf8(dateLine), &line, right);
    line = page.R(1800, 4200, 4320, 4330);
    dc->DrawText(Q(m_main.GetText(u"MENU", u"ID_MENU_VIEW_OSD_CAMERA", u"Camera Name")) + " : " + cameraName, &line,
                 right);
    line = page.R(1800, 4350, 4320, 4480);
    dc->DrawText(Q(m_main.GetText(u"MENU", u"ID_MENU_VIEW_OSD_SITE", u"Site Name")) + " : " + siteName, &line, right);
    line = page.R(50, 6650, 4500, 6750);
    dc->DrawText(m_pViewFrame ? Q(m_pViewFrame->GetPrintCaption()) : QString(), &line, right);

    if (width && height)
        StretchPrintPicture(dc.get(), picture.data(), page.X(300), page.Y(1000), static_cast<int>(width),
                            static_cast<int>(height), page.x, page.y);

    // The camera's name and the picture's time on the picture, in the device's font.
    dc->SelectStockObject(ui::DEFAULT_GUI_FONT);
    dc->SetBkMode(ui::TRANSPARENT);
    // White text on a transparent background lets the picture show through. It must be drawn after
    // the picture, which would otherwise cover it.
    dc->SetTextColor(win::RGB(255, 255, 255));
    dc->TextOut(page.X(400), page.Y(1100), cameraName);
    win::SYSTEMTIME stamp{};
    // Always the frame's own time: unlike the date line, the stamp does not fall back to the
    // engine's.
    const time_t pictureTime = frameTime;
    CCommonAPI::ConvertTimetToSystemtime(&stamp, &pictureTime);
    char stampText[64];
    std::snprintf(stampText, sizeof stampText, "%04d.%02d.%02d %02d:%02d:%02d", stamp.wYear, stamp.wMonth, stamp.wDay,
                  stamp.wHour, stamp.wMinute, stamp.wSecond);
    // Allows 60 units per character: 300 + (65 - 19) * 60 = 3060, so 19 characters end near 4200,
    // inside the frame's edge at 4320.
    dc->TextOut(page.X(300 + (65 - kStampLength) * 60), page.Y(3800), QString::fromLatin1(stampText));

    dc->EndPage();
    dc->EndDoc();
}

}  // namespace orvik
