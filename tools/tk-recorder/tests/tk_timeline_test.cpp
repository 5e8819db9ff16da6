// The recorded timeline and the playback answers it gives, read back by
// hand: pictures in the asked direction and mode, jumps over gaps and back
// into the duplicated hour, the ends, recorded sound, and the day tables
// and month records the search answers take from it.
#include <gtest/gtest.h>

#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_playback.h"
#include "tools/tk-recorder/tk_records.h"
#include "tools/tk-recorder/tk_search_replies.h"
#include "tools/tk-recorder/tk_timeline.h"

using namespace tk_recorder;

namespace {

constexpr int64_t kDay = 1773100800;  // 2026-03-10 00:00 UTC
// The hour is not limited to 0-23, so other days can be reached: At(5 * 24 + 1) is 01:00 on the
// 15th, and a negative hour lies before the 10th.
int64_t At(int h, int m = 0, int s = 0) { return kDay + h * 3600 + m * 60 + s; }

// Camera 0 records 09:00-12:00 less 09:30:00-09:32:00, camera 1 10:00-11:00,
// camera 2 nothing; hour 10 is recorded twice. 10 pictures a second, a key
// picture every 5, clips of 10.
TkScenario Recorded() {
    TkScenario s;
    s.cameras = 3;
    s.fps = 10;
    s.gop = 5;
    for (int c = 0; c < 3; ++c) {
        s.camera[size_t(c)].width = 176;
        s.camera[size_t(c)].height = 144;
    }
    // The settings go through ApplySetting as text, so the fixture also exercises the parser.
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    std::string error;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"record-date", "2026-03-10"},
                                                          {"camera.0.recorded-hours", "9-11"},
                                                          {"camera.1.recorded-hours", "10"},
                                                          {"gaps", "09:30-09:32"},
                                                          {"duplicate-hour", "10"}})
        EXPECT_TRUE(ApplySetting(s, key, value, &error)) << key << ": " << error;
    return s;
}

// A moment on the recording clock. The tests use {-1, 0} for "no picture".
struct Time {
    int64_t seconds;
    uint32_t microseconds;
    bool operator==(const Time& o) const { return seconds == o.seconds && microseconds == o.microseconds; }
};
// Lets a failed comparison print a readable clock time counted from kDay.
std::ostream& operator<<(std::ostream& o, const Time& t) {
    return o << (t.seconds - kDay) / 3600 << ":" << (t.seconds - kDay) / 60 % 60 << ":" << (t.seconds - kDay) % 60
             << "." << t.microseconds;
}

// Turns a place in the timeline into its clock time. The reverse is not unique: hour 10 is
// recorded twice, so two indexes can share one time, and tests that care about the copy compare
// indexes instead.
Time TimeOf(const CTkTimeline& t, int64_t index) {
    uint32_t s = 0, us = 0;
    t.IndexTime(index, &s, &us);
    return {s, us};
}

std::vector<uint8_t> TkTime(int64_t t) {
    const std::vector<uint8_t> st = PlaybackTimeBody(t);  // year, month, weekday, day, hour, minute, second, 0
    std::vector<uint8_t> out(16, 0);
    // Picks the words to keep, leaving out the weekday at word 2. For 09:00 on the 10th the result
    // is 2026, 3, 10, 9, 0, 0, and the last 4 of the 16 bytes stay zero.
    const int order[6] = {0, 1, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) win::StoreLE16(out.data() + 2 * i, win::LoadLE16(st.data() + 2 * order[i]));
    return out;
}

// A play request body: the 16-byte time, then each word as 4 little-endian bytes, so two words
// make 24 bytes and three make 28. The first word is the camera mask, with bit 0 for camera 0; in
// "343" and "344" the second is the mode, and in "343" the third asks for sound.
std::vector<uint8_t> Request(int64_t t, std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b = TkTime(t);
    for (uint32_t w : words) {
        uint8_t x[4];
        win::StoreLE32(x, w);
        b.insert(b.end(), x, x + 4);
    }
    return b;
}

// One playback session. The cursor lives across calls, so each "343" or "344" goes on from where
// the last answer stopped, and the order of Ask calls within a test matters.
struct Player {
    Player() : s(Recorded()), timeline(s) {}
    std::vector<TkReply> Ask(const std::string& code, const std::vector<uint8_t>& body) {
        TkMessage m;
        m.code = code;
        m.body = body;
        std::vector<TkReply> replies;
        std::string error;
        // Every request made through Ask must be accepted; the test for refused requests calls
        // AnswerPlayRequest itself.
        EXPECT_TRUE(AnswerPlayRequest(s, timeline, m, &cursor, &replies, &error)) << error;
        return replies;
    }
    // Must stay declared before timeline, since members are built in this order and the timeline
    // is made from this scenario.
    TkScenario s;
    CTkTimeline timeline;
    TkPlayCursor cursor;
};

// Joins the reply codes in order, as in "201 201 340", so one comparison checks the number, kind
// and order of the replies.
std::string Codes(const std::vector<TkReply>& replies) {
    std::string out;
    for (const TkReply& r : replies) out += (out.empty() ? "" : " ") + r.code;
    return out;
}

// Camera, kind and the clock stamp of a "201" or "202" body (stamp words in the recorder's order).
struct Frame {
    int camera, codec, kind;
    Time stamp;
};
Frame ReadFrame(const TkScenario& s, const TkReply& r) {
    const uint8_t* b = r.body.data();
    // The words from offset 12 on change byte order: for a "201" it depends on the codec in b[6],
    // for a "202" on the scenario alone. The length word at offset 8 is little-endian in both.
    const bool big = r.code == "201" ? VideoWordsBigEndian(s, b[6]) : !s.LittleEndian();
    // The two sizes must agree with the body: one counts all after the first 12 bytes, the other
    // all after the 36-byte header. A 136-byte body would carry 124 and 100.
    EXPECT_EQ(win::LoadLE32(b + 8), r.body.size() - 12) << "length word";
    EXPECT_EQ(win::Load32(b + 20, big), r.body.size() - 36) << "payload size";
    // The microseconds come first in the body, at offset 12, and the seconds follow at 16.
    return {b[5], b[6], b[7], {win::Load32(b + 16, big), win::Load32(b + 12, big)}};
}

// Reads the clock time out of a "340" body. Only the day of the month is used, relative to the
// 10th; year and month are not looked at, so it holds for positions in March 2026.
int64_t PositionOf(const TkReply& r) {
    const uint8_t* b = r.body.data();
    const int64_t day = (win::LoadLE16(b + 6) - 10) * 86400;
    return kDay + day + win::LoadLE16(b + 8) * 3600 + win::LoadLE16(b + 10) * 60 + win::LoadLE16(b + 12);
}

TEST(TkTimeline, SeeksAndStepsOnTheRecordingClock) {
    const TkScenario s = Recorded();
    const CTkTimeline t(s);
    ASSERT_FALSE(t.Empty());
    // Seek answers with an index, negative when there is nothing at or after the time; this turns
    // it into a clock time, or {-1, 0}.
    auto seek = [&](int64_t when, uint32_t mask) {
        const int64_t i = t.Seek(when, mask);
        return i < 0 ? Time{-1, 0} : TimeOf(t, i);
    };
    EXPECT_EQ(seek(At(9), 1), (Time{At(9), 0}));
    EXPECT_EQ(seek(At(8), 1), (Time{At(9), 0})) << "before the recording: its first picture";
    EXPECT_EQ(seek(At(9, 31), 1), (Time{At(9, 32), 0})) << "in the gap: where recording goes on";
    EXPECT_EQ(seek(At(8), 2), (Time{At(10), 0})) << "camera 1 alone";
    // Recording ends before 12:00, so that moment is already past the last picture.
    EXPECT_EQ(seek(At(12), 3), (Time{-1, 0}));
    EXPECT_EQ(seek(At(9), 4), (Time{-1, 0})) << "camera 2 recorded nothing";
    EXPECT_FALSE(t.HasRecording(4));

    struct Row {
        Time from;
        int mode;
        bool forward;
        uint32_t mask;
        Time to;  // -1: none
    };
    // The rows cover the three modes from one start (next picture, next key picture, one key
    // picture a second), then the gap crossed both ways, then both ends. Going back from 09:32 by
    // key pictures lands on 09:29:59.5, the last key picture before the gap.
    const Row rows[] = {
        {{At(9), 0}, PLAY_EVERY_PICTURE, true, 1, {At(9), 100000}},
        {{At(9), 0}, PLAY_KEY_PICTURES, true, 1, {At(9), 500000}},
        {{At(9), 0}, PLAY_KEY_PICTURES_THINNED, true, 1, {At(9, 0, 1), 0}},
        {{At(9, 29, 59), 900000}, PLAY_EVERY_PICTURE, true, 1, {At(9, 32), 0}},
        {{At(9, 32), 0}, PLAY_EVERY_PICTURE, false, 1, {At(9, 29, 59), 900000}},
        {{At(9, 32), 0}, PLAY_KEY_PICTURES, false, 1, {At(9, 29, 59), 500000}},
        {{At(9), 0}, PLAY_EVERY_PICTURE, false, 1, {-1, 0}},
        {{At(11, 59, 59), 900000}, PLAY_EVERY_PICTURE, true, 3, {-1, 0}},
    };
    for (const Row& r : rows) {
        // Seek finds the first picture of the second, and at 10 pictures a second each 100000
        // microseconds is one index more: 900000 gives 9.
        const int64_t from = t.Seek(r.from.seconds, 1) + r.from.microseconds / 100000;
        // Checks the starting place itself, so that a wrong seek is not mistaken for a wrong step.
        ASSERT_EQ(TimeOf(t, from), r.from);
        const int64_t to = t.Step(from, r.mask, r.mode, r.forward);
        const Time reached = to < 0 ? Time{-1, 0} : TimeOf(t, to);
        EXPECT_EQ(reached, r.to) << "from " << r.from << " mode " << r.mode << (r.forward ? " forward" : " backward");
    }

    // Hour 10 plays twice, then 11 follows; backward the same the other way.
    const int64_t first = t.Seek(At(10, 59, 59), 1) + 9;
    // Seeking finds the first copy of the hour, so this is the last picture of that copy.
    ASSERT_EQ(TimeOf(t, first), (Time{At(10, 59, 59), 900000}));
    // The index moves forward while the clock goes back almost an hour, from 10:59:59.9 to 10:00.
    const int64_t second = t.Step(first, 3, PLAY_EVERY_PICTURE, true);
    EXPECT_EQ(TimeOf(t, second), (Time{At(10), 0}));
    EXPECT_EQ(t.PicturesAt(second, 3, PLAY_EVERY_PICTURE).size(), 2u) << "both cameras recorded hour 10 twice";
    // The picture just before 11:00 is the end of the second copy. It has the same clock time as
    // first but a larger index.
    const int64_t end = t.Seek(At(11), 1) - 1;
    EXPECT_EQ(TimeOf(t, end), (Time{At(10, 59, 59), 900000}));
    EXPECT_GT(end, second);
    EXPECT_EQ(TimeOf(t, t.Step(end, 1, PLAY_EVERY_PICTURE, true)), (Time{At(11), 0}));
    // Compares indexes, not times, because only the index tells which copy was reached.
    EXPECT_EQ(t.Step(second, 1, PLAY_EVERY_PICTURE, false), first);
}

TEST(TkPlayback, PicturesInTheAskedDirectionWithJumpsAndEnds) {
    Player p;
    // The start: the key picture at the time, recorded, with clock stamps.
    auto r = p.Ask("331", Request(At(9), {0xFFFFFF, 1}));
    // The mask names many cameras, but at 09:00 only camera 0 has a picture, so there is a single
    // "201".
    ASSERT_EQ(Codes(r), "201");
    Frame f = ReadFrame(p.s, r[0]);
    EXPECT_EQ(f.camera, 0);
    EXPECT_EQ(f.codec, 6);
    EXPECT_EQ(f.kind, 1);
    EXPECT_EQ(f.stamp, (Time{At(9), 0}));
    EXPECT_EQ(win::LoadLE32(r[0].body.data()), uint32_t(At(9)));

    struct Step {
        const char* code;
        int64_t time;  // of the request
        uint32_t mode;
        const char* codes;
        Time stamp;        // of the first picture
        int64_t position;  // of a "340", else 0
    };
    // The rows depend on each other through the cursor: from 09:00 to .1, then to the key picture
    // at .5, back to the one at .0, and then there is nothing before it. The request time stays
    // 09:00 throughout, so the steps follow the cursor and not that time.
    const Step steps[] = {
        {"343", At(9), 0, "201", {At(9), 100000}, 0},
        {"343", At(9), 1, "201", {At(9), 500000}, 0},
        {"344", At(9), 1, "201", {At(9), 0}, 0},
        {"344", At(9), 0, "933", {0, 0}, 0},  // the beginning: 10
    };
    for (const Step& st : steps) {
        // "343" carries a third word, for sound; 0xFFFFFFFF asks for none. "344" has no such word.
        r = p.Ask(st.code, st.code == std::string("343") ? Request(st.time, {1, st.mode, 0xFFFFFFFF})
                                                         : Request(st.time, {1, st.mode}));
        EXPECT_EQ(Codes(r), st.codes) << st.code << " mode " << st.mode;
        // The code check above is not fatal, so an empty answer must be skipped before r[0] is
        // read.
        if (r.empty()) continue;
        if (r[0].code == "201") EXPECT_EQ(ReadFrame(p.s, r[0]).stamp, st.stamp);
        else EXPECT_EQ(win::LoadLE32(r[0].body.data()), 10u);
    }

    // Into the gap: the pictures where recording goes on, then "340" there.
    r = p.Ask("331", Request(At(9, 30, 10), {1, 0}));
    ASSERT_EQ(Codes(r), "201 340");
    EXPECT_EQ(ReadFrame(p.s, r[0]).stamp, (Time{At(9, 32), 0}));
    EXPECT_EQ(PositionOf(r[1]), At(9, 32));
    // Backward over the gap.
    r = p.Ask("344", Request(At(9, 32), {1, 0}));
    ASSERT_EQ(Codes(r), "201 340");
    // This steps back from the picture at 09:32 that the request before it left under the cursor.
    // The "340" follows because the clock jumped over the gap.
    EXPECT_EQ(ReadFrame(p.s, r[0]).stamp, (Time{At(9, 29, 59), 900000}));

    // The end of the first copy of hour 10 goes on with its second copy: a jump back.
    r = p.Ask("331", Request(At(10, 59, 59), {3, 0}));
    ASSERT_EQ(Codes(r), "201 201");
    // The "331" showed 10:59:59.0, so nine steps reach .9 without a jump; the tenth, below, enters
    // the second copy.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(Codes(p.Ask("343", Request(At(10), {3, 0, 0xFFFFFFFF}))), "201 201");
    r = p.Ask("343", Request(At(10), {3, 0, 0xFFFFFFFF}));
    // One picture for each camera in the mask comes first, and the new position follows them once,
    // not once for each camera.
    ASSERT_EQ(Codes(r), "201 201 340");
    EXPECT_EQ(ReadFrame(p.s, r[0]).stamp, (Time{At(10), 0}));
    EXPECT_EQ(ReadFrame(p.s, r[1]).camera, 1);
    EXPECT_EQ(PositionOf(r[2]), At(10));

    // The end of everything.
    r = p.Ask("331", Request(At(11, 59, 59), {3, 0}));
    // Nine steps again, from 11:59:59.0 to .9, the last picture there is. The next one gets a
    // "933" whose first word is 9, where the beginning gave 10.
    for (int i = 0; i < 9; ++i) p.Ask("343", Request(At(11), {3, 0, 0xFFFFFFFF}));
    r = p.Ask("343", Request(At(11), {3, 0, 0xFFFFFFFF}));
    ASSERT_EQ(Codes(r), "933");
    EXPECT_EQ(win::LoadLE32(r[0].body.data()), 9u);
    r = p.Ask("331", Request(At(13), {1, 0}));
    ASSERT_EQ(Codes(r), "933");
    EXPECT_EQ(win::LoadLE32(r[0].body.data()), 9u) << "after the recording";
    // Mask 4 is camera 2 alone. Its reason is 1, which sets "never recorded" apart from "past the
    // end", 9.
    r = p.Ask("331", Request(At(9), {4, 0}));
    ASSERT_EQ(Codes(r), "933");
    EXPECT_EQ(win::LoadLE32(r[0].body.data()), 1u) << "a camera without recordings";
}

TEST(TkPlayback, ForwardStepsCarryTheRecordedSoundWhenAsked) {
    Player p;
    p.s.camera[0].audioCodec = 13;
    // Puts the cursor at 09:00.0; the requests below move it to .1, .2 and .5 in turn, and the
    // expected stamps follow from that.
    p.Ask("331", Request(At(9), {1, 0}));
    auto r = p.Ask("343", Request(At(9), {1, 0, 0xFFFFFFFF}));
    EXPECT_EQ(Codes(r), "201") << "no sound asked";
    r = p.Ask("343", Request(At(9), {1, 0, 0}));
    // The third word is now 0, so the step to .2 brings the sound with the same stamp after the
    // picture.
    ASSERT_EQ(Codes(r), "201 202");
    const Frame sound = ReadFrame(p.s, r[1]);
    EXPECT_EQ(sound.codec, 13);
    EXPECT_EQ(sound.kind, 1);
    EXPECT_EQ(sound.stamp, (Time{At(9), 200000}));
    r = p.Ask("343", Request(At(9), {1, 1, 0}));  // key pictures: half a second of sound
    // From .2 the next key picture is at .5, three tenths on, so three "202" bodies come and the
    // last is stamped .5.
    ASSERT_EQ(Codes(r), "201 202 202 202");
    EXPECT_EQ(ReadFrame(p.s, r[3]).stamp, (Time{At(9), 500000}));
    EXPECT_EQ(Codes(p.Ask("344", Request(At(9), {1, 0}))), "201") << "no sound backward";
}

TEST(TkPlayback, RequestsThatCannotBeReadAreRefused) {
    Player p;
    // The cases are a "331" one byte short of 24, a "343" without its sound word, a "344" without
    // its mode, a "331" of the right length whose time is all zero, and a well-formed body under a
    // code that playback does not answer.
    for (const auto& [code, body] :
         std::vector<std::pair<std::string, std::vector<uint8_t>>>{{"331", std::vector<uint8_t>(23, 0)},
                                                                   {"343", Request(At(9), {1, 0})},
                                                                   {"344", Request(At(9), {1})},
                                                                   {"331", std::vector<uint8_t>(24, 0)},  // year 0
                                                                   {"321", Request(At(9), {1, 0})}}) {
        TkMessage m;
        m.code = code;
        m.body = body;
        std::vector<TkReply> replies;
        std::string error;
        EXPECT_FALSE(AnswerPlayRequest(p.s, p.timeline, m, &p.cursor, &replies, &error)) << code;
        // A refusal must give a reason and leave no half-made replies behind.
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(replies.empty());
    }
}

TEST(TkTimeline, DayTablesAndMonthsComeFromTheTimeline) {
    const TkScenario s = Recorded();
    // The content shares ownership of a timeline built from the same scenario, so the day tables
    // and months asked for below come from what playback would show.
    auto content = MakeRecorderSearchContent(s, std::make_shared<const CTkTimeline>(s));
    auto ask = [&](const std::string& code, int64_t t) {
        TkMessage m;
        m.code = code;
        m.body = PlaybackTimeBody(t);  // a SYSTEMTIME in UTC
        std::vector<TkReply> replies;
        std::string error;
        // A fresh session for each question, so no answer depends on the one before.
        TkSearchSession run;
        EXPECT_TRUE(AnswerSearchRequest(s, *content, m, &run, &replies, &error)) << error;
        return replies;
    };
    auto r = ask("327", kDay);
    ASSERT_EQ(Codes(r), "328");
    const std::vector<uint8_t>& table = r[0].body;
    // 24 camera rows of 1500 bytes, one byte a minute. A day fills 1440 of each row, so camera 1
    // at 10:59 is byte 1500 + 659 = 2159.
    ASSERT_EQ(table.size(), 36000u);
    struct Minute {
        int camera, minute;
        uint8_t flags;
    };
    // Recorded minutes hold 2 and those of the doubled hour 0x22. The rest test the edges: both
    // sides of the gap, the minute before 09:00, the one at 12:00, and camera 2, which has no
    // recording.
    for (const Minute& m :
         {Minute{0, 9 * 60, 2}, Minute{0, 9 * 60 + 29, 2}, Minute{0, 9 * 60 + 30, 0}, Minute{0, 9 * 60 + 31, 0},
          Minute{0, 9 * 60 + 32, 2}, Minute{0, 10 * 60, 0x22}, Minute{1, 10 * 60 + 59, 0x22}, Minute{0, 11 * 60, 2},
          Minute{1, 11 * 60, 0}, Minute{0, 12 * 60, 0}, Minute{0, 8 * 60 + 59, 0}, Minute{2, 10 * 60, 0}})
        EXPECT_EQ(table[size_t(m.camera) * 1500 + size_t(m.minute)], m.flags) << m.camera << " " << m.minute;
    // A client an hour east of UTC asks from its midnight: its hour 10 is 09 UTC.
    r = ask("327", kDay - 3600);
    ASSERT_EQ(Codes(r), "328");
    EXPECT_EQ(r[0].body[10 * 60], 2);
    EXPECT_EQ(r[0].body[9 * 60 + 59], 0);
    // The day after has no recording, and the answer is then a "932" and not an empty table.
    EXPECT_EQ(Codes(ask("327", kDay + 86400)), "932");

    // The month from that client's first of March: only the 10th.
    r = ask("321", At(-216));  // 2026-02-28 23:00 UTC
    ASSERT_EQ(Codes(r), "322");
    // One byte for each day, counted from 0, so the 10th is days[9].
    std::vector<uint8_t> days(31, 0);
    days[9] = 1;
    EXPECT_EQ(r[0].body, days);
    // Scripted records add their days: an event on the 15th.
    TkScenario scripted = Recorded();
    scripted.events = {{uint32_t(At(5 * 24 + 1)), 0, 0, 2}};
    auto both = MakeRecorderSearchContent(scripted, std::make_shared<const CTkTimeline>(scripted));
    // The 10th stays set from above: the event adds its day to the recorded ones and does not
    // replace them.
    days[14] = 1;
    EXPECT_EQ(both->RecordedDays(At(-216)), days);
    // Without recorded hours the scenario's own content answers as before.
    TkScenario plain = Recorded();
    // Clearing the hours of every camera leaves the timeline nothing to offer, so what is checked
    // next can only come from the scenario itself.
    for (TkCamera& c : plain.camera) c.recordedHours = 0;
    plain.searchRecords = 2;
    auto own = MakeRecorderSearchContent(plain, std::make_shared<const CTkTimeline>(plain));
    EXPECT_EQ(own->DayTable(kDay)[1], kRecordedMinute);
    EXPECT_EQ(own->RecordedDays(kDay), std::vector<uint8_t>(31, 1));
}

TEST(TkTimeline, ScenarioKeys) {
    TkScenario s;
    std::string error;
    EXPECT_TRUE(ApplySetting(s, "recorded-hours", "9-11, 14", &error));
    // One bit for each hour, with bit h for hour h. 9-11 includes both ends and sets bits 9, 10
    // and 11, which is 7 << 9. Without a camera number the key reaches cameras 4 and 5 alike.
    EXPECT_EQ(s.camera[5].recordedHours, (7u << 9) | (1u << 14));
    EXPECT_TRUE(ApplySetting(s, "camera.5.recorded-hours", "none", &error));
    EXPECT_EQ(s.camera[5].recordedHours, 0u);
    // The numbered key cleared camera 5 only; its neighbour keeps the earlier value.
    EXPECT_EQ(s.camera[4].recordedHours, (7u << 9) | (1u << 14));
    EXPECT_TRUE(ApplySetting(s, "gaps", "09:30-09:31:30 23:00-24:00", &error));
    ASSERT_EQ(s.gaps.size(), 2u);
    // Gaps are kept as seconds of the day, start then end: 09:31:30 is 34290. An end of 24:00 is
    // allowed and gives 86400.
    EXPECT_EQ(s.gaps[0][1], 9 * 3600 + 31 * 60 + 30);
    EXPECT_EQ(s.gaps[1][1], 86400);
    EXPECT_TRUE(ApplySetting(s, "record-date", "2024-02-29", &error));
    EXPECT_EQ(s.recordDate, 1709164800);
    EXPECT_TRUE(ApplySetting(s, "duplicate-hour", "23", &error));
    EXPECT_TRUE(ApplySetting(s, "play-seek-ms", "1500", &error));
    EXPECT_EQ(s.playSeekMs, 1500);
    // Each value breaks one rule: hours run from 0 to 23 and ranges go forward, a gap needs both
    // ends inside the day and minutes below 60, a date needs all three parts and may not lie
    // before 1970, the delay may not be negative, and camera numbers stop at 23.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{{"recorded-hours", "24"},
                                                                                     {"recorded-hours", "11-9"},
                                                                                     {"recorded-hours", "x"},
                                                                                     {"gaps", "10:00-09:00"},
                                                                                     {"gaps", "10:00"},
                                                                                     {"gaps", "25:00-26:00"},
                                                                                     {"gaps", "10:61-11:00"},
                                                                                     {"record-date", "2026-3"},
                                                                                     {"record-date", "1969-12-31"},
                                                                                     {"duplicate-hour", "24"},
                                                                                     {"play-seek-ms", "-1"},
                                                                                     {"camera.24.recorded-hours", "1"}})
        EXPECT_FALSE(ApplySetting(s, key, value, &error)) << key << " = " << value;
}

}  // namespace
