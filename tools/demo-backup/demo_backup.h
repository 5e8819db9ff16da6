#pragma once
// The demo's backup copy: a recorder store (third-generation TPS layout)
// holding real H.264 video of four cameras over recorded spans of one day,
// with the events, ATM/POS texts and motion records that the backup's
// event, ATM/POS and smart searches find. Written by scripts/prepare-work
// into the demo's working folder and by the program tests into theirs.
#include <cstdint>
#include <string>
#include <vector>

namespace demo_backup {

// The set's name and folder as the demo's backup.ini lists them (the folder
// relative to the working folder).
constexpr char kSetName[] = "Demo backup";
constexpr char kFolder[] = "DemoBackup";
constexpr int kCameras = 4;
constexpr int kFps = 5;

// A recorded span: [start, end) in seconds after the day's UTC midnight,
// the cameras (bit c = camera c) and whether the recorder kept it in its
// event partition (an alarm recording) rather than the continuous one.
struct Span {
    uint32_t start;
    uint32_t end;
    uint32_t cameras;
    bool alarm;
};
// A logged event: seconds after midnight, camera, kind (1 alarm input, 2 motion).
struct Event {
    uint32_t at;
    uint32_t camera;
    uint32_t kind;
};
// A transaction line of the cash desk that camera 0 watches.
struct Text {
    uint32_t at;
    std::string text;
};

// What the store holds, in time order.
const std::vector<Span>& Spans();
const std::vector<Event>& Events();
const std::vector<Text>& Texts();
// The moments camera 0 sees motion (seconds after midnight); each is five
// seconds of motion over the middle of the picture.
const std::vector<uint32_t>& MotionMoments();

// The UTC midnight of today's UTC date.
int64_t TodayUtc();

// Writes the store into `folder` (made when missing) with its recordings
// on the UTC day that starts at `dayUtc`; false with `error` set when the
// encoder or a file fails.
bool WriteDemoBackup(const std::string& folder, int64_t dayUtc, std::string* error);

}  // namespace demo_backup
