#pragma once
// Device contexts in GDI terms over QPainter: window painting (CPaintDC in
// WM_PAINT), memory contexts drawing into a selected bitmap, and printer
// contexts (StartDoc/StartPage on a QPrinter). Every drawing call on a
// context without a surface fails (FALSE/0) instead of crashing.
#include "platform/ui/dib.h"
#include "platform/ui/gdi_objects.h"
#include "platform/win/zr_export.h"

#include <QPainter>
#include <QString>

#include <memory>

class QPrinter;

namespace ui {

class CWnd;

// Background modes, mix modes, stretch modes and raster operations.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// DrawText formats.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_EXPANDTABS = 0x40;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int GRAY_BRUSH = 2;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int DEFAULT_GUI_FONT = 17;

// Device capabilities.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Clip region kinds.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

struct DOCINFO {
    QString lpszDocName;
    QString lpszOutput;  // a file name: the document goes there as PDF
};

class ZR_EXPORT CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Draws through a painter owned elsewhere (for the length of a paint).
    BOOL AttachPainter(QPainter* painter);
    // A memory context; draws once a bitmap is selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    // A printer context on `printer` (taken over).
    BOOL AttachPrinter(std::unique_ptr<QPrinter> printer);
    void DeleteDC();
    bool IsValid() const { return m_pPainter != nullptr && m_pPainter->isActive(); }

    // Each returns the object selected before (null at first).
    CBitmap* SelectObject(CBitmap* bitmap);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    BOOL SelectStockObject(int index);

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int SetROP2(int mode);
    int SetStretchBltMode(int mode);

    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT& rc) { return Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Polygon(const POINT* points, int count);
    BOOL Polyline(const POINT* points, int count);
    void FillSolidRect(const RECT& rc, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(const RECT& rc, const CBrush* brush);
    void FrameRect(const RECT& rc, const CBrush* brush);
    void Draw3dRect(const RECT& rc, COLORREF topLeft, COLORREF bottomRight);
    COLORREF SetPixel(int x, int y, COLORREF color);
    // Memory contexts only; CLR_INVALID elsewhere or outside.
    COLORREF GetPixel(int x, int y) const;

    BOOL TextOut(int x, int y, const QString& text);
    // Height of the text, 0 on failure. DT_CALCRECT sets the rectangle's
    // right and bottom and draws nothing.
    int DrawText(const QString& text, RECT* rect, UINT format);
    SIZE GetTextExtent(const QString& text) const;

    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop);
    // Pixels of `key` in the source stay out.
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth, int srcHeight,
                        COLORREF key);
    // Source coordinates count from the bottom for bottom-up bitmaps, as in
    // GDI. Returns the rows copied, 0 for a bad header or context.
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
    // An image drawn as by StretchBlt (for pictures already in memory).
    BOOL DrawImage(int x, int y, int width, int height, const QImage& image, int xSrc, int ySrc, int srcWidth,
                   int srcHeight, DWORD rop = SRCCOPY);

    int GetDeviceCaps(int index) const;

    // Leaves `rc` out of what later drawing may touch. Returns the kind of
    // clip region left (NULLREGION, SIMPLEREGION, COMPLEXREGION), ERROR
    // without a surface.
    int ExcludeClipRect(const RECT& rc);

    // Printer contexts: 0 / > 0 as in GDI (StartDoc returns a job id > 0).
    int StartDoc(const DOCINFO& info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    QPainter* GetPainter() const { return m_pPainter; }
    // The bitmap selected into a memory context, else null.
    CBitmap* GetCurrentBitmap() const { return m_pBitmap; }
    // The selected bitmap's image of a memory context, else null.
    QImage* GetImage() const;

private:
    void ApplyPen();
    void ApplyBrush();
    void ApplyFont();
    bool BeginOnBitmap();
    void SetCompositionFor(DWORD rop);

    QPainter* m_pPainter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    std::unique_ptr<QPrinter> m_printer;
    bool m_bMemory = false;
    bool m_bPrinting = false;
    int m_nPages = 0;
    CBitmap* m_pBitmap = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    CFont* m_pFont = nullptr;
    CPen m_stockPen{PS_SOLID, 1, 0};
    CBrush m_stockBrush{RGB(255, 255, 255)};
    bool m_bNullPen = false;
    bool m_bNullBrush = false;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_nBkMode = OPAQUE;
    int m_nRop2 = R2_COPYPEN;
    int m_nStretchMode = BLACKONWHITE;
    POINT m_pos{0, 0};
};

// The pixels of `bitmap` (`dc` may be null). `bits` null: fills the header
// (biSize must be 40 or more) with the bitmap's own format, height > 0 for
// bottom-up rows, and returns its height in rows; a bitmap not made from a
// DIB answers 32 bits, bottom-up. Else fills the colours after the header
// (8 bits: the bitmap's colour table, or a 3-3-2 one; bit fields: the
// bitmap's masks, or 5-6-5 / 8-8-8) and copies `lines` rows from scan line
// `start` in the header's format (8, 16, 24 or 32 bits) and row order (scan
// line 0 is the bottom row of a bottom-up layout); returns the rows copied.
// 0 on failure.
// `bits` must hold DibStride x lines bytes.
ZR_EXPORT int GetDIBits(CDC* dc, CBitmap* bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

// The context of a WM_PAINT: valid only inside the window's WM_PAINT.
class ZR_EXPORT CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
};

}  // namespace ui
