// The on-screen display of one tile: channel number, camera title, status
// box, PTZ and audio icons, site title and, for recorded video, the date.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/controls/utf8_to_wide.h"
#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_paint.h"
#include "orvik/ui/display_geometry.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/osd_text.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

const QColor kCyan(51, 225, 230), kGreen(0, 255, 0);

QRect Clip(int l, int t, int r, int b, const win::RECT& tile) {
    l = std::max<int>(l, tile.left), t = std::max<int>(t, tile.top);
    r = std::min<int>(r, tile.right), b = std::min<int>(b, tile.bottom);
    return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
}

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

// The camera's name: UTF-8 or single-byte text, never read past its 32 bytes.
QString CameraName(const char (&name)[32], bool utf8) {
    const size_t length = strnlen(name, sizeof name);
    if (!utf8) return QString::fromLatin1(name, qsizetype(length));
    char bounded[33] = {};
    std::memcpy(bounded, name, length);
    char16_t wide[64] = {};
    Utf8ToWide(wide, bounded, 64);
    return QString::fromUtf16(wide);
}

}  // namespace

void CDisplayWnd::DrawOsd(int channel, QPainter& p, const win::RECT& rect, uint32_t frameTime, bool throttled) {
    if (channel < 0 || channel >= kChannels) return;
    m_osdTick[channel] = win::ClockGetTickCount();
    m_osdTime[channel] = frameTime;
    TILE_MAP_ENTRY entry{};
    if (!m_tiles.IsDisplayEnabled() || !m_tiles.GetTileEntry(channel, &entry)) return;
    if (entry.state == 0 && !m_tiles.GetKeyFrameSeen(channel)) return;
    if (entry.site < 0 || entry.site >= m_sites.GetSiteCount()) return;
    const PlaybackTileRecord play = m_tiles.GetPlaybackTile();
    const bool playChannel = play.active && play.tile == channel;
    const int camera = playChannel ? play.camera : entry.camera;
    TileCameraFacts facts;
    if (!m_sites.GetCameraFacts(entry.site, camera, &facts)) return;
    const bool recorded = playChannel || MainModeIsRecorded();

    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    const int F = OsdTextHeight(h), G = OsdIconSize(h);
    const int x = rect.left, y = rect.top, r = rect.right, b = rect.bottom;
    p.save();
    p.setClipRect(QRect(x, y, w, h));
    const QFont font = tile_draw::OsdFont(F, 400);
    p.setFont(font);
    const QFontMetrics fm(font);

    const QString siteName = QString::fromUtf16(facts.siteName, qsizetype(std::find(facts.siteName,
                                                                                    facts.siteName + 32, u'\0') -
                                                                          facts.siteName));
    QString siteTitle = siteName;
    if (m_flags.m_nScreenMode == SCREEN_BACKUP) {
        const std::u16string source = m_main.GetBackupSourceName();
        siteTitle = QStringLiteral("[%1]").arg(QString::fromUtf16(source.data(), qsizetype(source.size())));
    }
    const QString cameraTitle = facts.covert ? QStringLiteral("CH %1").arg(camera + 1, 2, 10, QLatin1Char('0'))
                                             : CameraName(facts.name, facts.capability40);

    if (m_osd.channelNumber) {
        tile_draw::DrawChannelNumber(p, rect, channel);
        p.setFont(font);
    }
    if (m_osd.cameraTitle) {
        const int left = m_osd.channelNumber ? x + F + 4 : x + 2;
        int right = r;
        if (!throttled && !recorded) right = r - (m_osd.audio ? 2 * G + 6 : G + 4) - (m_osd.ptz ? G + 2 : 0);
        const QRect box = Clip(left, y + 2, right, y + 2 + F, rect);
        const QString text = throttled ? CutOsdTitle(fm, cameraTitle, w) : FitOsdText(fm, cameraTitle, box.width());
        tile_draw::DrawShadowText(p, box, text, kCyan, Qt::AlignLeft | Qt::AlignTop);
    }
    bool dateDrawn = false;
    if (recorded) {
        const time_t t = time_t(frameTime);
        struct tm local{};
        if (m_osd.dateTime && frameTime && localtime_r(&t, &local) && local.tm_year + 1900 > 2000) {
            const QString text = QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", local.tm_year + 1900,
                                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                                   local.tm_sec);
            const int tw = fm.horizontalAdvance(text);
            m_dateCx = tw;
            m_dateCy = fm.height();
            const QRect box = Clip(r - 2 - tw, b - 2 - F, r - 2, b - 2, rect);
            if (!m_nGdiMode) p.fillRect(box, QColor(1, 0, 1));
            const bool repeated = local.tm_hour == m_repeatedHour[channel] && local.tm_isdst == 0;
            tile_draw::DrawShadowText(p, box, text, repeated ? kGreen : Qt::white, Qt::AlignRight | Qt::AlignTop);
            dateDrawn = true;
        }
    } else {
        const int top = y + 2;
        if (!throttled && m_osd.textLines && entry.state != 0 && entry.state != 1) {
            const int bottom = b - (2 * F + 2);
            const int rows = (bottom - (y + F + 2)) / F;
            if (rows > 0) {
                const std::vector<std::u16string> lines = m_sites.GetLiveTextLines(entry.site, camera, rows);
                int row = y + F + 2;
                for (const std::u16string& line : lines) {
                    const QRect box = Clip(x + 2, row, r, row + F, rect);
                    const QString text = QString::fromUtf16(line.data(), qsizetype(line.size()));
                    tile_draw::DrawShadowText(p, box, FitOsdText(fm, text, box.width()), kCyan, Qt::AlignLeft | Qt::AlignTop);
                    row += F;
                }
            }
        }
        const bool grey = entry.state == 1;
        const bool ptz = m_osd.ptz && facts.ptz, audio = m_osd.audio && facts.audioChannel;
        // A covert camera with an icon to show shows nothing from here on
        // (the overlay path only leaves the icons out).
        if (facts.covert && (ptz || audio) && !throttled) {
            p.restore();
            return;
        }
        if (ptz && !facts.covert) {
            const int right = r - (m_osd.audio ? 2 * G + 6 : G + 4);
            tile_draw::DrawIcon(p, tile_draw::ClipToTile(win::RECT{right - G, top, right, top + G}, rect), m_icons[grey ? ICON_PTZ_GREY : ICON_PTZ]);
        }
        if (audio && !facts.covert) {
            const int right = r - G - 4;
            tile_draw::DrawIcon(p, tile_draw::ClipToTile(win::RECT{right - G, top, right, top + G}, rect), m_icons[grey ? ICON_SPEAKER_GREY : ICON_SPEAKER]);
        }
        StatusBox box;
        if (entry.state != 1 && entry.state != 2 && StatusOf(facts.recording, facts.covert, &box)) {
            const QRect area = Clip(r - G - 2, top, r - 2, top + G, rect);
            p.fillRect(area, box.fill);
            p.setFont(tile_draw::OsdFont(F, 700));
            p.setPen(Qt::black);
            p.drawText(area, Qt::AlignCenter, box.letter);
            if (facts.recording != 0) {
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(area, Qt::AlignCenter, box.letter);
            }
            p.setFont(font);
        }
    }
    if (m_osd.siteTitle) {
        const QRect box = Clip(x + 2, b - 2 - F, x + 2 + w, b - 2, rect);
        if (!recorded) {
            tile_draw::DrawShadowText(p, box, siteTitle, kGreen, Qt::AlignLeft | Qt::AlignTop);
        } else {
            const int available = w - 20 - (dateDrawn ? m_dateCx.load() : 0);
            if (available >= 0 && m_dateCx >= 0) {
                QString text = siteTitle;
                const int tw = fm.horizontalAdvance(text);
                if (dateDrawn && tw > available && !text.isEmpty())
                    text = text.left(available / std::max(1, tw / int(text.size()))) + QStringLiteral("...");
                tile_draw::DrawShadowText(p, box, text, kGreen, Qt::AlignLeft | Qt::AlignTop);
            }
        }
    }
    p.restore();
}

}  // namespace orvik
