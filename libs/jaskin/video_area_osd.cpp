// The on-screen display of one pane: channel number, camera name, date and
// time of recorded pictures or the icons and status box of live ones, and
// the site name.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

#include "common/controls/utf8_to_wide.h"
#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_paint.h"
#include "imports/yarrik/common_api.h"
#include "libs/jaskin/osd_fields.h"
#include "libs/jaskin/video_area_wnd.h"
#include "platform/win/text_codec.h"

namespace jaskin {

namespace {

const QColor kCyan(51, 225, 230), kGreen(0, 255, 0);

QRect ToQRect(const win::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QString CameraName(const tagOSDInfo& osd) {
    const size_t length = strnlen(osd.cameraText, sizeof osd.cameraText);
    const std::string_view bytes(osd.cameraText, length);
    if (OsdByteOf(osd, OSD_UTF8_NAME) && !OsdByteOf(osd, OSD_COVERT)) {
        char bounded[sizeof osd.cameraText + 1] = {};
        std::memcpy(bounded, bytes.data(), bytes.size());
        char16_t wide[sizeof osd.cameraText + 1] = {};
        if (Utf8ToWide(wide, bounded, int(std::size(wide)))) return QString::fromUtf16(wide);
        return QString();
    }
    const std::u16string wide = win::AnsiToUtf16(bytes);
    return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
}

QString SiteName(const tagOSDInfo& osd) {
    const char16_t* end = std::find(osd.siteName, osd.siteName + std::size(osd.siteName), u'\0');
    return QString::fromUtf16(osd.siteName, qsizetype(end - osd.siteName));
}

// The longest head of `text` that fits `width` together with "...", and "...".
QString CutToWidth(const QFontMetrics& fm, const QString& text, int width) {
    if (fm.horizontalAdvance(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    qsizetype keep = text.size();
    while (keep > 0 && fm.horizontalAdvance(text.left(keep) + dots) > width) --keep;
    return text.left(keep) + dots;
}

// CutToWidth of a pane's camera name, worked out again only when the name,
// the font or the width changed: measuring lays the text out each time,
// and a pane draws the same name with every picture. One memory a pane and
// drawing thread.
QString CutCameraName(int pane, const QFont& font, const QFontMetrics& fm, const QString& name, int width) {
    struct Cut {
        QString name;
        QFont font;
        int width = -1;
        QString shown;
    };
    thread_local std::array<Cut, kPanes> cuts;
    if (pane < 0 || pane >= int(cuts.size())) return CutToWidth(fm, name, width);
    Cut& c = cuts[size_t(pane)];
    if (c.width != width || c.name != name || c.font != font) {
        c.shown = CutToWidth(fm, name, width);
        c.name = name;
        c.font = font;
        c.width = width;
    }
    return c.shown;
}

struct StatusLook {
    const char* letter;
    QColor fill;
};

// By status code 0..5; other codes draw no box.
bool StatusLookOf(int code, bool covert, StatusLook* look) {
    static const StatusLook kLooks[] = {
        {"N", QColor(255, 255, 255)}, {"I", QColor(164, 166, 46)}, {"C", QColor(164, 166, 46)},
        {"S", QColor(255, 0, 0)},     {"M", QColor(104, 160, 89)}, {"T", QColor(135, 20, 140)},
    };
    if (code < 0 || code > 5) return false;
    *look = kLooks[code];
    if (code == 0 && covert) look->letter = "";
    return true;
}

}  // namespace

void CVideoAreaWnd::DrawStatusBox(QPainter& p, const win::RECT& rect, const PaneView& v, int b) {
    StatusLook look;
    const int code = OsdByteOf(v.osd, OSD_STATUS);
    if (!StatusLookOf(code, OsdByteOf(v.osd, OSD_COVERT) != 0, &look)) return;
    const QRect box = ToQRect(tile_draw::StatusBoxRect(rect));
    if (box.isEmpty()) return;
    p.fillRect(box, look.fill);
    const QString letter = QString::fromLatin1(look.letter);
    if (letter.isEmpty()) return;
    p.setFont(tile_draw::OsdFont(b, 700));
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, letter);
    if (code != 0) {
        p.setFont(tile_draw::OsdFont(b, 400));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, letter);
    }
}

void CVideoAreaWnd::DrawOsd(QPainter& p, const win::RECT& rect, const PaneView& v, long time) {
    if (!v.drawingEnabled || (v.state == TILE_STATE_EMPTY && !v.hasPicture)) return;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    if (R <= L || B <= T) return;
    const uint32_t items = m_owner.OsdItems();
    const int a = tile_draw::OsdTextHeight(B - T), b = tile_draw::OsdIconSize(B - T);
    const tagOSDInfo& osd = v.osd;
    const bool covert = OsdByteOf(osd, OSD_COVERT) != 0;
    const bool playback = OsdByteOf(osd, OSD_PLAYBACK) != 0;
    p.save();
    p.setClipRect(ToQRect(rect));
    const QFont font = tile_draw::OsdFont(a, 400);
    const QFontMetrics fm(font);

    if (items & OSD_ITEM_CHANNEL) tile_draw::DrawChannelNumber(p, rect, v.channel);
    p.setFont(font);
    if (items & OSD_ITEM_CAMERA) {
        const int left = (items & OSD_ITEM_CHANNEL) ? L + a + 4 : L + 2;
        int right = R;
        if (!playback)
            right = R - (b + 4) - ((items & OSD_ITEM_SPEAKER) ? b + 2 : 0) - ((items & OSD_ITEM_DOME) ? b + 2 : 0);
        const win::RECT box = tile_draw::ClipToTile(win::RECT{left, T + 2, right, T + 2 + a}, rect);
        tile_draw::DrawShadowText(p, ToQRect(box), CutCameraName(v.pane, font, fm, CameraName(osd), box.right - box.left),
                                  kCyan, Qt::AlignLeft | Qt::AlignTop);
    }
    int dateWidth = -1;
    if (playback) {
        win::SYSTEMTIME st{};
        const time_t at = time;
        if ((items & OSD_ITEM_DATE) && CCommonAPI::ConvertTimetToSystemtime(&st, &at) && st.wYear > 2000) {
            const QString text = QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                                                   st.wHour, st.wMinute, st.wSecond);
            dateWidth = fm.horizontalAdvance(text);
            m_nDateCx = dateWidth;
            m_nDateCy = fm.height();
            const win::RECT box{R - 2 - dateWidth, B - 2 - a, R - 2, B - 2};
            tile_draw::DrawShadowText(p, ToQRect(box), text, OsdByteOf(osd, OSD_WHITE_TIME) ? Qt::white : kGreen,
                                      Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip);
        }
    } else {
        const bool grey = v.state == TILE_STATE_CAMERA_OFF;
        const bool dome = OsdByteOf(osd, OSD_DOME_ICON) && (items & OSD_ITEM_DOME);
        const bool speaker = OsdByteOf(osd, OSD_SPEAKER_ICON) && (items & OSD_ITEM_SPEAKER);
        // A covert camera with an icon to show shows nothing more.
        if (covert && (dome || speaker)) {
            p.restore();
            return;
        }
        if (dome) {
            const int end = R - ((items & OSD_ITEM_SPEAKER) ? 2 * b + 6 : b + 4);
            tile_draw::DrawIcon(p, tile_draw::ClipToTile(win::RECT{end - b, T + 2, end, T + 2 + b}, rect),
                                m_icons[grey ? 3 : 1]);
        }
        if (speaker) tile_draw::DrawIcon(p, tile_draw::SpeakerIconRect(rect), m_icons[grey ? 2 : 0]);
        if (v.state != TILE_STATE_CAMERA_OFF && v.state != TILE_STATE_COVERT) DrawStatusBox(p, rect, v, b);
        p.setFont(font);
    }
    if (items & OSD_ITEM_SITE) {
        QString name = SiteName(osd);
        bool drawn = true;
        if (playback) {
            const int room = (R - L) - 20 - (dateWidth >= 0 ? dateWidth : 0);
            const int width = fm.horizontalAdvance(name);
            if (room <= 0) {
                drawn = false;
            } else if (dateWidth >= 0 && width > room && !name.isEmpty()) {
                const int perCharacter = std::max(1, width / int(name.size()));
                name = name.left(room / perCharacter) + QStringLiteral("...");
            }
        }
        if (drawn) {
            const win::RECT box = tile_draw::ClipToTile(win::RECT{L + 2, B - 2 - a, R, B - 2}, rect);
            tile_draw::DrawShadowText(p, ToQRect(box), name, kGreen, Qt::AlignLeft | Qt::AlignTop);
        }
    }
    p.restore();
}

}  // namespace jaskin
