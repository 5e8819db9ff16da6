#include "tavelo/app/still_print.h"

#include <vector>

#include "common/media/frame_format.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/modal_service.h"
#include "platform/win/install_settings.h"
#include "tavelo/media/picture_convert.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"

namespace tavelo {

namespace {

constexpr char kPrintFace[] = "Tahoma";
constexpr ui::UINT kLineFormat = ui::DT_RIGHT | ui::DT_VCENTER | ui::DT_SINGLELINE;

// The picture rectangle, in page units, and the picture's place in it.
constexpr win::RECT kPicture{300, 1000, 4300, 4000};

void DrawLine(ui::CDC& dc, const PrintPageScale& page, const QString& text, win::RECT units) {
    win::RECT r = page.R(units.left, units.top, units.right, units.bottom);
    dc.DrawText(text, &r, kLineFormat);
}

// The picture on the screen, bottom row first in rows padded to 4 bytes,
// its lines doubled for the half-height sizes.
bool PrintedPicture(IViewerStillHost& host, std::vector<uint8_t>& rows, int* width, int* height) {
    std::vector<uint8_t> picture;
    int w = 0, h = 0;
    if (!host.CopyShownPicture(picture, &w, &h, true)) return false;
    const bool doubled = media::IsHalfHeightSize(w, h);
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    *width = w;
    *height = doubled ? 2 * h : h;
    rows.assign(stride * size_t(*height), 0);
    CopyRows24(picture.data(), w, h, rows.data(), stride, doubled, true);
    return true;
}

}  // namespace

void DrawStillPage(ui::CDC& dc, const PrintPageScale& page, IViewerStillHost& host) {
    CViewerTexts& texts = host.Texts();
    CViewerDisplay& display = host.Display();
    const QString face = QString::fromLatin1(kPrintFace);
    // The page's own font: regular, a sixth of an inch high.
    ui::CFont ownFont, titleFont, textFont;
    ownFont.CreateFont(page.Y(100), 0, 0, 0, ui::FW_NORMAL, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, face);
    titleFont.CreateFont(page.Y(150), page.X(100), 0, 0, ui::FW_BOLD, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, face);
    textFont.CreateFont(page.Y(100), page.X(50), 0, 0, ui::FW_BOLD, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, 0, face);
    ui::CFont* previous = dc.SelectObject(&ownFont);

    // The title and its two rules, the picture's frame.
    dc.SelectObject(&titleFont);
    win::RECT title = page.R(1250, 570, 3450, 770);
    dc.DrawText(texts.Text("MAIN", "IMAGEPRINT"), &title, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.SelectObject(&ownFont);
    for (int y : {730, 750}) {
        dc.MoveTo(page.X(1200), page.Y(y));
        dc.LineTo(page.X(3500), page.Y(y));
    }
    const win::POINT frame[] = {{page.X(280), page.Y(980)},
                                {page.X(4320), page.Y(980)},
                                {page.X(4320), page.Y(4020)},
                                {page.X(280), page.Y(4020)},
                                {page.X(280), page.Y(980)}};
    dc.Polyline(frame, 5);
    dc.MoveTo(page.X(50), page.Y(6600));
    dc.LineTo(page.X(4500), page.Y(6600));

    // The three lines under the picture and the company line.
    const ShownTimeTexts shown = display.ShownTime();
    dc.SelectObject(&textFont);
    const auto line = [&](const char* key, const QString& value) { return texts.Text("MAIN", key) + " " + value; };
    DrawLine(dc, page, line("TIME", shown.withZone), {1800, 4050, 4320, 4180});
    DrawLine(dc, page, line("CAMERANUMBER", host.InfoFieldText(IDC_CAMERA_NUMBER)), {1800, 4200, 4320, 4330});
    DrawLine(dc, page, line("RECODINGMODE", host.InfoFieldText(IDC_RECORDING_MODE)), {1800, 4350, 4320, 4480});
    DrawLine(dc, page, QString::fromStdString(win::PrintCaption()), {50, 6650, 4500, 6750});
    dc.SelectObject(&ownFont);

    // The picture, stretched to 4000 x 3000 units.
    std::vector<uint8_t> rows;
    int w = 0, h = 0;
    if (PrintedPicture(host, rows, &w, &h))
        StretchPrintPicture(&dc, rows.data(), page.X(kPicture.left), page.Y(kPicture.top), w, h, page.x, page.y);

    // Pictures of files carry their labels and time over them.
    if (display.FileKind() != VIEWER_FILE_STILL) {
        dc.SetBkMode(ui::TRANSPARENT);
        const win::COLORREF oldColour = dc.SetTextColor(win::RGB(255, 255, 255));
        const auto over = [&](const QString& text, int a, int b) {
            win::RECT r = page.R(kPicture.left + a, kPicture.top + b, kPicture.right + a, kPicture.bottom + b);
            dc.DrawText(text, &r, 0);
        };
        const auto fromRight = [](const QString& text) { return (65 - static_cast<int>(text.size())) * 60; };
        const PictureLabels labels = display.Labels();
        over(display.FirstLabel(), 100, 100);
        if (labels.nFlag) over(labels.second, fromRight(labels.second), 100);
        over(shown.withZone, fromRight(shown.withZone), 2800);
        dc.SetTextColor(oldColour);
    }
    dc.SelectObject(previous);
}

int PrintStill(IViewerStillHost& host) {
    ui::CPrintDialog dialog(FALSE, host.StillOwner());
    if (dialog.DoModal() != ui::IDOK) return 0;
    std::unique_ptr<ui::CDC> dc = dialog.CreatePrinterDC();
    ui::DOCINFO doc;
    doc.lpszDocName = QStringLiteral("Image Print");
    if (!dc || dc->StartDoc(doc) <= 0) {
        CViewerTexts& texts = host.Texts();
        ui::MessageBox(host.StillOwner(),
                       texts.Text("MESSAGE", "PRINTFAIL", "The picture cannot be printed: the printer did not start."),
                       texts.Text("MESSAGE", "INFO"), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return 0;
    }
    dc->StartPage();
    DrawStillPage(*dc, PrintPageScale::Of(*dc), host);
    dc->EndPage();
    dc->EndDoc();
    return 1;
}

}  // namespace tavelo
