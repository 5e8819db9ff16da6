/*
 * Lays out one day of recording for each camera and answers playback and calendar questions about
 * it. The constructor turns hours and gaps into runs of wall time and, from these, spans of
 * picture indexes on a recording clock that runs on where the wall clock repeats an hour. An index
 * is a recording second times the frame rate. Seek and Step find an index, PicturesAt gives the
 * pictures there, and IndexTime turns it back into wall time. RecordedDays and DayTable work from
 * the wall runs instead.
 */
#include "tools/tk-recorder/tk_timeline.h"

#include <algorithm>
#include <ctime>

namespace tk_recorder {

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
// 24 channels of 1500 bytes each; a day fills 1440 of them, and the last 60 stay zero.
constexpr size_t kDayTableSize = 36000;
constexpr size_t kChannelMinutes = 1500;
constexpr int kTableChannels = 24;
constexpr uint8_t kDuplicatedMinute = 0x20;

// Rounds down for negative values too, which keeps the microseconds in IndexTime from going
// negative: -1 / 25 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Hours of the mask as [from, to) runs of the day, less the gaps.
std::vector<std::array<int64_t, 2>> RecordedTimes(int64_t day, uint32_t hours,
                                                  const std::vector<std::array<int64_t, 2>>& gaps) {
    std::vector<std::array<int64_t, 2>> runs;
    for (int h = 0; h < 24; ++h) {
        if (!(hours >> h & 1)) continue;
        const int64_t from = day + h * kHour;
        // Hours that touch become one run, so playback goes on across the hour without the clip
        // starting anew.
        if (!runs.empty() && runs.back()[1] == from) runs.back()[1] = from + kHour;
        else runs.push_back({from, from + kHour});
    }
    for (const auto& gap : gaps) {
        const int64_t g0 = day + gap[0], g1 = day + gap[1];
        std::vector<std::array<int64_t, 2>> kept;
        for (const auto& r : runs) {
            // A gap outside the run leaves it whole; one inside splits it: 8:00-10:00 less
            // 8:30-9:00 gives 8:00-8:30 and 9:00-10:00.
            if (g1 <= r[0] || g0 >= r[1]) {
                kept.push_back(r);
                continue;
            }
            if (r[0] < g0) kept.push_back({r[0], g0});
            if (g1 < r[1]) kept.push_back({g1, r[1]});
        }
        runs.swap(kept);
    }
    return runs;
}

}  // namespace

CTkTimeline::CTkTimeline(const TkScenario& s) : m_fps(s.fps) {
    if (s.duplicateHour >= 0) m_duplicateStart = s.recordDate + s.duplicateHour * kHour;
    m_cameras.resize(size_t(s.cameras));
    for (int i = 0; i < s.cameras; ++i) {
        const TkCamera& cam = s.camera[size_t(i)];
        Camera& c = m_cameras[size_t(i)];
        c.codec = cam.codec;
        c.wall = RecordedTimes(s.recordDate, cam.recordedHours, s.gaps);
        if (c.wall.empty()) continue;
        c.clip = VideoClipFor(cam.codec, cam.width, cam.height, s.gop);
        if (!c.clip) {
            // Without a clip nothing can be played, so the calendar must not show this camera as
            // recorded either.
            c.wall.clear();
            continue;
        }
        // Each run of recording on the recording clock; the duplicated hour
        // and everything after it come again an hour later.
        std::vector<std::array<int64_t, 2>> clock;
        for (const auto& w : c.wall) {
            if (m_duplicateStart < 0) {
                clock.push_back(w);
                continue;
            }
            // With 2:00 repeated, a run from 1:00 to 5:00 becomes 1:00-3:00 and 3:00-6:00; the
            // second piece starts with the 2:00 hour again.
            const int64_t setBack = m_duplicateStart + kHour;
            if (w[0] < setBack) clock.push_back({w[0], std::min(w[1], setBack)});
            if (w[1] > m_duplicateStart) clock.push_back({std::max(w[0], m_duplicateStart) + kHour, w[1] + kHour});
        }
        // Two runs inside the repeated hour yield pieces out of order, and StepCamera relies on
        // the order to find the nearest span first.
        std::sort(clock.begin(), clock.end());
        for (const auto& r : clock) c.spans.push_back({r[0] * m_fps, r[1] * m_fps});
        m_empty = false;
    }
}

int64_t CTkTimeline::WallTime(int64_t recording) const {
    return m_duplicateStart >= 0 && recording >= m_duplicateStart + kHour ? recording - kHour : recording;
}

// A wall time inside the repeated hour means its first pass: with 2:00 repeated, 2:30 stays 2:30,
// while 3:30 becomes 4:30.
int64_t CTkTimeline::RecordingTime(int64_t wall) const {
    return m_duplicateStart >= 0 && wall >= m_duplicateStart + kHour ? wall + kHour : wall;
}

void CTkTimeline::IndexTime(int64_t index, uint32_t* time, uint32_t* microseconds) const {
    const int64_t second = FloorDiv(index, m_fps);
    *time = static_cast<uint32_t>(WallTime(second));
    *microseconds = static_cast<uint32_t>((index - second * m_fps) * 1000000 / m_fps);
}

int CTkTimeline::ClipPosition(const Camera& c, int64_t index, int mode) const {
    for (const Span& s : c.spans) {
        if (index < s.first || index >= s.end) continue;
        const size_t size = c.clip->payloads.size();
        // Each span starts the clip afresh, so its first index is clip position 0.
        const int pos = static_cast<int>((index - s.first) % int64_t(size));
        if (mode == PLAY_KEY_PICTURES) return c.clip->key[size_t(pos)] ? pos : -1;
        if (mode == PLAY_KEY_PICTURES_THINNED) return pos == 0 ? 0 : -1;
        return pos;
    }
    return -1;
}

// Finds the nearest picture strictly after or before the given index, or -1.
int64_t CTkTimeline::StepCamera(const Camera& c, int64_t from, int mode, bool forward) const {
    if (c.spans.empty()) return -1;
    const int64_t size = int64_t(c.clip->payloads.size());
    auto key = [&](const Span& s, int64_t k) { return c.clip->key[size_t((k - s.first) % size)]; };
    if (forward) {
        for (const Span& s : c.spans) {
            if (s.end <= from + 1) continue;
            const int64_t start = std::max(s.first, from + 1);
            if (mode == PLAY_KEY_PICTURES) {
                // The clip repeats, so one clip length covers every position; if no key picture
                // turns up, the next span is tried.
                for (int64_t k = start; k < s.end && k < start + size; ++k)
                    if (key(s, k)) return k;
            } else if (mode == PLAY_KEY_PICTURES_THINNED) {
                // Rounds up to the next clip start: first 100, size 50 and start 120 give 150.
                const int64_t k = s.first + (start - s.first + size - 1) / size * size;
                if (k < s.end) return k;
            } else {
                return start;
            }
        }
        return -1;
    }
    for (auto it = c.spans.rbegin(); it != c.spans.rend(); ++it) {
        const Span& s = *it;
        if (s.first >= from) continue;
        const int64_t last = std::min(s.end, from) - 1;
        if (mode == PLAY_KEY_PICTURES) {
            for (int64_t k = last; k >= s.first && k > last - size; --k)
                if (key(s, k)) return k;
        } else if (mode == PLAY_KEY_PICTURES_THINNED) {
            // Rounds down, which never leaves the span because last is at least s.first; with last
            // 120 the same numbers give 100.
            return s.first + (last - s.first) / size * size;
        } else {
            return last;
        }
    }
    return -1;
}

int64_t CTkTimeline::Seek(int64_t wall, uint32_t mask) const {
    // Step looks strictly after its start, so one is taken off to let a picture at the very time
    // count. A time in a gap leads on to the next recording.
    return Step(RecordingTime(wall) * m_fps - 1, mask, PLAY_KEY_PICTURES, true);
}

int64_t CTkTimeline::Step(int64_t from, uint32_t mask, int mode, bool forward) const {
    int64_t best = -1;
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        if (!(mask >> i & 1)) continue;
        const int64_t k = StepCamera(m_cameras[i], from, mode, forward);
        if (k >= 0 && (best < 0 || (forward ? k < best : k > best))) best = k;
    }
    return best;
}

std::vector<TkTimelinePicture> CTkTimeline::PicturesAt(int64_t index, uint32_t mask, int mode) const {
    std::vector<TkTimelinePicture> out;
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        if (!(mask >> i & 1)) continue;
        const Camera& c = m_cameras[i];
        const int pos = c.spans.empty() ? -1 : ClipPosition(c, index, mode);
        if (pos < 0) continue;
        TkTimelinePicture p;
        p.camera = static_cast<int>(i);
        IndexTime(index, &p.time, &p.microseconds);
        p.payload = &c.clip->payloads[size_t(pos)];
        p.width = c.clip->width;
        p.height = c.clip->height;
        p.codec = c.codec;
        out.push_back(p);
    }
    return out;
}

bool CTkTimeline::HasRecording(uint32_t mask) const {
    for (size_t i = 0; i < m_cameras.size(); ++i)
        if (mask >> i & 1 && !m_cameras[i].spans.empty()) return true;
    return false;
}

// Takes the largest distance among the cameras: key pictures 25 apart at 25 pictures a second give
// 1.0.
double CTkTimeline::StepSeconds(int mode) const {
    size_t clip = 1, gop = 1;
    for (const Camera& c : m_cameras) {
        if (!c.clip) continue;
        clip = std::max(clip, c.clip->payloads.size());
        for (size_t k = 1; k < c.clip->key.size(); ++k)
            if (c.clip->key[k]) {
                gop = std::max(gop, k);
                break;
            }
    }
    const size_t pictures = mode == PLAY_KEY_PICTURES ? gop : mode == PLAY_KEY_PICTURES_THINNED ? clip : 1;
    return double(pictures) / m_fps;
}

bool CTkTimeline::Records(const Camera& c, int64_t from, int64_t to) const {
    // Both ranges leave out their end, so runs that merely touch do not count.
    for (const auto& w : c.wall)
        if (w[0] < to && from < w[1]) return true;
    return false;
}

std::vector<uint8_t> CTkTimeline::RecordedDays(int64_t monthStart) const {
    // The month is the one of the first day's noon, whatever the zone the
    // client counts its midnight in.
    const std::time_t noon = static_cast<std::time_t>(monthStart + kDay / 2);
    std::tm tm{};
    gmtime_r(&noon, &tm);
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int year = tm.tm_year + 1900;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = kDays[tm.tm_mon] + (tm.tm_mon == 1 && leap ? 1 : 0);
    std::vector<uint8_t> out(31, 0);
    // The list has 31 entries whatever the month; days past its end stay 0.
    for (int d = 0; d < days; ++d)
        for (const Camera& c : m_cameras)
            if (Records(c, monthStart + d * kDay, monthStart + (d + 1) * kDay)) out[size_t(d)] = 1;
    return out;
}

std::vector<uint8_t> CTkTimeline::DayTable(int64_t dayStart) const {
    std::vector<uint8_t> table(kDayTableSize, 0);
    bool any = false;
    for (size_t i = 0; i < m_cameras.size() && i < size_t(kTableChannels); ++i) {
        const Camera& c = m_cameras[i];
        if (c.wall.empty()) continue;
        for (int m = 0; m < 24 * 60; ++m) {
            const int64_t from = dayStart + int64_t(m) * 60;
            // One recorded second is enough to mark the minute. Minute 61 of the second camera
            // lands at 1500 + 61 = 1561.
            if (!Records(c, from, from + 60)) continue;
            const bool twice = m_duplicateStart >= 0 && from >= m_duplicateStart && from < m_duplicateStart + kHour;
            table[i * kChannelMinutes + size_t(m)] = kRecordedMinute | (twice ? kDuplicatedMinute : 0);
            any = true;
        }
    }
    // An empty table, not one of zeros, tells the caller that the day has no recording.
    if (!any) table.clear();
    return table;
}

}  // namespace tk_recorder
