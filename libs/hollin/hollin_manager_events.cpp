// The e-map window's events: the host's alarm-input, motion and video-loss
// records, the event log, and the blink of the event's icon.
#include "libs/hollin/hollin_manager_dialog.h"

#include "libs/hollin/hollin_tree.h"
#include "platform/win/text_codec.h"

#include <QDateTime>

#include <cstring>

namespace hollin {

namespace {

QString SiteText(const HOLLIN_SITE_ENTRY* site) {
    return site ? QString::fromStdU16String(std::u16string(SiteName(*site))) : QString();
}

QString CameraTitle(const HOLLIN_SITE_ENTRY& site, int camera) {
    const char* t = site.Camera[camera].szTitle;
    return QString::fromUtf8(t, static_cast<qsizetype>(strnlen(t, sizeof site.Camera[camera].szTitle)));
}

QString SensorName(const HOLLIN_SITE_ENTRY& site, int sensor) {
    const char* n = site.Sensor[sensor].szName;
    return QString::fromStdU16String(
        win::AnsiToUtf16(std::string_view(n, strnlen(n, sizeof site.Sensor[sensor].szName))));
}

}  // namespace

int CHollinManagerDialog::IsHollinSite(int site) const {
    if (!m_tree) return 0;
    const HOLLIN_SITE_ENTRY* found = FindLastSiteByIndex(*m_tree, site);
    return found && SiteHasMappedEntry(*found) ? 1 : 0;
}

int CHollinManagerDialog::IsHollinSite(int site, int* group, int* position) const {
    if (!m_tree) return 0;
    int result = 0;
    const uint32_t groups = std::min<uint32_t>(m_tree->dwGroupCount, HOLLIN_MAX_GROUPS);
    for (uint32_t g = 0; g < groups && !result; ++g) {
        const uint32_t sites = std::min<uint32_t>(m_tree->Group[g].dwSiteCount, HOLLIN_MAX_SITES);
        for (uint32_t s = 0; s < sites; ++s)
            if (m_tree->Group[g].Site[s].nSite == site) {
                if (group) *group = static_cast<int>(g);
                if (position) *position = static_cast<int>(s);
                result = 1;
                break;
            }
    }
    return result;
}

int CHollinManagerDialog::AddLogRow(int image, int64_t time, const QString& site, const QString& name,
                                    const QString& type) {
    if (!m_log.GetSafeHwnd()) return -1;
    while (m_log.GetItemCount() >= kEventLogMaxRows) m_log.DeleteItem(0);
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time).toLocalTime();
    const int row = m_log.InsertItem(m_log.GetItemCount(), QString(), image);
    if (row < 0) return -1;
    m_log.SetItemText(row, 1, local.toString(QStringLiteral("yyyy-MM-dd")));
    m_log.SetItemText(row, 2, local.toString(QStringLiteral("HH:mm:ss")));
    m_log.SetItemText(row, 3, site);
    m_log.SetItemText(row, 4, name);
    m_log.SetItemText(row, 5, type);
    m_log.EnsureVisible(row, FALSE);
    return row;
}

ui::LRESULT CHollinManagerDialog::OnAlarmIn(S_HOLLIN_EVENT* event) {
    if (!event) return 0;
    const S_HOLLIN_EVENT e = *event;
    delete event;
    const uint32_t alarm = e.dwValue + 1;
    if (e.dwValue > 15) return 0;
    HOLLIN_SITE_ENTRY* site = m_tree ? FindLastSiteByIndex(*m_tree, e.nSite) : nullptr;
    const QString sensor = site ? SensorName(*site, static_cast<int>(alarm - 1)) : QString();
    const int camera = site ? static_cast<int>(site->Sensor[alarm - 1].dwShowCamera) : 0;
    AddLogRow(LOG_IMAGE_ALARM_IN, e.tTime, SiteText(site), sensor, QStringLiteral("Alarm In"));
    SetEvent(e.nSite, static_cast<int>(alarm), HOLLIN_EVENT_ALARM_IN);
    m_nPictureState = HOLLIN_PICTURE_LIVE;
    RequestLive(e.nSite, camera);
    return 0;
}

uint32_t CHollinManagerDialog::LogChannelEvent(S_HOLLIN_EVENT* event, int kind, int* siteIndex) {
    const S_HOLLIN_EVENT e = *event;
    delete event;
    *siteIndex = e.nSite;
    int group = 0, position = 0;
    if (!IsHollinSite(e.nSite, &group, &position)) return 0;
    const HOLLIN_SITE_ENTRY& site = m_tree->Group[group].Site[position];
    const bool motion = kind == HOLLIN_EVENT_MOTION;
    uint32_t logged = 0;
    for (int channel = 1; channel <= HOLLIN_CAMERAS_USED; ++channel) {
        if (!(e.dwValue & (1u << (channel - 1)))) continue;
        logged |= 1u << (channel - 1);
        const int row =
            AddLogRow(motion ? LOG_IMAGE_MOTION : LOG_IMAGE_VIDEO_LOSS, e.tTime, SiteText(&site),
                      CameraTitle(site, channel - 1), motion ? QStringLiteral("Motion") : QStringLiteral("Video Loss"));
        if (row < 0) continue;
        if (motion) m_log.SetItemState(row, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
        SetEvent(e.nSite, channel, kind);
    }
    return logged;
}

ui::LRESULT CHollinManagerDialog::OnEventMotion(S_HOLLIN_EVENT* event) {
    if (!event) return 0;
    int site = -1;
    const uint32_t channels = LogChannelEvent(event, HOLLIN_EVENT_MOTION, &site);
    if (channels == 0) return 0;
    int highest = HOLLIN_CAMERAS_USED;
    while (!(channels & (1u << (highest - 1)))) --highest;
    m_nPictureState = HOLLIN_PICTURE_LIVE;
    RequestLive(site, highest);
    return 0;
}

ui::LRESULT CHollinManagerDialog::OnVideoLoss(S_HOLLIN_EVENT* event) {
    if (!event) return 0;
    int site = -1;
    LogChannelEvent(event, HOLLIN_EVENT_VIDEO_LOSS, &site);
    return 0;
}

CHollinIconStatic* CHollinManagerDialog::LocateAlarmCamera(CDrawingView& canvas, int site, int number, int kind) const {
    const S_HOLLIN_INFO* map = canvas.GetMap();
    if (!map) return nullptr;
    for (const auto& icon : map->icons) {
        if (!icon->pWnd || static_cast<int>(icon->dwSite) != site) continue;
        const bool camera = (kind == HOLLIN_EVENT_MOTION || kind == HOLLIN_EVENT_VIDEO_LOSS) &&
                            icon->wKind == HOLLIN_KIND_CAMERA && static_cast<int>(icon->dwCamera) + 1 == number;
        const bool sensor = kind == HOLLIN_EVENT_ALARM_IN && icon->wKind == HOLLIN_KIND_SENSOR &&
                            static_cast<int>(icon->dwSensor) + 1 == number;
        if (camera || sensor) return static_cast<CHollinIconStatic*>(icon->pWnd);
    }
    return nullptr;
}

void CHollinManagerDialog::SetEvent(int site, int number, int kind) {
    if (!m_bReady || m_nBlinkTicks != 0) return;
    for (int j = m_view.first; j < m_view.EndShown(); ++j) {
        CDrawingView& canvas = Canvas(j);
        if (!canvas.GetMap()) continue;
        CHollinIconStatic* icon = LocateAlarmCamera(canvas, site, number, kind);
        if (!icon) continue;
        if (canvas.GetMap()->strType == u"dxf") {
            tag_VIEW view{};
            m_cad.GetViewProperties(&view);
            m_cad.ZoomExtents();
            m_cad.GetViewProperties(&view);
            canvas.Invalidate();
        } else if (canvas.GetZoom() > 1.0f) {
            canvas.SetZoom(1.0f);
            canvas.SetScroll(0, 0);
            RefreshStaticImages(canvas);
            icon = LocateAlarmCamera(canvas, site, number, kind);
            canvas.Invalidate();
            if (!icon) return;
        }
        m_pBlinkWnd = icon;
        m_nBlinkTicks = 1;
        SetTimer(HOLLIN_TIMER_BLINK, 100);
        return;
    }
}

void CHollinManagerDialog::ResetAlarmCamera() {
    if (m_pBlinkWnd) m_pBlinkWnd->ShowWindow(ui::SW_SHOW);
    m_pBlinkWnd = nullptr;
}

void CHollinManagerDialog::OnTimer(ui::UINT_PTR id) {
    if (id == HOLLIN_TIMER_LIVE) {
        OnDraw();
        return;
    }
    if (id != HOLLIN_TIMER_BLINK) return;
    if (m_pBlinkWnd) m_pBlinkWnd->ShowWindow(m_nBlinkTicks % 2 ? ui::SW_HIDE : ui::SW_SHOW);
    if (m_nBlinkTicks < static_cast<int>(m_settings.GetOperationTime()) * 10) {
        ++m_nBlinkTicks;
        return;
    }
    KillTimer(HOLLIN_TIMER_BLINK);
    if (m_pBlinkWnd) m_pBlinkWnd->ShowWindow(ui::SW_SHOW);
    m_nBlinkTicks = 0;
}

void CHollinManagerDialog::OnViewUpdate(int camera, int state) {
    if (camera == m_nLiveCamera) m_nPictureState = state;
}

void CHollinManagerDialog::OnLogRowClick(int row) {
    const QString siteName = m_log.GetItemText(row, 3);
    const QString name = m_log.GetItemText(row, 4);
    const QString type = m_log.GetItemText(row, 5);
    HOLLIN_SITE_ENTRY* site = m_tree ? FindLastSiteByName(*m_tree, siteName.toStdU16String()) : nullptr;
    const int siteIndex = site ? site->nSite : -1;
    int camera = 0;
    if (site)
        for (int c = 0; c < HOLLIN_CAMERAS_USED; ++c)
            if (CameraTitle(*site, c) == name) {
                camera = c + 1;
                break;
            }
    m_nLiveSite = siteIndex;
    m_nLiveCamera = camera - 1;
    if (type == QLatin1String("Video Loss")) {
        m_nPictureState = HOLLIN_PICTURE_VIDEO_LOSS;
        SetEvent(siteIndex, camera, HOLLIN_EVENT_VIDEO_LOSS);
    } else if (type == QLatin1String("Motion")) {
        SetEvent(siteIndex, camera, HOLLIN_EVENT_MOTION);
        m_nPictureState = HOLLIN_PICTURE_LIVE;
        RequestLive(siteIndex, camera);
    } else if (type == QLatin1String("Alarm In")) {
        bool ok = false;
        const int alarm = name.right(2).toInt(&ok);
        m_nPictureState = HOLLIN_PICTURE_LOGO;
        if (!ok) return;
        SetEvent(siteIndex, alarm, HOLLIN_EVENT_ALARM_IN);
        const HOLLIN_SITE_ENTRY* bySite = m_tree ? FindLastSiteByIndex(*m_tree, siteIndex) : nullptr;
        camera = bySite && alarm >= 1 && alarm <= HOLLIN_SENSORS_USED
                     ? static_cast<int>(bySite->Sensor[alarm - 1].dwShowCamera)
                     : 0;
        m_nPictureState = HOLLIN_PICTURE_LIVE;
        RequestLive(siteIndex, camera);
    } else {
        m_nPictureState = HOLLIN_PICTURE_LOGO;
    }
}

void CHollinManagerDialog::OnSelectAll() {
    const bool check = m_selectAll.GetCheck() == ui::BST_CHECKED;
    for (int row = 0; row < m_log.GetItemCount(); ++row) m_log.SetCheck(row, check);
}

void CHollinManagerDialog::OnDeleteList() {
    bool deleted = false;
    for (int row = m_log.GetItemCount() - 1; row >= 0; --row)
        if (m_log.GetCheck(row)) {
            m_log.DeleteItem(row);
            deleted = true;
        }
    if (deleted || m_selectAll.GetCheck() == ui::BST_CHECKED) {
        m_nPictureState = HOLLIN_PICTURE_LOGO;
        m_selectAll.SetCheck(ui::BST_UNCHECKED);
    }
}

}  // namespace hollin
