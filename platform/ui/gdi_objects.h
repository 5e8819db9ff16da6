#pragma once
// Colours, pens, brushes, fonts and bitmaps in GDI terms over Qt.
#include "platform/ui/dib.h"
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace ui {

// RGB and GetRValue/GetGValue/GetBValue come from the thread layer's types.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// System colours (the classic scheme, fixed so that layouts look the same everywhere).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// 0 for an unknown index.
ZR_EXPORT COLORREF GetSysColor(int index);

// Pen styles and the mix modes.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

class ZR_EXPORT CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    bool IsNull() const { return !m_bCreated; }
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    COLORREF m_color = 0;
    bool m_bCreated = false;
};

class ZR_EXPORT CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }
    bool IsNull() const { return !m_bCreated; }
    COLORREF m_color = 0;
    bool m_bCreated = false;
};

// Font weights and the parts of a LOGFONT the programs set.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE VARIABLE_PITCH = 2;

class ZR_EXPORT CFont {
public:
    // Height in pixels: negative = character height, positive = cell
    // height. A face that is not installed falls back (Tahoma, Arial and
    // "MS Shell Dlg" to the installed sans faces). FALSE for an absurd size.
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const QString& face);
    BOOL CreatePixelFont(const QString& face, int height, int weight = FW_NORMAL);
    // Tenths of a point, as CreatePointFont.
    BOOL CreatePointFont(int pointSize10, const QString& face);
    bool IsNull() const { return !m_bCreated; }
    const QFont& GetQFont() const { return m_font; }
    QFont m_font;
    bool m_bCreated = false;
};

// The installed family a face name stands for.
ZR_EXPORT QString ResolveFontFace(const QString& face);

// A bitmap: an RGB32 image (what memory device contexts draw into).
class ZR_EXPORT CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    BOOL CreateBitmap(int width, int height);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    // Any picture file Qt reads (BMP among them); FALSE when it is not one.
    BOOL LoadFromFile(const QString& path);
    BOOL FromImage(const QImage& image);
    // A bitmap that keeps the DIB format it is made in (1, 4 or 8 bits with
    // its colour table, 16 bits 5-5-5 or bit fields, 24, 32; top-down or
    // bottom-up), as a DIB section does: GetDIBits answers in that format.
    // `bits` null: black. FALSE for a bad header or too few bytes.
    BOOL CreateFromDib(const BITMAPINFO* info, const void* bits, size_t bitsSize);
    // The header and colours it was made with; null for other bitmaps.
    const BITMAPINFO* GetDibFormat() const;
    void DeleteObject();
    bool IsNull() const { return m_image.isNull(); }
    SIZE GetSize() const { return SIZE{m_image.width(), m_image.height()}; }
    QImage& GetImage() { return m_image; }
    const QImage& GetImage() const { return m_image; }

private:
    friend class CDC;
    void Release();  // a context still drawing into it lets go
    QImage m_image;
    std::vector<uint8_t> m_dibFormat;  // header and colours, empty when not a DIB
    class CDC* m_pSelectedInto = nullptr;
};

}  // namespace ui
