/*
 * Watches video frames on their way from the reply table through the intake and the video manager
 * to the painter, and counts them per display channel. OnVideo wraps the intake's handler: it maps
 * the camera to a tile, brackets the decode with BeginDecode and EndDecode, and passes the frame
 * on. Paint, reached from both painter callbacks, matches a picture to its frame's stamp by the
 * manager's decoded count. Counters are atomics, stamps and played spans sit under m_stampLock,
 * and the kept picture has its own lock. Until Register has run, sent and received stay at zero.
 */
#include "tools/orvik-probe/probe_media.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstring>

#include "orvik/core/net/media_intake.h"
#include "orvik/core/net/tk_protocol.h"
#include "orvik/core/site_info.h"
#include "common/media/audio_player.h"
#include "common/media/frame_pool.h"
#include "common/media/picture_utils.h"
#include "orvik/media/pipeline/video_manager.h"
#include "platform/win/clock.h"
#include "tools/orvik-probe/bmp_file.h"

namespace probe {

namespace {

constexpr int kHeadSize = 12;
constexpr int kHeadCamera = 5;

// gmtime_r fills a local tm, so several threads can call this at once; 86400 gives "1970-01-02
// 00:00:00".
std::string UtcText(uint32_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

}  // namespace

CProbeMedia::CProbeMedia(orvik::CSiteInfo& store, orvik::CFrameFlags& flags, CProbePrinter& printer)
    : m_store(store),
      m_printer(printer),
      m_setupName("ZRSetupMemMap-probe-" + std::to_string(getpid())),
      m_hollinName("HollinMemMap-probe-" + std::to_string(getpid())),
      m_pool(std::make_unique<media::CFramePool>()),
      m_audio(std::make_unique<::CAudioPlayer>()) {
    m_pool->Allocate();
    // The options hold plain pointers into the two member strings, which outlive the manager. The
    // process id in the names keeps two running probes apart: process 4321 uses
    // ZRSetupMemMap-probe-4321.
    orvik::VideoManagerOptions options;
    options.setupMemoryName = m_setupName.c_str();
    options.hollinMemoryName = m_hollinName.c_str();
    m_video = std::make_unique<orvik::CVideoManager>(*m_pool, store, flags, options);
    m_video->SetPainter(this);
}

CProbeMedia::~CProbeMedia() {
    // Detaches the painter and destroys the manager while the counters, locks and picture buffer
    // still exist. Left to the implicit order, those members, declared after m_video, would go
    // first and a late paint could touch them.
    m_video->SetPainter(nullptr);
    m_video.reset();
}

void CProbeMedia::MapCameras(orvik::CSiteInfo& store, int sites) {
    orvik::CTileMap& tiles = store.GetTileMap();
    tiles.NormalizeSplit(sites > 1 ? 64 : kCamerasPerSite);
    // Stops at 64 tiles: with five sites, site 4 would start at tile 64, so sites 0 to 3 are
    // mapped.
    for (int site = 0; site < sites && site * kCamerasPerSite < kProbeChannels; ++site) {
        orvik::SITE_INFO* info = store.GetSiteInfo(site);
        if (info && info->Device.wChannelCount < kCamerasPerSite) info->Device.wChannelCount = kCamerasPerSite;
        for (int camera = 0; camera < kCamerasPerSite; ++camera)
            tiles.AssignCameraToTile(site * kCamerasPerSite + camera, camera, site);
    }
    tiles.SetPage(1);
}

void CProbeMedia::Register(orvik::CTkReplyTable& table, orvik::IPlaybackPort* playback) {
    m_intake = std::make_unique<orvik::CMediaIntake>(
        orvik::MediaIntakeParts{m_video.get(), playback, nullptr, m_audio.get(), nullptr});
    m_intake->Register(table);
    // Taken after the intake has registered, since its handler is the one to wrap; Set then
    // replaces it in the table while the captured copy lives on. The lambda holds this, so the
    // table must not call it once the object is gone.
    const orvik::TkReplyHandler intake = table.Get(orvik::TK_VIDEO_FRAME);
    table.Set(orvik::TK_VIDEO_FRAME, [this, intake](const orvik::TK_REPLY& r) { OnVideo(r, intake); });
}

void CProbeMedia::OnVideo(const orvik::TK_REPLY& r, const orvik::TkReplyHandler& intake) {
    // The camera byte of the head is there in any frame that has a head.
    const bool head = r.body && r.bodyLength >= kHeadSize;
    const int tile = head ? m_store.GetTileMap().FindTile(r.site, r.body[kHeadCamera]) : -1;
    // A frame without a head or a mapped tile goes through uncounted; every path hands the frame
    // to the intake exactly once.
    if (tile < 0 || tile >= kProbeChannels) {
        intake(r);
        return;
    }
    ChannelCounts& counts = m_counts[size_t(tile)];
    // Counted before parsing, so a frame that fails to parse raises sent but not received.
    counts.sent.fetch_add(1);
    const orvik::SITE_INFO* info = m_store.GetSiteInfo(r.site);
    const bool little = info && info->byStatus[0] == 1;
    media::MediaFrameView frame{};
    if (media::ParseMediaFrame(r.body, size_t(r.bodyLength), false, little, &frame) != media::FrameParseResult::Ok) {
        intake(r);
        return;
    }
    counts.received.fetch_add(1);
    const uint32_t before = BeginDecode(tile, frame.stamp);
    intake(r);
    EndDecode(tile, frame.stamp, before);
}

// Returns the count for EndDecode and files the stamp under the number its picture will get. With
// 7 pictures decoded, pendingCount becomes 8, and a paint that finds 8 takes the pending stamp. A
// channel has one pending slot, so its Begin and End pairs must not overlap.
uint32_t CProbeMedia::BeginDecode(int channel, const media::tagFrameStamp& stamp) {
    if (channel < 0 || channel >= kProbeChannels) return 0;
    const uint32_t before = m_video->GetDecodedCount(channel);
    std::lock_guard<std::mutex> g(m_stampLock);
    m_counts[size_t(channel)].pendingCount = before + 1;
    m_counts[size_t(channel)].pending = stamp;
    return before;
}

void CProbeMedia::EndDecode(int channel, const media::tagFrameStamp& stamp, uint32_t before) {
    // An unchanged count means the frame made no picture, so done keeps the stamp of the last one
    // that did.
    if (channel < 0 || channel >= kProbeChannels || m_video->GetDecodedCount(channel) == before) return;
    std::lock_guard<std::mutex> g(m_stampLock);
    m_counts[size_t(channel)].done = stamp;
}

void CProbeMedia::PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime,
                               int recorded, uint32_t) {
    Paint(channel, picture, width, height, frameTime, recorded);
}

void CProbeMedia::PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                           uint32_t) {
    Paint(channel, picture, width, height, frameTime, recorded);
}

void CProbeMedia::Paint(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded) {
    if (channel < 0 || channel >= kProbeChannels || !picture) return;
    ChannelCounts& counts = m_counts[size_t(channel)];
    counts.painted.fetch_add(1);
    if (recorded) counts.paintedRecorded.fetch_add(1);
    const uint32_t bytes = media::I420PictureSize(width, height);
    // Pixels and size change under one lock so that WriteSnapshot copies a matching set.
    if (channel == m_keepChannel.load() && bytes) {
        std::lock_guard<std::mutex> g(m_pictureLock);
        m_picture.assign(picture, picture + bytes);
        m_pictureWidth = width;
        m_pictureHeight = height;
    }
    // Recorded paints go on even without printing, because the played span needs their stamps.
    if (!m_printPaints.load() && !recorded) return;
    // The manager counts a picture before it asks for its paint.
    const uint32_t decoded = m_video->GetDecodedCount(channel);
    media::tagFrameStamp stamp;
    {
        std::lock_guard<std::mutex> g(m_stampLock);
        // Once the next frame has begun, pendingCount is 9 while picture 8 may still be waiting
        // for its paint; 8 differs from 9, so the stamp comes from done.
        stamp = decoded == counts.pendingCount ? counts.pending : counts.done;
        if (recorded) {
            PlayedSpan& played = counts.played;
            const uint32_t now = win::ClockGetTickCount();
            if (played.pictures++ == 0) {
                played.first = stamp;
                played.firstTick = now;
            }
            played.last = stamp;
            played.lastTick = now;
        }
    }
    if (!m_printPaints.load()) return;
    char text[160];
    // word0 is padded to six digits: word1 12 and word0 345 print as 12.000345.
    std::snprintf(text, sizeof text, "paint channel %d %s time %s stamp %u.%06u", channel,
                  recorded ? "recorded" : "live", UtcText(frameTime).c_str(), stamp.word1, stamp.word0);
    m_printer.Line(text);
}

int CProbeMedia::Painted(int channel) const {
    return channel >= 0 && channel < kProbeChannels ? int(m_counts[size_t(channel)].painted.load()) : 0;
}

int CProbeMedia::PaintedRecorded(int channel) const {
    return channel >= 0 && channel < kProbeChannels ? int(m_counts[size_t(channel)].paintedRecorded.load()) : 0;
}

CProbeMedia::PlayedSpan CProbeMedia::PlayedRecorded(int channel) {
    if (channel < 0 || channel >= kProbeChannels) return {};
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_counts[size_t(channel)].played;
}

void CProbeMedia::ResetPlayed() {
    std::lock_guard<std::mutex> g(m_stampLock);
    for (ChannelCounts& c : m_counts) c.played = {};
}

bool CProbeMedia::EveryChannelPainted() const {
    bool any = false;
    for (int ch = 0; ch < kProbeChannels; ++ch) {
        const ChannelCounts& c = m_counts[size_t(ch)];
        const bool sent = c.sent.load() != 0;
        any = any || sent;
        if (sent && c.painted.load() == 0) return false;
    }
    // False when no channel was sent a frame, so a silent run does not pass.
    return any;
}

void CProbeMedia::PrintCounts() {
    for (int ch = 0; ch < kProbeChannels; ++ch) {
        const ChannelCounts& c = m_counts[size_t(ch)];
        if (c.sent.load() == 0 && c.painted.load() == 0) continue;
        ::TILE_MAP_ENTRY entry{};
        m_store.GetTileMap().GetTileEntry(ch, &entry);
        char text[160];
        std::snprintf(text, sizeof text, "channel %d (site %d camera %d): sent %u received %u decoded %u painted %u",
                      ch, int(entry.site), int(entry.camera), c.sent.load(), c.received.load(),
                      m_video->GetDecodedCount(ch), c.painted.load());
        m_printer.Line(text);
    }
}

bool CProbeMedia::WriteSnapshot(const std::string& path, std::string* error) {
    std::vector<uint8_t> yuv;
    int width = 0, height = 0;
    {
        // The copy lets conversion and file writing run without holding up a paint.
        std::lock_guard<std::mutex> g(m_pictureLock);
        yuv = m_picture;
        width = m_pictureWidth;
        height = m_pictureHeight;
    }
    if (yuv.empty()) {
        *error = "channel " + std::to_string(m_keepChannel.load()) + " painted no picture";
        return false;
    }
    std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
    if (!media::ConvertYuv420ToRgb24(yuv.data(), bgr.data(), width, height)) {
        *error = "the picture cannot be converted";
        return false;
    }
    return WriteBmp24(path, bgr.data(), width, height, error);
}

}  // namespace probe
