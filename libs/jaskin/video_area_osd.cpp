// The on-screen display of one pane: channel number, camera name, date and
// time of recorded pictures or the icons and status box of live ones, and
// the site name, as the suite's tile painter draws them.
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

#include "common/controls/utf8_to_wide.h"
#include "common/tile_draw/osd_geometry.h"
#include "common/tile_draw/osd_text.h"
#include "common/tile_draw/tile_osd.h"
#include "imports/yarrik/common_api.h"
#include "libs/jaskin/osd_fields.h"
#include "libs/jaskin/video_area_wnd.h"
#include "platform/win/text_codec.h"

namespace jaskin {

namespace {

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

// The camera name fitted to `width`, worked out again only when the name,
// the font or the width changed: measuring lays the text out each time,
// and a pane draws the same name with every picture. One memory a pane and
// drawing thread.
QString FitCameraName(int pane, const tile_draw::TileOsdPainter& osd, const QString& name, int width) {
    struct Cut {
        QString name;
        QFont font;
        int width = -1;
        QString shown;
    };
    thread_local std::array<Cut, kPanes> cuts;
    if (pane < 0 || pane >= int(cuts.size())) return tile_draw::FitOsdText(osd.Metrics(), name, width);
    Cut& c = cuts[size_t(pane)];
    if (c.width != width || c.name != name || c.font != osd.Font()) {
        c.shown = tile_draw::FitOsdText(osd.Metrics(), name, width);
        c.name = name;
        c.font = osd.Font();
        c.width = width;
    }
    return c.shown;
}

}  // namespace

void CVideoAreaWnd::DrawOsd(QPainter& p, const win::RECT& rect, const PaneView& v, long time) {
    if (!v.drawingEnabled || (v.state == TILE_STATE_EMPTY && !v.hasPicture)) return;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    const uint32_t items = m_owner.OsdItems();
    const tagOSDInfo& osd = v.osd;
    const bool covert = OsdByteOf(osd, OSD_COVERT) != 0;
    const bool playback = OsdByteOf(osd, OSD_PLAYBACK) != 0;
    tile_draw::TileOsdPainter painter(p, rect);

    if (items & OSD_ITEM_CHANNEL) painter.ChannelNumber(v.channel);
    if (items & OSD_ITEM_CAMERA) {
        const win::RECT box = tile_draw::CameraTitleRect(rect, (items & OSD_ITEM_CHANNEL) != 0, !playback,
                                                         (items & OSD_ITEM_SPEAKER) != 0, (items & OSD_ITEM_DOME) != 0);
        painter.CameraTitle(box, FitCameraName(v.pane, painter, CameraName(osd), box.right - box.left));
    }
    int dateWidth = -1;
    if (playback) {
        win::SYSTEMTIME st{};
        const time_t at = time;
        if ((items & OSD_ITEM_DATE) && CCommonAPI::ConvertTimetToSystemtime(&st, &at) && st.wYear > 2000) {
            const QString text = QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                                                   st.wHour, st.wMinute, st.wSecond);
            int height = 0;
            dateWidth = painter.Date(text, !OsdByteOf(osd, OSD_WHITE_TIME), false, &height);
            m_nDateCx = dateWidth;
            m_nDateCy = height;
        }
    } else {
        const bool grey = v.state == TILE_STATE_CAMERA_OFF;
        const bool dome = OsdByteOf(osd, OSD_DOME_ICON) && (items & OSD_ITEM_DOME);
        const bool speaker = OsdByteOf(osd, OSD_SPEAKER_ICON) && (items & OSD_ITEM_SPEAKER);
        // A covert camera with an icon to show shows nothing more.
        if (covert && (dome || speaker)) return;
        if (dome) painter.Icon(tile_draw::PtzIconRect(rect, (items & OSD_ITEM_SPEAKER) != 0), m_icons[grey ? 3 : 1]);
        if (speaker) painter.Icon(tile_draw::SpeakerIconRect(rect), m_icons[grey ? 2 : 0]);
        if (v.state != TILE_STATE_CAMERA_OFF && v.state != TILE_STATE_COVERT)
            painter.StatusBox(OsdByteOf(osd, OSD_STATUS), covert);
    }
    if (items & OSD_ITEM_SITE) {
        if (playback) painter.RecordedSiteTitle(SiteName(osd), dateWidth);
        else painter.SiteTitle(SiteName(osd));
    }
}

}  // namespace jaskin
