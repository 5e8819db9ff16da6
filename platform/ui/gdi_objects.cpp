#include "platform/ui/gdi_objects.h"

#include <cstring>

#include "platform/ui/dc.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace ui {

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(10, 36, 106);
    case COLOR_MENU: return RGB(212, 208, 200);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW:
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case COLOR_3DLIGHT: return RGB(212, 208, 200);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    default: return 0;
    }
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return FALSE;
    m_nStyle = style;
    m_nWidth = std::clamp(width, 0, 1000);
    m_color = color & 0xFFFFFF;
    m_bCreated = true;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    m_color = color & 0xFFFFFF;
    m_bCreated = true;
    return TRUE;
}

QString ResolveFontFace(const QString& face) {
    static const struct {
        const char* face;
        const char* candidates[3];
    } table[] = {
        {"tahoma", {"DejaVu Sans", "Liberation Sans", nullptr}},
        {"ms shell dlg", {"DejaVu Sans", "Liberation Sans", nullptr}},
        {"ms shell dlg 2", {"DejaVu Sans", "Liberation Sans", nullptr}},
        {"ms sans serif", {"DejaVu Sans", "Liberation Sans", nullptr}},
        {"verdana", {"DejaVu Sans", "Liberation Sans", nullptr}},
        {"arial", {"Liberation Sans", "DejaVu Sans", nullptr}},
        {"times new roman", {"Liberation Serif", "DejaVu Serif", nullptr}},
        {"courier new", {"Liberation Mono", "DejaVu Sans Mono", nullptr}},
    };
    const QStringList families = QFontDatabase::families();
    auto installed = [&](const QString& f) { return families.contains(f, Qt::CaseInsensitive); };
    if (!face.isEmpty() && installed(face)) return face;
    const QString key = face.trimmed().toLower();
    for (const auto& row : table) {
        if (key != QLatin1String(row.face)) continue;
        for (const char* c : row.candidates)
            if (c && installed(QString::fromLatin1(c))) return QString::fromLatin1(c);
    }
    for (const char* c : {"DejaVu Sans", "Liberation Sans"})
        if (installed(QString::fromLatin1(c))) return QString::fromLatin1(c);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

BOOL CFont::CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE underline, BYTE strikeOut, BYTE, BYTE,
                       BYTE, BYTE, BYTE, const QString& face) {
    if (height < -4096 || height > 4096) return FALSE;
    QFont f(ResolveFontFace(face));
    // Cell height (positive) includes the internal leading; characters are about 80% of it.
    int px = height < 0 ? -height : height > 0 ? std::max(1, height * 4 / 5) : 13;
    f.setPixelSize(std::max(1, px));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight == 0 ? FW_NORMAL : weight, 1, 1000)));
    f.setItalic(italic != 0);
    f.setUnderline(underline != 0);
    f.setStrikeOut(strikeOut != 0);
    f.setStyleStrategy(QFont::NoSubpixelAntialias);
    m_font = f;
    m_bCreated = true;
    return TRUE;
}

BOOL CFont::CreatePixelFont(const QString& face, int height, int weight) {
    return CreateFont(-std::abs(height), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

BOOL CFont::CreatePointFont(int pointSize10, const QString& face) {
    if (pointSize10 <= 0 || pointSize10 > 10000) return FALSE;
    // At 96 pixels per inch.
    return CreatePixelFont(face, std::max(1, pointSize10 * 96 / 720));
}

CBitmap::~CBitmap() { Release(); }

void CBitmap::Release() {
    if (m_pSelectedInto) m_pSelectedInto->SelectObject(static_cast<CBitmap*>(nullptr));
}

void CBitmap::DeleteObject() {
    Release();
    m_image = QImage();
    m_dibFormat.clear();
}

BOOL CBitmap::CreateBitmap(int width, int height) {
    Release();
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return FALSE;
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull()) return FALSE;
    img.fill(Qt::black);
    m_image = std::move(img);
    m_dibFormat.clear();
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) { return CreateBitmap(width, height); }

BOOL CBitmap::LoadFromFile(const QString& path) {
    QImage img;
    if (!img.load(path)) return FALSE;
    return FromImage(img);
}

BOOL CBitmap::FromImage(const QImage& image) {
    if (image.isNull()) return FALSE;
    Release();
    m_image = image.convertToFormat(QImage::Format_RGB32);
    m_dibFormat.clear();
    return m_image.isNull() ? FALSE : TRUE;
}

BOOL CBitmap::CreateFromDib(const BITMAPINFO* info, const void* bits, size_t bitsSize) {
    if (!info) return FALSE;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const size_t pixels = DibImageSize(h);
    if (!pixels || h.biSize != sizeof(BITMAPINFOHEADER)) return FALSE;
    QImage image;
    if (bits) {
        if (!DibToImage(info, bits, bitsSize, &image)) return FALSE;
    } else {
        image = QImage(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, QImage::Format_RGB32);
        if (image.isNull()) return FALSE;
        image.fill(Qt::black);
    }
    const size_t formatBytes = sizeof(BITMAPINFOHEADER) + DibColorBytes(h);
    std::vector<uint8_t> format(formatBytes);
    std::memcpy(format.data(), info, formatBytes);
    Release();
    m_image = std::move(image);
    m_dibFormat = std::move(format);
    return TRUE;
}

const BITMAPINFO* CBitmap::GetDibFormat() const {
    return m_dibFormat.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(m_dibFormat.data());
}

}  // namespace ui
