#pragma once
// What the recorder has recorded, picture by picture: each camera's
// recorded hours of the record date less the gaps, at `fps` pictures a
// second, every run of recording starting with a key picture. Times are
// UTC seconds. The recorder keeps its own recording clock: when the
// duplicated hour ends its clock is set back an hour, so that hour is
// recorded twice and every later picture lies an hour further on the
// recording clock than its time says. Playback walks pictures by their
// index on the recording clock, so the two copies of the hour play one
// after the other.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/tk-recorder/tk_media_source.h"
#include "tools/tk-recorder/tk_scenario.h"

namespace tk_recorder {

// A recorded minute's byte in the "328" day table: the bit the client
// draws as recorded.
constexpr uint8_t kRecordedMinute = 0x02;

// Request modes of the playback requests: which pictures a step delivers.
enum : int {
    PLAY_EVERY_PICTURE = 0,
    PLAY_KEY_PICTURES = 1,
    PLAY_KEY_PICTURES_THINNED = 2,  // only the key pictures that start a clip run
};

struct TkTimelinePicture {
    int camera = 0;
    uint32_t time = 0;  // UTC seconds
    uint32_t microseconds = 0;
    const std::vector<uint8_t>* payload = nullptr;
    int width = 0, height = 0, codec = 0;
};

class CTkTimeline {
public:
    explicit CTkTimeline(const TkScenario& scenario);

    bool Empty() const { return m_empty; }
    int Fps() const { return m_fps; }

    // The time of a second of the recording clock, and the first second of
    // the recording clock that has a time.
    int64_t WallTime(int64_t recording) const;
    int64_t RecordingTime(int64_t wall) const;
    // Time and microseconds of a picture index.
    void IndexTime(int64_t index, uint32_t* time, uint32_t* microseconds) const;

    // The index a playback of the cameras of the mask from a time starts at:
    // the first key picture at or after it; -1 when there is none.
    int64_t Seek(int64_t wall, uint32_t mask) const;
    // The next (or previous) index after `from` where a camera of the mask
    // has a picture the mode delivers; -1 at the end (or the beginning).
    int64_t Step(int64_t from, uint32_t mask, int mode, bool forward) const;
    // The pictures of the cameras of the mask at an index, as the mode
    // delivers them.
    std::vector<TkTimelinePicture> PicturesAt(int64_t index, uint32_t mask, int mode) const;
    // Whether any camera of the mask recorded anything.
    bool HasRecording(uint32_t mask) const;
    // Seconds between the pictures one step of the mode delivers.
    double StepSeconds(int mode) const;

    // Days 1..31 from the instant of the first (24-hour days) with a recording.
    std::vector<uint8_t> RecordedDays(int64_t monthStart) const;
    // The 24 x 1,500 minute flags of the 24 hours from the instant (1
    // recorded, 0x20 added in the duplicated hour); empty when nothing was
    // recorded then.
    std::vector<uint8_t> DayTable(int64_t dayStart) const;

private:
    struct Span {
        int64_t first, end;  // picture indexes [first, end) on the recording clock
    };
    struct Camera {
        std::vector<std::array<int64_t, 2>> wall;  // recorded times [from, to), in order
        std::vector<Span> spans;
        std::shared_ptr<const VideoClip> clip;
        int codec = 0;
    };

    // The picture of camera c at the index the mode delivers: its clip position, or -1.
    int ClipPosition(const Camera& c, int64_t index, int mode) const;
    int64_t StepCamera(const Camera& c, int64_t from, int mode, bool forward) const;
    bool Records(const Camera& c, int64_t from, int64_t to) const;

    std::vector<Camera> m_cameras;
    int m_fps = 10;
    int64_t m_duplicateStart = -1;  // time the duplicated hour starts, -1 none
    bool m_empty = true;
};

}  // namespace tk_recorder
