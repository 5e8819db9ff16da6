#pragma once
// The probe's media side: the frame pool, the video manager with its display
// worker, and the media intake on the TK client's reply table. It counts each
// display channel's frames on the way (sent: "201" frames of its camera as
// the recorder sent them, off the wire; received: those that are whole
// frames; decoded: pictures made; painted: pictures the display worker
// painted), keeps the last picture of one channel and can print every paint
// with the stamp of its frame.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/net/tk_reply_table.h"
#include "common/media/display_painter.h"
#include "common/media/frame_format.h"
#include "tools/orvik-probe/probe_printer.h"

class CAudioPlayer;

namespace media {
class CFramePool;
}  // namespace media

namespace orvik {
class CSiteInfo;
class CFrameFlags;
class CVideoManager;
class CMediaIntake;
class IPlaybackPort;
}  // namespace orvik

namespace probe {

constexpr int kProbeChannels = 64;
constexpr int kCamerasPerSite = 16;

class CProbeMedia : private media::IDisplayPainter {
public:
    CProbeMedia(orvik::CSiteInfo& store, orvik::CFrameFlags& flags, CProbePrinter& printer);
    ~CProbeMedia() override;
    CProbeMedia(const CProbeMedia&) = delete;
    CProbeMedia& operator=(const CProbeMedia&) = delete;

    // Cameras 0..15 of each site in tiles site x 16 + camera, as far as 64 tiles go.
    static void MapCameras(orvik::CSiteInfo& store, int sites);

    // Sets the handlers of "201" and "202"; recorded frames go to the engine.
    void Register(orvik::CTkReplyTable& table, orvik::IPlaybackPort* playback);

    // The channel whose last picture is kept (-1: none).
    void KeepPicture(int channel) { m_keepChannel.store(channel); }
    // Every paint is printed with its frame's stamp.
    void PrintPaints(bool on) { m_printPaints.store(on); }

    // A decode of a frame of the channel outside the receive side (the
    // play-out's), so that its paint is printed with the frame's stamp.
    uint32_t BeginDecode(int channel, const media::tagFrameStamp& stamp);
    void EndDecode(int channel, const media::tagFrameStamp& stamp, uint32_t before);

    // The recorded pictures a channel painted since the last reset: the
    // first and last picture's stamps, and the clock's ticks at their paints.
    struct PlayedSpan {
        uint32_t pictures = 0;
        media::tagFrameStamp first{}, last{};
        uint32_t firstTick = 0, lastTick = 0;
    };
    PlayedSpan PlayedRecorded(int channel);
    void ResetPlayed();

    // One line per channel that saw a frame.
    void PrintCounts();
    int Painted(int channel) const;
    // The recorded pictures among them (live ones painted before playback do not count).
    int PaintedRecorded(int channel) const;
    // Some channel got frames, and every channel that got any painted a picture.
    bool EveryChannelPainted() const;
    // The kept channel's last picture as a 24-bit .bmp file.
    bool WriteSnapshot(const std::string& path, std::string* error);

    orvik::CVideoManager& Video() { return *m_video; }
    ::CAudioPlayer& Audio() { return *m_audio; }

private:
    struct ChannelCounts {
        std::atomic<uint32_t> sent{0}, received{0}, painted{0}, paintedRecorded{0};
        // The stamps of the frame being decoded and of the last one decoded,
        // told apart by the manager's count of the channel's pictures.
        uint32_t pendingCount = 0;
        media::tagFrameStamp pending{}, done{};
        PlayedSpan played;
    };

    void OnVideo(const orvik::TK_REPLY& r, const orvik::TkReplyHandler& intake);
    void PaintOverlay(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                      uint32_t arrivalTime) override;
    void PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                  uint32_t arrivalTime) override;
    void Paint(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded);

    orvik::CSiteInfo& m_store;
    CProbePrinter& m_printer;
    std::string m_setupName, m_hollinName;
    std::unique_ptr<media::CFramePool> m_pool;
    std::unique_ptr<::CAudioPlayer> m_audio;
    std::unique_ptr<orvik::CVideoManager> m_video;
    std::unique_ptr<orvik::CMediaIntake> m_intake;
    std::array<ChannelCounts, kProbeChannels> m_counts;
    std::mutex m_stampLock;
    std::atomic<int> m_keepChannel{-1};
    std::atomic<bool> m_printPaints{false};
    std::mutex m_pictureLock;
    std::vector<uint8_t> m_picture;  // I420 of the kept channel
    int m_pictureWidth = 0, m_pictureHeight = 0;
};

}  // namespace probe
