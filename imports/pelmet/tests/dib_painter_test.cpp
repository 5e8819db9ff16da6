// The bitmap painter: packed DIBs of each orientation and depth stretched into
// windows and memory contexts, bad blocks refused, and binding by name.
#include "imports/pelmet/dib_painter.h"
#include "platform/ui/dc.h"
#include "platform/ui/grab.h"
#include "platform/ui/wnd.h"
#include "platform/win/dynamic_library.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace ui;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A packed DIB of four quarters as seen: red top-left, green top-right, blue
// bottom-left, white bottom-right. 8-bit ones carry a four-entry colour table.
std::vector<uint8_t> MakePackedDib(int bits, bool bottomUp, int w, int h) {
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof(hdr);
    hdr.biWidth = w;
    hdr.biHeight = bottomUp ? h : -h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biCompression = BI_RGB;
    hdr.biClrUsed = bits == 8 ? 4 : 0;
    const size_t stride = DibStride(w, hdr.biBitCount);
    const size_t table = 4u * hdr.biClrUsed;
    std::vector<uint8_t> dib(sizeof(hdr) + table + stride * h, 0);
    std::memcpy(dib.data(), &hdr, sizeof(hdr));
    for (uint32_t i = 0; i < hdr.biClrUsed; ++i) {
        const uint8_t q[4] = {static_cast<uint8_t>(colours[i]), static_cast<uint8_t>(colours[i] >> 8),
                              static_cast<uint8_t>(colours[i] >> 16), 0};
        std::memcpy(dib.data() + sizeof(hdr) + 4 * i, q, 4);
    }
    uint8_t* pixels = dib.data() + sizeof(hdr) + table;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = pixels + stride * (bottomUp ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
            const uint8_t bgr[3] = {static_cast<uint8_t>(colours[q]), static_cast<uint8_t>(colours[q] >> 8),
                                    static_cast<uint8_t>(colours[q] >> 16)};
            if (bits == 8) row[x] = static_cast<uint8_t>(q);
            else std::memcpy(row + x * (bits / 8), bgr, 3);
        }
    }
    return dib;
}

uint32_t At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

struct Sample {
    int x, y;
    uint32_t rgb;
};

// The four quarters of `rc` (inside, one pixel off each centre line), and
// the pixels just outside it.
std::vector<Sample> QuarterSamples(const RECT& rc, uint32_t outside) {
    const int midX = (rc.left + rc.right) / 2, midY = (rc.top + rc.bottom) / 2;
    return {{rc.left, rc.top, kRed},         {rc.right - 1, rc.top, kGreen},
            {rc.left, rc.bottom - 1, kBlue}, {rc.right - 1, rc.bottom - 1, kWhite},
            {midX - 1, midY - 1, kRed},      {midX, midY, kWhite},
            {rc.left - 1, rc.top, outside},  {rc.right, rc.bottom - 1, outside},
            {rc.left, rc.bottom, outside}};
}

void ExpectSamples(const QImage& img, const std::vector<Sample>& samples, const char* what) {
    for (const Sample& s : samples) EXPECT_EQ(At(img, s.x, s.y), s.rgb) << what << " at " << s.x << "," << s.y;
}

// A window that paints a grey ground and then each of its DIBs stretched
// into its own rectangle.
class DibWnd : public CWnd {
public:
    struct Item {
        std::vector<uint8_t> dib;
        RECT rc;
    };
    std::vector<Item> items;
    std::vector<BOOL> results;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_PAINT) {
            CPaintDC dc(this);
            dc.FillSolidRect(0, 0, 300, 200, RGB(128, 128, 128));
            results.clear();
            for (const Item& item : items)
                results.push_back(PaintDib(&dc, &item.rc, item.dib.data(), static_cast<uint32_t>(item.dib.size())));
            return 0;
        }
        return CWnd::WindowProc(msg, w, l);
    }
};

TEST(PaintDib, BottomUp24AndTopDown32StretchedIntoAWindow) {
    DibWnd wnd;
    // Odd sizes: 24-bit rows of 5 pixels are padded, and each bitmap is
    // enlarged by a different factor on each axis.
    const RECT left{10, 20, 130, 180}, right{150, 10, 290, 110};
    wnd.items.push_back({MakePackedDib(24, true, 6, 4), left});
    wnd.items.push_back({MakePackedDib(32, false, 4, 6), right});
    ASSERT_TRUE(wnd.Create("dibs", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    QTemporaryDir dir;
    const QString png = dir.filePath("dibs.png");
    ASSERT_TRUE(Grab(wnd.m_hWnd, png));
    EXPECT_EQ(wnd.results, (std::vector<BOOL>{TRUE, TRUE}));
    const QImage img(png);
    ASSERT_EQ(img.size(), QSize(300, 200));
    const uint32_t grey = 0x808080;
    ExpectSamples(img, QuarterSamples(left, grey), "bottom-up 24-bit");
    ExpectSamples(img, QuarterSamples(right, grey), "top-down 32-bit");
}

// A memory context on a grey bitmap.
class MemoryTarget : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bmp_.CreateBitmap(40, 30));
        dc_.CreateCompatibleDC(nullptr);
        dc_.SelectObject(&bmp_);
        dc_.FillSolidRect(0, 0, 40, 30, RGB(128, 128, 128));
    }
    bool Untouched() {
        const QImage& img = bmp_.GetImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (At(img, x, y) != 0x808080) return false;
        return true;
    }
    CBitmap bmp_;
    CDC dc_;
};

TEST_F(MemoryTarget, ColourTableBitmapsAndTheContextsStretchModeKept) {
    const std::vector<uint8_t> dib = MakePackedDib(8, true, 2, 2);
    const RECT rc{4, 2, 36, 26};
    dc_.SetStretchBltMode(HALFTONE);
    ASSERT_TRUE(PaintDib(&dc_, &rc, dib.data(), static_cast<uint32_t>(dib.size())));
    ExpectSamples(bmp_.GetImage(), QuarterSamples(rc, 0x808080), "8-bit");
    EXPECT_EQ(dc_.SetStretchBltMode(COLORONCOLOR), HALFTONE);
}

TEST_F(MemoryTarget, BadBlocksAndTargetsPaintNothing) {
    const RECT rc{0, 0, 40, 30};
    const std::vector<uint8_t> good = MakePackedDib(24, true, 6, 4);
    auto header = [](std::vector<uint8_t>& d) { return reinterpret_cast<BITMAPINFOHEADER*>(d.data()); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"short header size", [&](auto& d) { header(d)->biSize = 12; }},
        {"header size past the block", [&](auto& d) { header(d)->biSize = static_cast<uint32_t>(d.size() + 1); }},
        {"zero width", [&](auto& d) { header(d)->biWidth = 0; }},
        {"negative width", [&](auto& d) { header(d)->biWidth = -6; }},
        {"zero height", [&](auto& d) { header(d)->biHeight = 0; }},
        {"most negative height", [&](auto& d) { header(d)->biHeight = INT32_MIN; }},
        {"huge sides", [&](auto& d) { header(d)->biWidth = header(d)->biHeight = kMaxDibSide; }},
        {"taller than its pixels", [&](auto& d) { header(d)->biHeight = 5; }},
        {"2 bits", [&](auto& d) { header(d)->biBitCount = 2; }},
        {"0 bits", [&](auto& d) { header(d)->biBitCount = 0; }},
        {"no planes", [&](auto& d) { header(d)->biPlanes = 0; }},
        {"run-length coded", [&](auto& d) { header(d)->biCompression = 1; }},
        {"colour table past the block",
         [&](auto& d) {
             header(d)->biBitCount = 8;
             header(d)->biWidth = 24;
         }},
        {"last pixel byte missing", [](auto& d) { d.pop_back(); }},
        {"header cut", [](auto& d) { d.resize(sizeof(BITMAPINFOHEADER) - 1); }},
        {"empty block", [](auto& d) { d.clear(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = good;
        c.spoil(d);
        d.shrink_to_fit();  // exactly the block: a read past it is caught
        EXPECT_FALSE(PaintDib(&dc_, &rc, d.data(), static_cast<uint32_t>(d.size()))) << c.what;
        EXPECT_TRUE(Untouched()) << c.what;
    }

    const uint32_t size = static_cast<uint32_t>(good.size());
    const RECT empty{10, 10, 10, 20}, inverted{30, 20, 10, 5}, wide{INT32_MIN, 0, INT32_MAX, 10};
    EXPECT_FALSE(PaintDib(&dc_, &rc, nullptr, size));
    EXPECT_FALSE(PaintDib(&dc_, nullptr, good.data(), size));
    EXPECT_FALSE(PaintDib(nullptr, &rc, good.data(), size));
    EXPECT_FALSE(PaintDib(&dc_, &empty, good.data(), size));
    EXPECT_FALSE(PaintDib(&dc_, &inverted, good.data(), size));
    EXPECT_FALSE(PaintDib(&dc_, &wide, good.data(), size));
    EXPECT_TRUE(Untouched());
    CDC noSurface;
    noSurface.CreateCompatibleDC(nullptr);
    EXPECT_FALSE(PaintDib(&noSurface, &rc, good.data(), size));
}

TEST_F(MemoryTarget, BoundByNameFromTheProgramFolder) {
    win::HMODULE lib = win::LoadLibrary("Pelmet.dll");
    ASSERT_NE(lib, nullptr) << win::GetLibraryErrorText();
    const auto paint = win::GetProcAddressAs<PFN_PaintDib>(lib, kPaintDibName);
    ASSERT_NE(paint, nullptr) << win::GetLibraryErrorText();
    const std::vector<uint8_t> dib = MakePackedDib(32, false, 4, 4);
    const RECT rc{0, 0, 40, 30};
    EXPECT_TRUE(paint(&dc_, &rc, dib.data(), static_cast<uint32_t>(dib.size())));
    EXPECT_EQ(At(bmp_.GetImage(), 39, 29), kWhite);
    EXPECT_TRUE(win::FreeLibrary(lib));
}

}  // namespace
