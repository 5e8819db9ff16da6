// The on-screen display of one tile: channel number, camera title, status
// box, PTZ and audio icons, site title and, for recorded video, the date.
//
// A tile's OSD changes far less often than its picture, so each painting
// thread keeps, per channel, the OSD last drawn as a transparent layer with
// the scene it was drawn from. While the scene stays the same, painting the
// OSD only blends the drawn parts of that layer over the picture; fonts and
// texts are laid out again only when something shown changes.
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_text.h"
#include "common/tile_draw/tile_osd.h"
#include "orvik/core/camera_name.h"
#include "orvik/ui/display_wnd.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

QString ToQString(const std::u16string& text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

// Appends the scene's words to its key.
void AddNumber(std::u16string& key, int64_t value) {
    // Splits the value into four 16-bit units, lowest first: 0x12345 becomes 0x2345, 1, 0, 0. The
    // fixed length keeps neighbouring numbers from running together.
    for (int i = 0; i < 4; ++i) key.push_back(char16_t(uint64_t(value) >> (16 * i)));
}
// The length goes in front of the text, so the lines "ab", "c" and "a", "bc" give different keys.
void AddText(std::u16string& key, const char16_t* text, size_t length) {
    AddNumber(key, int64_t(length));
    key.append(text, length);
}

}  // namespace

// Collects what the tile's OSD shows into s and packs it into s.key. A false return means there is
// nothing to draw and may leave s half filled. DrawOsd passes the same scene object again and
// again, so a field not set here would keep the value of an earlier tile.
bool CDisplayWnd::GatherOsdScene(int channel, const win::RECT& rect, uint32_t frameTime, bool throttled,
                                 OsdScene& s) const {
    TILE_MAP_ENTRY entry{};
    if (!m_tiles.IsDisplayEnabled() || !m_tiles.GetTileEntry(channel, &entry)) return false;
    if (entry.state == 0 && !m_tiles.GetKeyFrameSeen(channel)) return false;
    if (entry.site < 0 || entry.site >= m_sites.GetSiteCount()) return false;
    const PlaybackTileRecord play = m_tiles.GetPlaybackTile();
    const bool playChannel = play.active && play.tile == channel;
    // The playback tile may show another camera than the one mapped to the channel, so the facts
    // below must be those of the camera in the picture.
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
        // The search stops at 32 units, so a name that fills its field without a terminator is
        // still read within bounds.
        s.site.assign(name, size_t(std::find(name, name + 32, u'\0') - name));
    }
    s.date = false;
    // A frame time of 0 means no recorded picture time and leaves the date out.
    if (s.recorded && s.dateTime && frameTime) {
        const time_t t = time_t(frameTime);
        // A failed conversion, or a year before 2001, counts as no date.
        if (localtime_r(&t, &s.local) && s.local.tm_year + 1900 > 2000) {
            s.date = true;
            // When clocks go back, one local hour occurs twice. With hour 1 stored, 01:30 in
            // summer time is not marked but 01:30 in standard time is; the initial -1 matches no
            // hour.
            s.repeatedHour = s.local.tm_hour == m_repeatedHour[channel] && s.local.tm_isdst == 0;
        }
    }
    s.lines.clear();
    // Text lines belong to live pictures; states 0 and 1 and the throttled drawing go without
    // them.
    if (!s.recorded && !throttled && s.textLines && entry.state != 0 && entry.state != 1) {
        const int rows = tile_draw::TextLineRows(rect);
        if (rows > 0) s.lines = m_sites.GetLiveTextLines(entry.site, s.camera, rows);
    }

    std::u16string& key = s.key;
    key.clear();
    for (int64_t word : {int64_t(s.channel),
                         int64_t(s.camera),
                         int64_t(s.width),
                         int64_t(s.height),
                         int64_t(s.state),
                         int64_t(s.recorded),
                         int64_t(s.throttled),
                         int64_t(s.gdi),
                         int64_t(s.channelNumber),
                         int64_t(s.siteTitle),
                         int64_t(s.cameraTitle),
                         int64_t(s.dateTime),
                         int64_t(s.ptz),
                         int64_t(s.audio),
                         int64_t(s.textLines),
                         int64_t(s.facts.covert),
                         int64_t(s.facts.ptz),
                         int64_t(s.facts.audioChannel),
                         int64_t(s.facts.recording),
                         int64_t(s.facts.capability40),
                         int64_t(s.date)})
        AddNumber(key, word);
    // Without a date, s.local may still hold an earlier scene's time and must stay out of the key.
    // With one, the key changes with each new second shown.
    if (s.date) {
        for (int64_t word :
             {int64_t(s.local.tm_year), int64_t(s.local.tm_mon), int64_t(s.local.tm_mday), int64_t(s.local.tm_hour),
              int64_t(s.local.tm_min), int64_t(s.local.tm_sec), int64_t(s.repeatedHour)})
            AddNumber(key, word);
    }
    AddText(key, s.site.data(), s.site.size());
    // The cast through uint8_t keeps a byte such as 0xB0 at 0x00B0 where char is signed, instead
    // of extending its sign.
    for (const char c : s.facts.name) key.push_back(char16_t(uint8_t(c)));
    for (const std::u16string& line : s.lines) AddText(key, line.data(), line.size());
    return true;
}

// Draws the scene at the origin of a layer and returns the region the painter touched. Whatever
// varies in this drawing must also be in the key made by GatherOsdScene, or DrawOsd would go on
// showing an outdated layer. The date sizes are written just when a date is drawn.
QRegion CDisplayWnd::RenderOsdScene(const OsdScene& s, QPainter& p, int* dateWidth, int* dateHeight) const {
    const win::RECT tile{0, 0, s.width, s.height};
    QRegion drawn;
    tile_draw::TileOsdPainter osd(p, tile, &drawn);
    const QFontMetrics& fm = osd.Metrics();

    const QString siteTitle = ToQString(s.site);
    // A covert camera's name is replaced by its number: camera 0 reads "CH 01".
    const QString cameraTitle = s.facts.covert ? QStringLiteral("CH %1").arg(s.camera + 1, 2, 10, QLatin1Char('0'))
                                               : ToQString(DecodeCameraName(s.facts.name, s.facts.capability40));

    if (s.channelNumber) osd.ChannelNumber(s.channel);
    if (s.cameraTitle) {
        const win::RECT box =
            tile_draw::CameraTitleRect(tile, s.channelNumber, !s.throttled && !s.recorded, s.audio, s.ptz);
        osd.CameraTitle(box, s.throttled ? tile_draw::CutOsdTitle(fm, cameraTitle, s.width)
                                         : tile_draw::FitOsdText(fm, cameraTitle, box.right - box.left));
    }
    // Stays -1 without a date, which is how RecordedSiteTitle below learns that there is none.
    int dateCx = -1;
    if (s.recorded) {
        if (s.date) {
            const QString text =
                QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", s.local.tm_year + 1900, s.local.tm_mon + 1,
                                  s.local.tm_mday, s.local.tm_hour, s.local.tm_min, s.local.tm_sec);
            // The overlay path shows the picture through the colour key behind the text.
            dateCx = osd.Date(text, s.repeatedHour, !s.gdi, dateHeight);
            *dateWidth = dateCx;
        }
    } else {
        for (size_t row = 0; row < s.lines.size(); ++row) osd.TextLine(int(row), ToQString(s.lines[row]));
        const bool grey = s.state == 1;
        const bool ptz = s.ptz && s.facts.ptz, audio = s.audio && s.facts.audioChannel;
        // A covert camera with an icon to show shows nothing from here on
        // (the overlay path only leaves the icons out).
        if (s.facts.covert && (ptz || audio) && !s.throttled) return drawn;
        if (ptz && !s.facts.covert)
            osd.Icon(tile_draw::PtzIconRect(tile, s.audio), m_icons[grey ? ICON_PTZ_GREY : ICON_PTZ]);
        if (audio && !s.facts.covert)
            osd.Icon(tile_draw::SpeakerIconRect(tile), m_icons[grey ? ICON_SPEAKER_GREY : ICON_SPEAKER]);
        if (s.state != 1 && s.state != 2) osd.StatusBox(s.facts.recording, s.facts.covert);
    }
    // The site title comes after the date because its recorded form takes the date's width.
    if (s.siteTitle) {
        if (!s.recorded) osd.SiteTitle(siteTitle);
        else osd.RecordedSiteTitle(siteTitle, dateCx);
    }
    return drawn;
}

void CDisplayWnd::DrawOsd(int channel, QPainter& p, const win::RECT& rect, uint32_t frameTime, bool throttled) {
    if (channel < 0 || channel >= kChannels) return;
    // Noted before the scene is gathered, so the once-a-second throttle in PaintOverlay counts
    // this attempt even if nothing gets drawn.
    m_osdTick[channel] = win::ClockGetTickCount();
    m_osdTime[channel] = frameTime;
    Composer& c = ComposerOfThisThread();
    OsdLayer& layer = c.osd[size_t(channel)];
    if (!GatherOsdScene(channel, rect, frameTime, throttled, c.scene)) return;
    const OsdScene& s = c.scene;
    if (!layer.valid || layer.key != s.key || layer.image.width() != s.width || layer.image.height() != s.height) {
        // The image is allocated again only for a new tile size; a change of text reuses the
        // memory.
        if (layer.image.width() != s.width || layer.image.height() != s.height)
            layer.image = QImage(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
        // Clears the previous scene's pixels, and the undefined ones of a new image.
        layer.image.fill(Qt::transparent);
        // RenderOsdScene leaves the width alone when it draws no date, so the old one must be
        // reset here.
        layer.dateWidth = -1;
        QPainter lp(&layer.image);
        const QRegion drawn = RenderOsdScene(s, lp, &layer.dateWidth, &layer.dateHeight);
        lp.end();
        // The rectangles of a QRegion do not overlap, so no half-transparent pixel is blended
        // twice below.
        layer.parts.assign(drawn.begin(), drawn.end());
        layer.key = s.key;
        layer.valid = true;
    }
    // Also done when the layer is reused, since another tile may have set these sizes in between.
    // A tile without a date leaves them as they are.
    if (layer.dateWidth >= 0) {
        m_dateCx = layer.dateWidth;
        m_dateCy = layer.dateHeight;
    }
    for (const QRect& part : layer.parts)
        p.drawImage(rect.left + part.x(), rect.top + part.y(), layer.image, part.x(), part.y(), part.width(),
                    part.height());
}

}  // namespace orvik
