// The on-screen display of one tile: channel number, camera title, status
// box, PTZ and audio icons, site title and, for recorded video, the date.
//
// A tile's OSD changes far less often than its picture, so each painting
// thread keeps, per channel, the OSD last drawn as a transparent layer with
// the scene it was drawn from. While the scene stays the same, painting the
// OSD only blends the drawn parts of that layer over the picture; fonts and
// texts are laid out again only when something shown changes.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/tile_draw/osd_paint.h"
#include "orvik/core/camera_name.h"
#include "orvik/ui/display_geometry.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/osd_text.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

const QColor kCyan(51, 225, 230), kGreen(0, 255, 0), kRed(255, 0, 0);

QRect Clip(int l, int t, int r, int b, const win::RECT& tile) {
    l = std::max<int>(l, tile.left), t = std::max<int>(t, tile.top);
    r = std::min<int>(r, tile.right), b = std::min<int>(b, tile.bottom);
    return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
}

// Draws into the layer and notes where it drew.
class LayerPainter {
public:
    LayerPainter(QPainter& p, const QRect& tile) : m_p(p), m_tile(tile) {}
    QPainter& painter() { return m_p; }

    void Text(const QRect& rect, int flags, const QString& text, const QColor& colour) {
        QRect drawn;
        m_p.setPen(colour);
        m_p.drawText(rect, flags, text, &drawn);
        Note(drawn.united(rect));
    }
    void ShadowText(const QRect& rect, const QString& text, const QColor& colour, int flags) {
        if (rect.isEmpty()) return;
        Text(rect.translated(1, 1), flags, text, Qt::black);
        Text(rect, flags, text, colour);
    }
    void Fill(const QRect& rect, const QColor& colour) {
        if (rect.isEmpty()) return;
        m_p.fillRect(rect, colour);
        Note(rect);
    }
    // An OSD icon stretched into its square; a missing bitmap draws nothing.
    void Icon(const QRect& rect, const QImage& icon) {
        if (rect.isEmpty() || icon.isNull()) return;
        m_p.drawImage(rect, icon);
        Note(rect);
    }
    const QRegion& Drawn() const { return m_drawn; }

private:
    void Note(const QRect& rect) { m_drawn += rect.intersected(m_tile); }

    QPainter& m_p;
    QRect m_tile;
    QRegion m_drawn;
};

struct StatusBox { QString letter; QColor fill; };

bool StatusOf(uint8_t status, bool covert, StatusBox* box) {
    switch (status) {
    case 4: *box = {QStringLiteral("M"), QColor(104, 159, 89)}; return true;
    case 3: *box = {QStringLiteral("S"), QColor(255, 0, 0)}; return true;
    case 2: *box = {QStringLiteral("C"), QColor(164, 166, 46)}; return true;
    case 1: *box = {QStringLiteral("I"), QColor(164, 166, 46)}; return true;
    case 5: *box = {QStringLiteral("T"), QColor(135, 19, 140)}; return true;
    case 0: *box = {covert ? QString() : QStringLiteral("N"), QColor(255, 255, 255)}; return true;
    default: return false;
    }
}

QString ToQString(const std::u16string& text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

// Appends the scene's words to its key.
void AddNumber(std::u16string& key, int64_t value) {
    for (int i = 0; i < 4; ++i) key.push_back(char16_t(uint64_t(value) >> (16 * i)));
}
void AddText(std::u16string& key, const char16_t* text, size_t length) {
    AddNumber(key, int64_t(length));
    key.append(text, length);
}

}  // namespace

bool CDisplayWnd::GatherOsdScene(int channel, const win::RECT& rect, uint32_t frameTime, bool throttled,
                                 OsdScene& s) const {
    TILE_MAP_ENTRY entry{};
    if (!m_tiles.IsDisplayEnabled() || !m_tiles.GetTileEntry(channel, &entry)) return false;
    if (entry.state == 0 && !m_tiles.GetKeyFrameSeen(channel)) return false;
    if (entry.site < 0 || entry.site >= m_sites.GetSiteCount()) return false;
    const PlaybackTileRecord play = m_tiles.GetPlaybackTile();
    const bool playChannel = play.active && play.tile == channel;
    s.camera = playChannel ? play.camera : entry.camera;
    if (!m_sites.GetCameraFacts(entry.site, s.camera, &s.facts)) return false;
    s.channel = channel;
    s.state = entry.state;
    s.width = rect.right - rect.left;
    s.height = rect.bottom - rect.top;
    if (s.width <= 0 || s.height <= 0) return false;
    s.recorded = playChannel || MainModeIsRecorded();
    s.throttled = throttled;
    s.gdi = m_nGdiMode != 0;
    s.channelNumber = m_osd.channelNumber != 0;
    s.siteTitle = m_osd.siteTitle != 0;
    s.cameraTitle = m_osd.cameraTitle != 0;
    s.dateTime = m_osd.dateTime != 0;
    s.ptz = m_osd.ptz != 0;
    s.audio = m_osd.audio != 0;
    s.textLines = m_osd.textLines != 0;

    if (m_flags.m_nScreenMode == SCREEN_BACKUP) {
        s.site = u"[" + m_main.GetBackupSourceName() + u"]";
    } else {
        const char16_t* name = s.facts.siteName;
        s.site.assign(name, size_t(std::find(name, name + 32, u'\0') - name));
    }
    s.date = false;
    if (s.recorded && s.dateTime && frameTime) {
        const time_t t = time_t(frameTime);
        if (localtime_r(&t, &s.local) && s.local.tm_year + 1900 > 2000) {
            s.date = true;
            s.repeatedHour = s.local.tm_hour == m_repeatedHour[channel] && s.local.tm_isdst == 0;
        }
    }
    s.lines.clear();
    if (!s.recorded && !throttled && s.textLines && entry.state != 0 && entry.state != 1) {
        const int F = OsdTextHeight(s.height);
        const int rows = (s.height - (2 * F + 2) - (F + 2)) / F;
        if (rows > 0) s.lines = m_sites.GetLiveTextLines(entry.site, s.camera, rows);
    }

    std::u16string& key = s.key;
    key.clear();
    for (int64_t word : {int64_t(s.channel), int64_t(s.camera), int64_t(s.width), int64_t(s.height),
                         int64_t(s.state), int64_t(s.recorded), int64_t(s.throttled), int64_t(s.gdi),
                         int64_t(s.channelNumber), int64_t(s.siteTitle), int64_t(s.cameraTitle),
                         int64_t(s.dateTime), int64_t(s.ptz), int64_t(s.audio), int64_t(s.textLines),
                         int64_t(s.facts.covert), int64_t(s.facts.ptz), int64_t(s.facts.audioChannel),
                         int64_t(s.facts.recording), int64_t(s.facts.capability40), int64_t(s.date)})
        AddNumber(key, word);
    if (s.date) {
        for (int64_t word : {int64_t(s.local.tm_year), int64_t(s.local.tm_mon), int64_t(s.local.tm_mday),
                             int64_t(s.local.tm_hour), int64_t(s.local.tm_min), int64_t(s.local.tm_sec),
                             int64_t(s.repeatedHour)})
            AddNumber(key, word);
    }
    AddText(key, s.site.data(), s.site.size());
    for (const char c : s.facts.name) key.push_back(char16_t(uint8_t(c)));
    for (const std::u16string& line : s.lines) AddText(key, line.data(), line.size());
    return true;
}

QRegion CDisplayWnd::RenderOsdScene(const OsdScene& s, QPainter& p, int* dateWidth, int* dateHeight) const {
    const int w = s.width, h = s.height;
    const win::RECT rect{0, 0, w, h};
    const int F = OsdTextHeight(h), G = OsdIconSize(h);
    const int x = 0, y = 0, r = w, b = h;
    LayerPainter lp(p, QRect(0, 0, w, h));
    p.setClipRect(QRect(0, 0, w, h));
    const QFont font = tile_draw::OsdFont(F, 400);
    p.setFont(font);
    const QFontMetrics fm(font);

    const QString siteTitle = ToQString(s.site);
    const QString cameraTitle = s.facts.covert ? QStringLiteral("CH %1").arg(s.camera + 1, 2, 10, QLatin1Char('0'))
                                               : ToQString(DecodeCameraName(s.facts.name, s.facts.capability40));

    if (s.channelNumber) {
        const QRect box = Clip(x + 2, y + 2, x + 2 + F, y + 2 + F, rect);
        const QString text = QStringLiteral("%1").arg(s.channel + 1, 2, 10, QLatin1Char('0'));
        if (!box.isEmpty()) {
            lp.Text(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text, Qt::black);
            lp.Text(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text, kRed);
        }
    }
    if (s.cameraTitle) {
        const int left = s.channelNumber ? x + F + 4 : x + 2;
        int right = r;
        if (!s.throttled && !s.recorded) right = r - (s.audio ? 2 * G + 6 : G + 4) - (s.ptz ? G + 2 : 0);
        const QRect box = Clip(left, y + 2, right, y + 2 + F, rect);
        const QString text = s.throttled ? CutOsdTitle(fm, cameraTitle, w) : FitOsdText(fm, cameraTitle, box.width());
        lp.ShadowText(box, text, kCyan, Qt::AlignLeft | Qt::AlignTop);
    }
    bool dateDrawn = false;
    int dateCx = 0;
    if (s.recorded) {
        if (s.date) {
            const QString text = QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", s.local.tm_year + 1900,
                                                   s.local.tm_mon + 1, s.local.tm_mday, s.local.tm_hour,
                                                   s.local.tm_min, s.local.tm_sec);
            dateCx = fm.horizontalAdvance(text);
            *dateWidth = dateCx;
            *dateHeight = fm.height();
            const QRect box = Clip(r - 2 - dateCx, b - 2 - F, r - 2, b - 2, rect);
            if (!s.gdi) lp.Fill(box, QColor(1, 0, 1));
            lp.ShadowText(box, text, s.repeatedHour ? kGreen : Qt::white, Qt::AlignRight | Qt::AlignTop);
            dateDrawn = true;
        }
    } else {
        const int top = y + 2;
        int row = y + F + 2;
        for (const std::u16string& line : s.lines) {
            const QRect box = Clip(x + 2, row, r, row + F, rect);
            lp.ShadowText(box, FitOsdText(fm, ToQString(line), box.width()), kCyan, Qt::AlignLeft | Qt::AlignTop);
            row += F;
        }
        const bool grey = s.state == 1;
        const bool ptz = s.ptz && s.facts.ptz, audio = s.audio && s.facts.audioChannel;
        // A covert camera with an icon to show shows nothing from here on
        // (the overlay path only leaves the icons out).
        if (s.facts.covert && (ptz || audio) && !s.throttled) return lp.Drawn();
        if (ptz && !s.facts.covert) {
            const int right = r - (s.audio ? 2 * G + 6 : G + 4);
            lp.Icon(Clip(right - G, top, right, top + G, rect), m_icons[grey ? ICON_PTZ_GREY : ICON_PTZ]);
        }
        if (audio && !s.facts.covert) {
            const int right = r - G - 4;
            lp.Icon(Clip(right - G, top, right, top + G, rect), m_icons[grey ? ICON_SPEAKER_GREY : ICON_SPEAKER]);
        }
        StatusBox box;
        if (s.state != 1 && s.state != 2 && StatusOf(s.facts.recording, s.facts.covert, &box)) {
            const QRect area = Clip(r - G - 2, top, r - 2, top + G, rect);
            lp.Fill(area, box.fill);
            if (!area.isEmpty()) {
                p.setFont(tile_draw::OsdFont(F, 700));
                lp.Text(area, Qt::AlignCenter, box.letter, Qt::black);
                if (s.facts.recording != 0) {
                    p.setFont(font);
                    lp.Text(area, Qt::AlignCenter, box.letter, Qt::white);
                }
                p.setFont(font);
            }
        }
    }
    if (s.siteTitle) {
        const QRect box = Clip(x + 2, b - 2 - F, x + 2 + w, b - 2, rect);
        if (!s.recorded) {
            lp.ShadowText(box, siteTitle, kGreen, Qt::AlignLeft | Qt::AlignTop);
        } else {
            const int available = w - 20 - (dateDrawn ? dateCx : 0);
            if (available >= 0) {
                QString text = siteTitle;
                const int tw = fm.horizontalAdvance(text);
                if (dateDrawn && tw > available && !text.isEmpty())
                    text = text.left(available / std::max(1, tw / int(text.size()))) + QStringLiteral("...");
                lp.ShadowText(box, text, kGreen, Qt::AlignLeft | Qt::AlignTop);
            }
        }
    }
    return lp.Drawn();
}

void CDisplayWnd::DrawOsd(int channel, QPainter& p, const win::RECT& rect, uint32_t frameTime, bool throttled) {
    if (channel < 0 || channel >= kChannels) return;
    m_osdTick[channel] = win::ClockGetTickCount();
    m_osdTime[channel] = frameTime;
    Composer& c = ComposerOfThisThread();
    OsdLayer& layer = c.osd[size_t(channel)];
    if (!GatherOsdScene(channel, rect, frameTime, throttled, c.scene)) return;
    const OsdScene& s = c.scene;
    if (!layer.valid || layer.key != s.key || layer.image.width() != s.width || layer.image.height() != s.height) {
        if (layer.image.width() != s.width || layer.image.height() != s.height)
            layer.image = QImage(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
        layer.image.fill(Qt::transparent);
        layer.dateWidth = -1;
        QPainter lp(&layer.image);
        const QRegion drawn = RenderOsdScene(s, lp, &layer.dateWidth, &layer.dateHeight);
        lp.end();
        layer.parts.assign(drawn.begin(), drawn.end());
        layer.key = s.key;
        layer.valid = true;
    }
    if (layer.dateWidth >= 0) {
        m_dateCx = layer.dateWidth;
        m_dateCy = layer.dateHeight;
    }
    for (const QRect& part : layer.parts)
        p.drawImage(rect.left + part.x(), rect.top + part.y(), layer.image, part.x(), part.y(), part.width(),
                    part.height());
}

}  // namespace orvik
