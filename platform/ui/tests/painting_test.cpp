// Painting in GDI terms: DIBs, blits, pens, text, grabbing and printing.
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dc.h"
#include "platform/ui/grab.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace ui;

// A DIB of 2x2 coloured quarters: red top-left, green top-right, blue
// bottom-left, white bottom-right (as seen), at `bits` per pixel.
struct TestDib {
    // Has to start with the header, since Info() reads it from the first byte. The pointer Info()
    // returns holds only until this vector is resized or destroyed.
    std::vector<uint8_t> info;  // header + palette/masks
    std::vector<uint8_t> pixels;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Writes the same picture for every depth and row order, so a reader that handles them all must
// give equal images. Only 8, 16, 24 and 32 bits are filled in; another depth would leave the
// pixels at zero.
TestDib MakeQuarters(int bits, bool bottomUp, int w = 4, int h = 4) {
    TestDib d;
    // Room for a full 256-entry palette is reserved at every depth, though only the 8-bit case
    // fills in its first four entries.
    d.info.assign(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof(hdr);
    hdr.biWidth = w;
    // A negative height marks a DIB whose first stored row is the top one.
    hdr.biHeight = bottomUp ? h : -h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biCompression = BI_RGB;
    std::memcpy(d.info.data(), &hdr, sizeof(hdr));
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    if (bits == 8) {
        for (int i = 0; i < 4; ++i) {
            // The colours are written 0xRRGGBB while RGBQUAD begins with blue, so the lowest byte
            // goes first: 0xFF0000 becomes {0, 0, 255, 0}.
            RGBQUAD q{static_cast<uint8_t>(colours[i]), static_cast<uint8_t>(colours[i] >> 8),
                      static_cast<uint8_t>(colours[i] >> 16), 0};
            std::memcpy(d.info.data() + sizeof(hdr) + 4 * i, &q, 4);
        }
    }
    const size_t stride = DibStride(w, static_cast<uint16_t>(bits));
    d.pixels.assign(stride * h, 0);
    for (int y = 0; y < h; ++y) {
        // A bottom-up DIB stores its lowest row first, so with h = 4 the top row y = 0 goes to
        // stored row 3.
        uint8_t* row = d.pixels.data() + stride * (bottomUp ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            // Numbers the quarters to match the colour table: the lower half adds 2 and the right
            // half adds 1. In a 4 x 4 picture, x = 0 and y = 3 give 2, which is blue.
            const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            const uint32_t c = colours[q];
            const uint8_t r = c >> 16, g = c >> 8, b = c;
            switch (bits) {
            case 8: row[x] = static_cast<uint8_t>(q); break;
            case 16: {
                // Uncompressed 16-bit DIBs hold five bits per channel with red on top. Pure red
                // becomes 31 << 10 = 0x7C00, stored low byte first as 00 7C.
                const uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                row[2 * x] = v & 0xFF;
                row[2 * x + 1] = v >> 8;
                break;
            }
            case 24:
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
                break;
            case 32:
                row[4 * x] = b;
                row[4 * x + 1] = g;
                row[4 * x + 2] = r;
                break;
            }
        }
    }
    return d;
}

// Drops the alpha byte, so colours can be compared as 0xRRGGBB whatever the image's format puts
// there.
QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

TEST(Dib, EveryDepthAndOrientationReadsTheSame) {
    for (int bits : {8, 16, 24, 32}) {
        for (bool bottomUp : {false, true}) {
            const TestDib d = MakeQuarters(bits, bottomUp);
            QImage img;
            ASSERT_TRUE(DibToImage(d.Info(), d.pixels.data(), d.pixels.size(), &img)) << bits << bottomUp;
            EXPECT_EQ(At(img, 0, 0), 0xFF0000u) << bits << bottomUp;
            EXPECT_EQ(At(img, 3, 0), 0x00FF00u) << bits << bottomUp;
            EXPECT_EQ(At(img, 0, 3), 0x0000FFu) << bits << bottomUp;
            EXPECT_EQ(At(img, 3, 3), 0xFFFFFFu) << bits << bottomUp;
        }
    }
}

TEST(Dib, BadHeadersAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    };
    // Each entry spoils one field of a header that is otherwise good. INT32_MIN has no positive
    // counterpart in 32 bits, so it cannot simply be negated as a top-down height, and a width of
    // 1 << 30 at 24 bits makes a row size that overflows 32 bits.
    const Case cases[] = {
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
        {"huge width", [](BITMAPINFOHEADER& h) { h.biWidth = 1 << 30; }},
        {"planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"2 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 2; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so one spoiled field cannot hide behind the one before it.
        TestDib d = MakeQuarters(24, true);
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(d.info.data());
        c.spoil(*h);
        QImage img;
        EXPECT_FALSE(DibToImage(d.Info(), d.pixels.data(), d.pixels.size(), &img)) << c.what;
    }
    // Too few pixel bytes, and packed DIBs cut short.
    TestDib d = MakeQuarters(24, true);
    QImage img;
    // 4 x 4 pixels at 24 bits take 4 rows of 12 bytes, 48 in all, so 47 is one too few.
    EXPECT_FALSE(DibToImage(d.Info(), d.pixels.data(), d.pixels.size() - 1, &img));
    // In a packed DIB the pixels follow the header directly when there is no palette. Only the
    // header is copied, because the reserved palette space in info would push the pixels away from
    // where a 24-bit DIB has them.
    std::vector<uint8_t> packed(d.info.begin(), d.info.begin() + sizeof(BITMAPINFOHEADER));
    packed.insert(packed.end(), d.pixels.begin(), d.pixels.end());
    EXPECT_TRUE(PackedDibToImage(packed.data(), packed.size(), &img));
    // The whole is 40 + 48 = 88 bytes. The cuts leave nothing, part of a header, a header without
    // pixels, and 87 bytes.
    for (size_t cut : {size_t{0}, size_t{10}, sizeof(BITMAPINFOHEADER), packed.size() - 1})
        EXPECT_FALSE(PackedDibToImage(packed.data(), cut, &img)) << cut;
    // A context refuses it too.
    CDC dc;
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(8, 8));
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bmp);
    reinterpret_cast<BITMAPINFOHEADER*>(d.info.data())->biBitCount = 3;
    EXPECT_EQ(dc.StretchDIBits(0, 0, 8, 8, 0, 0, 4, 4, d.pixels.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

// A window whose WM_PAINT stretches a bottom-up DIB over its client area.
class PictureWnd : public CWnd {
public:
    TestDib dib = MakeQuarters(24, true);
    int srcY = 0;
    int srcH = 4;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_PAINT) {
            CPaintDC dc(this);
            RECT rc;
            GetClientRect(&rc);
            dc.SetStretchBltMode(COLORONCOLOR);
            // The source offset and height come from the members, so a test can change them and
            // have the next paint show another part of the DIB.
            rows = dc.StretchDIBits(0, 0, rc.right, rc.bottom, 0, srcY, 4, srcH, dib.pixels.data(), dib.Info(),
                                    DIB_RGB_COLORS, SRCCOPY);
            return 0;
        }
        return CWnd::WindowProc(msg, w, l);
    }
    // Starts at -1 to tell a window that was never painted from a StretchDIBits that returned 0.
    int rows = -1;
};

TEST(Painting, DibStretchedIntoAWindowAndGrabbed) {
    QTemporaryDir dir;
    PictureWnd wnd;
    ASSERT_TRUE(wnd.Create("picture", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    const QString png = dir.filePath("picture.png");
    // The grab makes the window paint, so rows is set once it returns. A popup without a border
    // has a client area as large as the window, hence the image of 200 x 100.
    ASSERT_TRUE(Grab(wnd.m_hWnd, png));
    EXPECT_EQ(wnd.rows, 4);
    QImage img(png);
    ASSERT_EQ(img.size(), QSize(200, 100));
    struct Sample {
        int x, y;
        QRgb rgb;
    };
    // The 4 x 4 source is stretched 50 times across and 25 times down. The last two samples lie on
    // either side of the middle: (99, 49) comes from source pixel (1, 1), red, and (100, 50) from
    // (2, 2), white. COLORONCOLOR does not blend, so both are exact.
    for (const Sample& s : {Sample{5, 5, 0xFF0000}, Sample{195, 5, 0x00FF00}, Sample{5, 95, 0x0000FF},
                            Sample{195, 95, 0xFFFFFF}, Sample{99, 49, 0xFF0000}, Sample{100, 50, 0xFFFFFF}})
        EXPECT_EQ(At(img, s.x, s.y), s.rgb) << s.x << "," << s.y;

    // Bottom-up source rows count from the bottom: rows 0-1 are the blue/white half.
    wnd.srcY = 0;
    // Two source rows now fill the whole height, so blue appears at the top left, where red was
    // before.
    wnd.srcH = 2;
    const QImage lower = GrabImage(wnd.m_hWnd);
    EXPECT_EQ(At(lower, 5, 5), 0x0000FFu);
    EXPECT_EQ(At(lower, 195, 95), 0xFFFFFFu);

    EXPECT_FALSE(Grab(0xFFFF0, dir.filePath("none.png")));  // unknown handle
    EXPECT_FALSE(Grab(wnd.m_hWnd, dir.filePath("no/such/folder/x.png")));
}

TEST(Painting, BlitsPensAndText) {
    CBitmap target, source;
    ASSERT_TRUE(target.CreateBitmap(40, 20));
    ASSERT_TRUE(source.CreateBitmap(10, 10));
    CDC dst, src;
    dst.CreateCompatibleDC(nullptr);
    src.CreateCompatibleDC(nullptr);
    dst.SelectObject(&target);
    src.SelectObject(&source);
    dst.FillSolidRect(RECT{0, 0, 40, 20}, RGB(0xF0, 0x0F, 0x33));
    src.FillSolidRect(RECT{0, 0, 10, 10}, RGB(192, 192, 192));
    // Leaves a grey border two pixels wide around the coloured square, which the transparent blit
    // further down uses as its key.
    src.FillSolidRect(RECT{2, 2, 8, 8}, RGB(0x0F, 0xFF, 0x00));

    struct Case {
        DWORD rop;
        COLORREF expect;  // at the centre of the copied square
    };
    // Chosen so that each operation gives another result at the centre: copy gives (0F, FF, 00),
    // AND gives (00, 0F, 00) and OR gives (FF, FF, 33).
    const COLORREF d = RGB(0xF0, 0x0F, 0x33), s = RGB(0x0F, 0xFF, 0x00);
    int x = 0;
    for (const Case& c : {Case{SRCCOPY, s}, Case{SRCAND, d & s}, Case{SRCPAINT, d | s}}) {
        ASSERT_TRUE(dst.BitBlt(x, 0, 10, 10, &src, 0, 0, c.rop));
        EXPECT_EQ(dst.GetPixel(x + 5, 5), c.expect) << std::hex << c.rop;
        // The three copies land side by side at x = 0, 10 and 20, which keeps the last 10 columns
        // untouched for the transparent blit.
        x += 10;
    }
    // Transparent blit: the grey key stays out.
    ASSERT_TRUE(dst.TransparentBlt(30, 0, 10, 10, &src, 0, 0, 10, 10, RGB(192, 192, 192)));
    // The corner of the source is grey border, so the target's own colour must still be there,
    // while (35, 5) falls inside the coloured square.
    EXPECT_EQ(dst.GetPixel(30, 0), d);
    EXPECT_EQ(dst.GetPixel(35, 5), s);
    // Not-xor pen twice leaves the picture as it was.
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    dst.SelectObject(&pen);
    dst.SetROP2(R2_NOTXORPEN);
    // With the null brush Rectangle draws only its outline, so the pixel compared, (0, 15), is one
    // on the left edge.
    dst.SelectStockObject(NULL_BRUSH);
    const COLORREF before = dst.GetPixel(0, 15);
    dst.Rectangle(0, 12, 40, 20);
    EXPECT_NE(dst.GetPixel(0, 15), CLR_INVALID);
    dst.Rectangle(0, 12, 40, 20);
    EXPECT_EQ(dst.GetPixel(0, 15), before);
    dst.SetROP2(R2_COPYPEN);
    // Text: DT_CALCRECT measures and draws nothing.
    CFont font;
    // A negative height asks for the height of the characters themselves instead of the line's
    // cell, as in GDI.
    ASSERT_TRUE(font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Tahoma"));
    dst.SelectObject(&font);
    RECT rc{0, 0, 0, 0};
    EXPECT_GT(dst.DrawText("Camera 01", &rc, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_GT(rc.right, 20);
    // The rectangle starts at (0, 0), so drawn text would fall around this spot. It still holds
    // the colour left by the first copy.
    EXPECT_EQ(dst.GetPixel(5, 5), s);
    // Outside the surface, and a context with no surface, fail quietly.
    EXPECT_EQ(dst.GetPixel(99, 99), CLR_INVALID);
    CDC none;
    EXPECT_FALSE(none.LineTo(5, 5));
    EXPECT_EQ(none.DrawText("x", &rc, 0), 0);
    EXPECT_FALSE(none.BitBlt(0, 0, 5, 5, &src, 0, 0, SRCCOPY));
}

TEST(Painting, FontFacesFallBackToInstalledOnes) {
    for (const char* face : {"Tahoma", "Arial", "MS Shell Dlg", "No Such Face 123", ""}) {
        CFont f;
        EXPECT_TRUE(f.CreatePixelFont(face, 14)) << face;
        EXPECT_FALSE(ResolveFontFace(face).isEmpty()) << face;
        // The size must hold whichever face was found, so a fallback font cannot change the
        // layout's scale.
        EXPECT_EQ(f.GetQFont().pixelSize(), 14) << face;
    }
    CFont absurd;
    EXPECT_FALSE(absurd.CreateFont(1 << 20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    // An unknown index gives 0, which as a colour is the same as black, so the result alone cannot
    // tell the two apart.
    EXPECT_EQ(GetSysColor(999), 0u);
}

TEST(Printing, PageGoesToPdf) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    CTestModalService service;
    // Answers in place of a user, so DoModal returns without anyone at the screen. It has to be
    // set before DoModal is called.
    service.onCommonDialog = [](CCommonDialog&) { return IDOK; };
    CPrintDialog dlg(FALSE);
    dlg.SetPdfOutput(pdf);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    auto dc = dlg.CreatePrinterDC();
    ASSERT_TRUE(dc);
    // At 600 dots per inch the coordinates below are small: 300 is half an inch from the edge, and
    // 4300 is a little over seven inches.
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 600);
    // The calls have to nest: the document is opened before its page, and the page is ended before
    // the document. The file is read only after EndDoc, when the PDF is complete.
    ASSERT_GT(dc->StartDoc(DOCINFO{"Event report", QString()}), 0);
    ASSERT_GT(dc->StartPage(), 0);
    RECT rc{300, 300, 4300, 1000};
    dc->SetBkMode(TRANSPARENT);
    EXPECT_GT(dc->DrawText("Event report", &rc, 0), 0);
    dc->Rectangle(300, 1000, 4300, 4000);
    EXPECT_GT(dc->EndPage(), 0);
    EXPECT_GT(dc->EndDoc(), 0);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF begins with this mark, and the size check below rules out a file that holds little
    // more than it.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_GT(f.size(), 500);
}

TEST(CommonDialogs, FilterFolderValidation) {
    // The filter comes as pairs of a label and its patterns, split by bars and closed by two. A
    // label that already shows its patterns is kept as it is, while "Lists" gets them added, with
    // the semicolons turned into spaces.
    EXPECT_EQ(CFileDialog::QtFilter("Upgrade files (*.upgrade)|*.upgrade|All files (*.*)|*.*||"),
              "Upgrade files (*.upgrade);;All files (*.*)");
    EXPECT_EQ(CFileDialog::QtFilter("Lists|*.lst;*.ini||"), "Lists (*.lst *.ini)");
    CTestModalService service;
    // The cast holds because the only dialog run while this callback is set is the folder dialog
    // below.
    service.onCommonDialog = [](CCommonDialog& d) { return static_cast<CFolderDialog&>(d).Answer("/nowhere"); };
    CFolderDialog folder("Export to");
    folder.m_validate = [](const QString& f) { return QDir(f).exists(); };
    // The check refuses a folder that does not exist, so the dialog ends as cancelled although an
    // answer was given. The same dialog object is then run again with a folder that passes.
    EXPECT_EQ(folder.DoModal(), IDCANCEL);
    service.onCommonDialog = [](CCommonDialog& d) { return static_cast<CFolderDialog&>(d).Answer(QDir::tempPath()); };
    EXPECT_EQ(folder.DoModal(), IDOK);
    EXPECT_EQ(folder.GetFolderPath(), QDir::tempPath());
}

}  // namespace
