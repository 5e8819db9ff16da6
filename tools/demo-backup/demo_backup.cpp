/*
 * Builds a one-day demo recording from fixed tables and writes it as a store with its time tables.
 * Each span becomes one box holding the pictures of its cameras and those events, texts and motion
 * moments that fall inside it. The box then joins the continuous or the event partition, and its
 * minutes are marked for each camera. Table times are seconds from midnight; the day is added only
 * as records are built.
 */
#include "tools/demo-backup/demo_backup.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "testing/store/store_writer.h"
#include "tools/tk-recorder/tk_media_source.h"

namespace demo_backup {

namespace {

constexpr uint32_t kHour = 3600;
constexpr uint32_t kMinute = 60;
constexpr int kCodecH264 = 6;
constexpr int kWidth = 352;
constexpr int kHeight = 240;
constexpr int kGop = 10;
// The recording byte of a minute: the continuous-recording bit the pane
// draws; alarm recordings add the alarm bit.
constexpr uint8_t kContinuousMinute = 0x02;
constexpr uint8_t kAlarmMinute = 0x02 | 0x04;

// At(16, 0, 30) is 57630.
uint32_t At(uint32_t hour, uint32_t minute, uint32_t second = 0) { return hour * kHour + minute * kMinute + second; }

// The pictures of one span, camera after camera at each instant.
void AddSpanFrames(const Span& span, uint32_t day, const tk_recorder::VideoClip& clip,
                   std::vector<store_writer::Frame>* out) {
    const uint32_t step = 1000000 / kFps;
    const uint32_t count = (span.end - span.start) * kFps;
    for (uint32_t i = 0; i < count; ++i) {
        // Widened before multiplying: 32 bits of microseconds would overflow in spans longer than
        // about 71 minutes.
        const uint64_t usec = uint64_t(i) * step;
        for (int camera = 0; camera < kCameras; ++camera) {
            // Bit n stands for camera n, so 0x5 records cameras 0 and 2.
            if (!(span.cameras >> camera & 1)) continue;
            // Each camera starts the clip at its own place, on a key picture.
            const size_t pos = (i + size_t(camera) * kGop) % clip.payloads.size();
            store_writer::Frame f;
            // An offset of 2300000 microseconds adds 2 to the seconds here and leaves 300000 for
            // the next field.
            f.sec = day + span.start + static_cast<uint32_t>(usec / 1000000);
            f.usec = static_cast<uint32_t>(usec % 1000000);
            f.channel = camera;
            f.frameKind = clip.key[pos] ? 0 : 1;
            f.frameType = 1;
            f.codec = "H264";
            f.width = kWidth;
            f.height = kHeight;
            f.lead = clip.payloads[pos];
            // The lead already holds the whole picture, so its size is the full payload length.
            f.payload = static_cast<uint32_t>(f.lead.size());
            out->push_back(std::move(f));
        }
    }
}

// The end is exclusive: a moment at 8:10 is outside a span from 8:00 to 8:10. The camera must also
// be one the span records.
bool Inside(const Span& span, uint32_t at, int camera) {
    return at >= span.start && at < span.end && (span.cameras >> camera & 1);
}

}  // namespace

// The order here sets the file numbers and the place of each box in its partition's ring.
const std::vector<Span>& Spans() {
    static const std::vector<Span> spans = {
        {At(8, 0), At(8, 10), 0x3, false},   {At(10, 0), At(10, 10), 0x5, false}, {At(12, 0), At(12, 10), 0xA, false},
        {At(14, 0), At(14, 10), 0x9, false}, {At(16, 0), At(16, 5), 0x4, true},
    };
    return spans;
}

// An event outside every span, or on a camera its span does not record, is dropped without an
// error, so spans and events must be changed together.
const std::vector<Event>& Events() {
    static const std::vector<Event> events = {
        {At(8, 2), 0, 2},  {At(8, 6), 1, 2},  {At(10, 3), 2, 1},
        {At(12, 4), 3, 2}, {At(14, 1), 0, 1}, {At(16, 0, 30), 2, 1},
    };
    return events;
}

// WriteDemoBackup files these under channel 0, so a text is kept only if its span records camera
// 0.
const std::vector<Text>& Texts() {
    static const std::vector<Text> texts = {
        {At(8, 1), "SALE 1 COFFEE 2.50"},
        {At(8, 5), "SALE 2 TEA 2.10"},
        {At(10, 2), "REFUND 1 COFFEE 2.50"},
        {At(14, 3), "SALE 3 WATER 1.10"},
    };
    return texts;
}

// Bound to camera 0 as well: a moment in the 12:00 span, with mask 0xA, would be left out.
const std::vector<uint32_t>& MotionMoments() {
    static const std::vector<uint32_t> moments = {At(8, 3, 10), At(10, 5, 20), At(14, 4, 40)};
    return moments;
}

// Removing the remainder gives today's midnight, and one more day yesterday's: 200000 becomes
// 172800, then 86400.
int64_t YesterdayUtc() {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    return now - now % 86400 - 86400;
}

// The day must be a midnight in seconds, as YesterdayUtc returns, for the table times to be times
// of day. A null error pointer is allowed.
bool WriteDemoBackup(const std::string& folder, int64_t dayUtc, std::string* error) {
    const std::shared_ptr<const tk_recorder::VideoClip> clip =
        tk_recorder::VideoClipFor(kCodecH264, kWidth, kHeight, kGop);
    if (!clip) {
        if (error) *error = "the H.264 encoder is not available";
        return false;
    }
    const auto day = static_cast<uint32_t>(dayUtc);
    store_writer::Scene scene;
    scene.model = "TPS4535";
    scene.hasEvent = true;
    store_writer::TimeTables tables;
    uint32_t fileNumber = 0;
    for (const Span& span : Spans()) {
        store_writer::Box box;
        // Numbering starts at 1 and runs on across both partitions, so the alarm span, fifth in
        // the table, gets 5 although it is first in its ring.
        box.fileNumber = ++fileNumber;
        // The recorder has a text input: every box has its text file.
        box.writeTexts = true;
        AddSpanFrames(span, day, *clip, &box.frames);
        for (const Event& e : Events())
            if (Inside(span, e.at, static_cast<int>(e.camera))) box.events.push_back({day + e.at, 0, e.camera, e.kind});
        for (const Text& t : Texts())
            if (Inside(span, t.at, 0)) box.texts.push_back({day + t.at, 0, 0, 0, t.text});
        for (uint32_t at : MotionMoments())
            if (Inside(span, at, 0)) {
                store_writer::Motion m;
                m.sec = day + at;
                m.channel = 0;
                // The middle rows of the grid.
                for (int cell = 33; cell < 66; ++cell) m.levels[cell] = 9, m.flags[cell] = 1;
                box.motions.push_back(m);
            }
        store_writer::Partition& part = span.alarm ? scene.event : scene.continuous;
        // The box is moved from here on, so the marking below uses only the span.
        part.ring.push_back(std::move(box));
        for (int camera = 0; camera < kCameras; ++camera)
            if (span.cameras >> camera & 1)
                for (uint32_t kind : {0u, 1u})
                    tables.Mark(kind, day + span.start, day + span.end, camera,
                                span.alarm ? kAlarmMinute : kContinuousMinute);
    }
    for (store_writer::Partition* part : {&scene.continuous, &scene.event}) {
        // Both are positions in the ring: four continuous boxes give 0 and 3. The empty case is
        // separate because size() - 1 would wrap around.
        part->oldest = 0;
        part->newest = part->ring.empty() ? 0 : static_cast<uint32_t>(part->ring.size() - 1);
    }
    std::error_code ec;
    // This form reports file-system errors through ec instead of throwing; ec is not read, so the
    // writes below decide the result.
    std::filesystem::create_directories(folder, ec);
    std::string why;
    // The time tables are written only once the store has succeeded.
    if (!store_writer::WriteStore({folder}, scene, &why) || !tables.Write(folder, false)) {
        if (error) *error = "cannot write the store in " + folder + (why.empty() ? "" : ": " + why);
        return false;
    }
    return true;
}

}  // namespace demo_backup
