// Headless playback of exported files: the tests call the worker's handlers
// and tick routines themselves and read the delay each tick asks of the timer.
#include "tavelo/player/display_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "tavelo/player/headless_window.h"
#include "testing/exp_writer/exp_test_writer.h"
#include "testing/exp_writer/prefixed_mpeg4.h"
#include "testing/media/test_media.h"
#include "testing/support/temp_folder.h"

namespace {

using exp_writer::CExpTestWriter;
using exp_writer::ExpWriterPlacement;
using exp_writer::ExpWriterRecord;
using namespace tavelo;
using CRecordingWindow = tavelo::CHeadlessViewerWindow;
using test_media::VideoCodec;

// Second 0 of the test records; At adds the whole seconds of a record's offset to it.
constexpr uint32_t kBaseTime = 1700000000;

// The audio clock: microseconds the null device has played for.
int64_t g_audioNow = 0;

// Encoded once and shared by the tests: ten pictures in groups of five, so units 0 and 5 are key
// frames. The window shows them at positions 1 and 6, the numbers many tests below expect.
const test_media::EncodedVideo& H264(int frames = 10, int gop = 5) {
    static const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 10, 5);
    (void)frames;
    (void)gop;
    return video;
}

// Records at `periodMs` steps: seconds and microseconds, or frame counters.
ExpWriterRecord At(ExpWriterRecord r, const CExpTestWriter& w, int64_t ms, bool counters) {
    // The model decides which stamp its records carry, so the flag must match the model given to
    // the writer. Counters start at 1 and step every 33 ms: an offset of 66 ms gives 1 + 66 / 33 =
    // 3.
    if (counters) {
        r.counter = uint32_t(1 + ms / 33);
        r.counter2 = 1;
    } else {
        // An offset of 1234 ms becomes one second past the base and 234000 microseconds.
        r.time = kBaseTime + uint32_t(ms / 1000);
        r.micros = uint32_t(ms % 1000) * 1000;
    }
    (void)w;
    return r;
}

// Type 1 marks a video record and type 2, below, an audio one; frameKind is 0 for a key frame and
// 1 for the others.
ExpWriterRecord Video(const std::vector<uint8_t>& unit, bool key, const std::string& codec = {}) {
    ExpWriterRecord r;
    r.type = 1;
    r.frameKind = key ? 0 : 1;
    r.payload = unit;
    r.codec = codec;
    return r;
}

// At 8,000 one-byte samples a second, 200 bytes of PCMU last 25 ms and 264 bytes last 33 ms. The
// tests choose their sizes and stamps from this.
ExpWriterRecord Audio(size_t bytes, uint8_t fill = 0xFF, const std::string& codec = "PCMU") {
    ExpWriterRecord r;
    r.type = 2;
    r.payload.assign(bytes, fill);
    r.codec = codec;
    return r;
}

// Adds the H.264 test stream as video records `periodMs` apart (frame
// counters in wrapped form for the kind-4 models).
void AddVideo(CExpTestWriter& w, int periodMs, bool counters, const std::string& codec = {}) {
    const auto& v = H264();
    for (size_t i = 0; i < v.units.size(); ++i) {
        const auto data = counters ? exp_writer::WrapKind4Frame(v.units[i], v.key[i]) : v.units[i];
        // Unit i is stamped i * periodMs, so the period is also the delay a test expects between
        // pictures at normal speed.
        w.Add(At(Video(data, v.key[i], codec), w, int64_t(i) * periodMs, counters));
    }
}

// A display thread that records what it posts to itself.
class CTestDisplayThread : public CDisplayThread {
public:
    using CDisplayThread::CDisplayThread;
    std::vector<int> posted;

protected:
    // The base is not called, so a command the worker posts to itself is noted but not carried
    // out. Tests that call handlers directly have no message loop to deliver it, and read the list
    // instead.
    void PostSelf(win::UINT msg, win::WPARAM wParam, win::LPARAM) override {
        if (msg == WM_VIEWER_COMMAND) posted.push_back(int(wParam));
    }
};

// Drives a worker by hand on the test's own thread: a file is written, opened, and then ticked
// through a recording window. Tests that go through several cases reset the window and take a new
// worker for each file.
class ExpPlayback : public ::testing::Test {
protected:
    // The clock is a global and outlives a test, so it is set back for each one.
    void SetUp() override { g_audioNow = 0; }

    // A fresh worker for the window, and the file it is to open.
    void NewWorker(const std::vector<uint8_t>& bytes) {
        testutil::WriteBytes(m_folder / "clip.exp", bytes);
        window.fileName = m_folder / "clip.exp";
        thread = std::make_unique<CTestDisplayThread>(HeadlessServices([] { return g_audioNow; }));
        thread->Attach(&window);
        thread->InitInstance();
    }

    // Writes the file (bytes XORed at `alter`) and opens it on a fresh worker.
    void Open(const CExpTestWriter& w, std::vector<ExpWriterPlacement>* placements = nullptr,
              const std::vector<std::pair<size_t, uint8_t>>& alter = {}) {
        auto bytes = w.Bytes(placements);
        // Offsets count from the start of the file, as the writer's placements do, and the XOR
        // changes the written bytes after digests and links are in place.
        for (const auto& [at, xorWith] : alter) bytes[at] ^= xorWith;
        NewWorker(bytes);
        thread->OnOpenExp();
    }

    // Runs ticks as the window's dispatch would until playback pauses; the
    // audio plays on for as long as each tick asked the timer to wait.
    void Run(int limit = 200) {
        // Delays are in milliseconds and the audio clock in microseconds, so a 33 ms tick moves it
        // on by 33000. The limit bounds the ticks should playback not pause.
        RunHeadless(*thread, window, limit, [](win::DWORD delay) { g_audioNow += int64_t(delay) * 1000; });
    }

    // Delays the ticks asked for after `from` pictures.
    std::vector<win::DWORD> DelaysAfterOpen() const {
        // The first delay is the one the open asked for, not a tick's. The list must hold at least
        // that one, or begin() + 1 is out of range.
        return std::vector<win::DWORD>(window.delays.begin() + 1, window.delays.end());
    }

    // Positions count from 1: the picture of the first record is shown at position 1.
    std::vector<uint32_t> ShownPositions() const {
        std::vector<uint32_t> out;
        for (const auto& p : window.pictures) out.push_back(p.position);
        return out;
    }

    bool HasMessage(const std::string& key) const {
        for (const auto& m : window.messages)
            if (m.key == key) return true;
        return false;
    }

    testutil::TempFolder m_folder{"tavelo-play"};
    CRecordingWindow window;
    // Declared after the window and so destroyed before it, since the worker keeps the pointer
    // given to Attach.
    std::unique_ptr<CTestDisplayThread> thread;
};

// The four models cover both stamp rules, seconds with microseconds and frame counters. Pictures
// 33 ms apart must come out with the same delays under either.
TEST_F(ExpPlayback, ForwardPlayShowsEveryFrameAtItsTime) {
    struct Case {
        const char* model;
        uint32_t version;
        bool counters;
    } cases[] = {{"TK7555", 4, false}, {"TPS4555", 3, false}, {"TK6855", 2, true}, {"QM7855", 4, true}};
    for (const auto& c : cases) {
        CExpTestWriter w(c.model, c.version);
        AddVideo(w, 33, c.counters);
        Open(w);
        ASSERT_TRUE(window.messages.empty()) << c.model << " " << window.messages[0].key;
        EXPECT_EQ(window.delays.front(), 10u);  // the open starts playback 10 ms later
        Run();
        EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << c.model;
        const auto delays = DelaysAfterOpen();
        ASSERT_EQ(delays.size(), 10u) << c.model;
        EXPECT_EQ(delays[0], 1u);  // nothing shown before the first picture
        for (size_t i = 1; i < delays.size(); ++i) EXPECT_EQ(delays[i], 33u) << c.model << " " << i;
        EXPECT_FALSE(thread->IsPlaying());
        EXPECT_EQ(window.position, 10u);
        EXPECT_EQ(window.pictures.back().width, 352);
        EXPECT_TRUE(window.messages.empty());
        // The window is shared by the cases, and pictures or delays left over would be counted
        // with the next one's.
        window.Reset();
    }
}

// A 1280 x 720 picture is kept in a 4:3 frame: 1280 * 3 / 4 = 960 lines, so (960 - 720) / 2 = 120
// black lines lie above it and 120 below.
TEST_F(ExpPlayback, AWidePictureIsKeptLetterboxedAndGivenBackAtItsOwnSize) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 1280, 720, 2, 2);
    CExpTestWriter w("TK7555", 4);
    for (size_t i = 0; i < video.units.size(); ++i)
        w.Add(At(Video(video.units[i], video.key[i]), w, int64_t(i) * 33, false));
    Open(w);
    Run();
    ASSERT_FALSE(window.pictures.empty());
    EXPECT_EQ(window.pictures.back().height, 960);
    std::vector<uint8_t> boxed, own;
    int bw = 0, bh = 0, ow = 0, oh = 0;
    ASSERT_TRUE(thread->CopyKeptPicture(boxed, &bw, &bh, true));
    ASSERT_TRUE(thread->CopyKeptPicture(own, &ow, &oh, false));
    EXPECT_EQ(std::vector<int>({bw, bh, ow, oh}), std::vector<int>({1280, 960, 1280, 720}));
    // One bar in bytes at three bytes a pixel: 120 * 1280 * 3 = 460800. The checks below compare
    // the top bar and the picture behind it byte for byte; the bottom bar is covered by the total
    // size.
    const size_t bars = size_t(120) * 1280 * 3;
    ASSERT_EQ(boxed.size(), own.size() + 2 * bars);
    EXPECT_EQ(std::count(boxed.begin(), boxed.begin() + long(bars), 0), long(bars));
    EXPECT_TRUE(std::equal(own.begin(), own.end(), boxed.begin() + long(bars)));
}

// Pictures are 66 ms apart. A positive speed divides that, so 2 gives 33; a negative one
// multiplies it, so -2 gives 132 and -4 gives 264.
TEST_F(ExpPlayback, SpeedDividesOrMultipliesTheDelay) {
    struct Case {
        int speed;
        win::DWORD delay;
    } cases[] = {{2, 33}, {-4, 264}, {-2, 132}, {1, 66}};
    for (const auto& c : cases) {
        CExpTestWriter w("TK7555", 4);
        AddVideo(w, 66, false);
        window.Reset();
        window.shared.nSpeed = c.speed;
        Open(w);
        Run();
        const auto delays = DelaysAfterOpen();
        ASSERT_EQ(delays.size(), 10u);
        // A delay from the middle of the run is taken, because the first tick asks for 1 ms
        // whatever the speed.
        EXPECT_EQ(delays[3], c.delay) << c.speed;
    }
}

// At speed 4 the pictures between key frames are left out, whereas speed 2 in the test above still
// ticks through all ten.
TEST_F(ExpPlayback, FastForwardShowsKeyFramesOnly) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    window.shared.nSpeed = 4;
    Open(w);
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{1, 6}));
}

// Played to the end first, so reverse starts behind record 10 and meets the key frames at 6 and 1.
// Reaching position 0 ends it.
TEST_F(ExpPlayback, ReverseShowsKeyFramesBackwardAndStopsAtTheStart) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    Open(w);
    Run();
    window.pictures.clear();
    thread->OnCommand(VCMD_REVERSE, 0);
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{6, 1}));
    EXPECT_EQ(window.position, 0u);
    EXPECT_FALSE(thread->IsPlaying());
}

// Nothing has been played yet, so the index is still 0 and there is no record behind it to show.
TEST_F(ExpPlayback, ReverseRightAfterOpeningStopsAtOnce) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    Open(w);
    thread->OnCommand(VCMD_REVERSE, 0);
    Run();
    EXPECT_TRUE(window.pictures.empty());
    EXPECT_EQ(window.position, 0u);
}

TEST_F(ExpPlayback, FirstLastSeekAndSteps) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    Open(w);
    // The open has started playback; pausing it lets each command below begin from a standstill.
    thread->OnCommand(VCMD_PAUSE, 0);

    thread->OnCommand(VCMD_LAST, 0);  // scans to the end, shows the last key frame
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{6}));
    // The window is told when the scan for the end begins and again when it is over.
    EXPECT_EQ(window.searching, (std::vector<bool>{true, false}));

    // Cleared ahead of each command, so the list holds that command's pictures alone.
    window.pictures.clear();
    thread->OnCommand(VCMD_FIRST, 0);  // one picture, then paused
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{1}));
    EXPECT_FALSE(thread->IsPlaying());

    window.pictures.clear();
    thread->OnCommand(VCMD_STEP_FORWARD, 0);
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{2}));

    window.pictures.clear();
    // Five records are passed over, which makes record 6 the next one, and that is a key frame.
    // The delay of 1 ms shows it without waiting out a picture's time.
    thread->OnCommand(VCMD_SEEK, 5);  // from record 5 on: the key frame at 6 first
    EXPECT_EQ(window.delays.back(), 1u);
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{6, 7, 8, 9, 10}));

    window.pictures.clear();
    thread->OnCommand(VCMD_PAUSE, 0);
    EXPECT_EQ(window.pictures.size(), 1u);  // the kept picture drawn again
    // The list is not cleared here, so a count still at 1 shows that the redraw drew nothing once
    // the kept picture was gone.
    thread->DropKeptPicture();
    thread->OnCommand(VCMD_REDRAW, 0);
    EXPECT_EQ(window.pictures.size(), 1u);
}

TEST_F(ExpPlayback, StepForwardWhilePlayingPausesAfterOnePicture) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    Open(w);
    window.timerArmed = false;
    // Ticking by hand stops part-way, which Run would not do, so the step arrives while playback
    // is still going forward.
    thread->TickExpForward();
    thread->TickExpForward();
    const size_t armed = window.delays.size();
    thread->OnCommand(VCMD_STEP_FORWARD, 0);
    EXPECT_EQ(window.delays.size(), armed);  // already playing forward: only the flag
    Run();
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{1, 2, 3}));
}

// The file is opened without records and closed again. Reverse must still set the direction to 1,
// yet no command may arm the timer, since a tick would have no file to read.
TEST_F(ExpPlayback, CommandsWithoutAFileChangeFlagsOnly) {
    CExpTestWriter w("TK7555", 4);
    Open(w);
    thread->CloseFile();
    window.delays.clear();
    thread->OnCommand(VCMD_PLAY, 0);
    thread->OnCommand(VCMD_REVERSE, 0);
    EXPECT_EQ(window.shared.nDirection, 1);
    thread->OnCommand(VCMD_STEP_FORWARD, 0);
    thread->OnCommand(99, 0);
    EXPECT_TRUE(window.delays.empty());
    EXPECT_EQ(thread->FileType(), -1);
}

// Model and version are the same for both streams; the cases differ in the codec name written with
// the records and in the pictures themselves.
TEST_F(ExpPlayback, OtherCodecsByName) {
    const auto mjpeg = test_media::EncodeVideo(VideoCodec::Mjpeg, 352, 240, 3);
    const auto mpeg4 = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 4, 2);
    const std::pair<const char*, const test_media::EncodedVideo*> cases[] = {{"MJPEG", &mjpeg}, {"MPEG4", &mpeg4}};
    for (const auto& [codec, video] : cases) {
        CExpTestWriter w("TPS4555", 4);
        for (size_t i = 0; i < video->units.size(); ++i)
            w.Add(At(Video(video->units[i], video->key[i], codec), w, int64_t(i) * 40, false));
        window.Reset();
        Open(w);
        Run();
        EXPECT_EQ(window.pictures.size(), video->units.size()) << codec;
        ASSERT_FALSE(window.pictures.empty());
        EXPECT_EQ(window.pictures[0].width, 352) << codec;
        EXPECT_EQ(window.pictures[0].height, 240) << codec;
    }
}

// Version 3 gathers audio until 512 bytes are held: three records of 200 make 600, so six records
// give two in the queue. Version 4 queues each record by itself and gives six.
TEST_F(ExpPlayback, AudioIsGatheredByVersion) {
    struct Case {
        uint32_t version;
        uint32_t queued;
    } cases[] = {{3, 2}, {4, 6}};  // 200-byte records: 512 bytes make a queue record
    for (const auto& c : cases) {
        CExpTestWriter w("TK7555", c.version);
        for (int i = 0; i < 6; ++i) w.Add(At(Audio(200), w, i * 25, false));
        window.Reset();
        Open(w);
        // The records are read directly, without ticks, so the count is what reading alone put in
        // the queue.
        thread->ReadRecords(100, 2, 2);
        EXPECT_EQ(thread->Queue().AudioCount(), c.queued) << c.version;
    }
}

// Under the frame-counter rule an audio record with the previous one's time
// pair repeats it and plays once; under the seconds-and-microseconds rule
// it is a record of its own.
TEST_F(ExpPlayback, SameStampAudioRecordsAreRepeatsUnderTheFrameCounterRuleOnly) {
    struct Case {
        const char* model;
        bool counters;
        uint32_t queued;
    } cases[] = {{"TK9855F", true, 2}, {"TK7555", false, 3}};
    // The third record lies 66 ms on. Under the counter rule the stamps are (1,1), (1,1) and
    // (3,1), so the second is dropped as a repeat and two are queued; under the other rule all
    // three count.
    for (const auto& c : cases) {
        CExpTestWriter w(c.model, 4);
        w.Add(At(Audio(200), w, 0, c.counters));
        w.Add(At(Audio(200), w, 0, c.counters));
        w.Add(At(Audio(200), w, 66, c.counters));
        window.Reset();
        Open(w);
        thread->ReadRecords(100, 2, 2);
        EXPECT_EQ(thread->Queue().AudioCount(), c.queued) << c.model;
    }
}

// An altered audio record that carries the previous one's stamp is checked
// like any other in a seconds-and-microseconds export.
TEST_F(ExpPlayback, AnAlteredSameStampAudioRecordFailsTheCheck) {
    CExpTestWriter w("TK7555", 4);
    const auto& v = H264();
    for (size_t i = 0; i < v.units.size(); ++i) {
        w.Add(At(Video(v.units[i], v.key[i]), w, int64_t(i) * 33, false));
        w.Add(At(Audio(264, uint8_t(0x10 + i)), w, int64_t(i) * 33, false));
        // A second audio record with picture 4's stamp but other bytes. Its place is known: five
        // pictures with one audio record each fill indices 0 to 9.
        if (i == 4) w.Add(At(Audio(264, 0x77), w, int64_t(i) * 33, false));
    }
    std::vector<ExpWriterPlacement> placements;
    w.Bytes(&placements);
    const size_t repeat = 10;  // video and audio of pictures 0-4, then the second record of that stamp
    // The unaltered file is the control: the repeated stamp alone must not fail, so in the altered
    // run the message comes from the changed byte.
    for (const bool altered : {false, true}) {
        window.Reset();
        Open(w, nullptr,
             altered ? std::vector<std::pair<size_t, uint8_t>>{{placements[repeat].payload + 9, 0x01}}
                     : std::vector<std::pair<size_t, uint8_t>>{});
        thread->OnCommand(VCMD_CHECK_ON, 0);
        Run();
        if (!altered) {
            EXPECT_TRUE(window.messages.empty());
            EXPECT_EQ(window.pictures.size(), 10u);
            continue;
        }
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0].key, "MESSAGE/WATERMARK");
        EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_PAUSE);
    }
}

TEST_F(ExpPlayback, AudioAheadOfThePicturesShowsThemAtOnce) {
    CExpTestWriter w("TK7555", 4);
    const auto& v = H264();
    for (size_t i = 0; i < v.units.size(); ++i) {
        w.Add(At(Video(v.units[i], v.key[i]), w, int64_t(i) * 33, false));
        // Each audio record is stamped 700 ms after the picture it lies beside, so the sound is
        // far ahead from the start.
        w.Add(At(Audio(264), w, 700 + int64_t(i) * 33, false));  // 33 ms of mu-law each
    }
    Open(w);
    Run();
    EXPECT_EQ(window.pictures.size(), 10u);
    const auto delays = DelaysAfterOpen();
    ASSERT_GE(delays.size(), 2u);
    EXPECT_EQ(delays[1], 1u);  // 33 ms apart, but the sound is 700 ms on
    // Drift is counted in bands: sound this far ahead lands in band 5, while the file in step, in
    // the next test, lands in band 2.
    EXPECT_GT(thread->DriftBands()[5], 0u);
    EXPECT_EQ(thread->AudioTarget(), 10u);
}

TEST_F(ExpPlayback, AudioInStepWithThePicturesKeepsTheirPace) {
    CExpTestWriter w("TK7555", 4);
    const auto& v = H264();
    for (size_t i = 0; i < v.units.size(); ++i) {
        w.Add(At(Video(v.units[i], v.key[i]), w, int64_t(i) * 33, false));
        w.Add(At(Audio(264), w, int64_t(i) * 33, false));
    }
    Open(w);
    Run();
    const auto delays = DelaysAfterOpen();
    ASSERT_EQ(window.pictures.size(), 10u);
    EXPECT_EQ(delays.back(), 33u);
    EXPECT_GT(thread->DriftBands()[2], 0u);
    // Bytes queued in the player show that sound really went out, so the 33 ms pace was kept with
    // audio running and not for want of it.
    EXPECT_GT(thread->Audio().m_dwQueuedBytes, 0u);
}

TEST_F(ExpPlayback, AnAlteredByteWithChecksOnPausesAtThatRecord) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    std::vector<ExpWriterPlacement> placements;
    w.Bytes(&placements);
    window.shared.nDirection = 0;
    // Placement 3 is the fourth record. It fails before its picture is drawn, so the position has
    // reached 4 while pictures 1 to 3 are all that show.
    Open(w, nullptr, {{placements[3].payload + 5, 0x01}});
    thread->OnCommand(VCMD_CHECK_ON, 0);
    Run();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].key, "MESSAGE/WATERMARK");
    EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_PAUSE);
    EXPECT_EQ(window.position, 4u);
    EXPECT_EQ(ShownPositions(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_FALSE(thread->IsPlaying());
}

// A link ties a record to the one before it. Checks begun after three unchecked ticks have no
// earlier value to compare with, and the first checked record must not be taken for a broken one,
// whatever the version.
TEST_F(ExpPlayback, ChecksTurnedOnMidPlayStartWithEmptyLinks) {
    struct Case {
        const char* model;
        uint32_t version;
    } cases[] = {{"TK7555", 4}, {"TK7555", 5}, {"TPS4555", 3}, {"TK6855", 2}};
    for (const auto& c : cases) {
        CExpTestWriter w(c.model, c.version);
        AddVideo(w, 33, std::string(c.model) == "TK6855");
        window.Reset();
        Open(w);
        window.timerArmed = false;
        thread->TickExpForward();
        thread->TickExpForward();
        thread->TickExpForward();
        thread->OnCommand(VCMD_CHECK_ON, 0);
        // The timer was marked unarmed while the ticks were called by hand; Run goes on from there
        // once it is armed again.
        window.timerArmed = true;
        Run();
        EXPECT_TRUE(window.messages.empty()) << c.model << c.version;
        EXPECT_EQ(window.pictures.size(), 10u) << c.model << c.version;
        thread->OnCommand(VCMD_CHECK_OFF, 0);
    }
}

TEST_F(ExpPlayback, ABrokenLinkFailsTheCheck) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    // Record index 4 is the fifth, so four pictures show before the failure. No payload byte is
    // altered, so it is the link that has to give the break away.
    w.BreakLinkAt(4);
    Open(w);
    thread->OnCommand(VCMD_CHECK_ON, 0);
    Run();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].key, "MESSAGE/WATERMARK");
    EXPECT_EQ(window.pictures.size(), 4u);
}

TEST_F(ExpPlayback, PasswordFilesAskOnceAndRefuseAWrongAnswer) {
    for (bool answer : {false, true}) {
        CExpTestWriter w("TK7555", 5);
        w.SetPassword("4321");
        AddVideo(w, 33, false);
        window.Reset();
        window.passwordAnswer = answer;
        Open(w);
        EXPECT_EQ(window.passwordAsks, 1);
        EXPECT_TRUE(window.messages.empty());
        if (!answer) {
            EXPECT_EQ(thread->FileType(), -1);
            // A refused password makes the worker post itself a stop, seen here through the
            // recording PostSelf. No message box appears, since the user has already been asked.
            EXPECT_EQ(thread->posted, (std::vector<int>{VCMD_STOP}));
            EXPECT_FALSE(window.playButtons);
            EXPECT_EQ(window.forgotten, 1);
        } else {
            Run();
            EXPECT_EQ(window.pictures.size(), 10u);
        }
    }
}

TEST_F(ExpPlayback, BadFilesGetTheirMessages) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* key;
        int action;
        // True where the file type must read -1 after the failure. False leaves the type
        // unchecked; it does not claim the file stayed open.
        bool closed;
    };
    // Returns a complete writer, so each case damages bytes of its own and no damage carries over
    // to the next.
    auto withVideo = [](const char* model, uint32_t version) {
        CExpTestWriter w(model, version);
        AddVideo(w, 33, false);
        return w;
    };
    const std::vector<Case> cases = {
        {"short head", [] { return std::vector<uint8_t>(10, 0); }, "MESSAGE/INVALIDE", VIEWER_ACTION_STOP, false},
        {"unknown model",
         [&] {
             auto b = withVideo("TK7555", 4).Bytes();
             b[8] = 'X';
             return b;
         },
         "MESSAGE/INVALIDE", VIEWER_ACTION_STOP, false},
        {"version 6",
         [&] {
             auto b = withVideo("TK7555", 4).Bytes();
             b[16] = 6;
             return b;
         },
         "MESSAGE/INVALIDE", VIEWER_ACTION_STOP, true},
        {"cut inside the extension",
         [&] {
             auto b = withVideo("TK7555", 4).Bytes();
             b.resize(300);
             return b;
         },
         "MESSAGE/INVALIDE", VIEWER_ACTION_STOP, false},
    };
    for (const auto& c : cases) {
        window.Reset();
        NewWorker(c.bytes());
        thread->OnOpenExp();
        ASSERT_EQ(window.messages.size(), 1u) << c.name;
        EXPECT_EQ(window.messages[0].key, c.key) << c.name;
        EXPECT_EQ(window.messages[0].action, c.action) << c.name;
        EXPECT_EQ(window.forgotten, 1) << c.name;  // the file that did not open is named no more
        if (c.closed) {
            EXPECT_EQ(thread->FileType(), -1) << c.name;
        }
    }
    // A file that is not there, or no file at all, is said to be so.
    std::filesystem::create_directory(m_folder / "folder.exp");
    // These opens run on the worker left by the last case, with just the file name changed. Each
    // reason has its own message, apart from the one for damaged contents.
    const std::pair<const char*, const char*> refused[] = {{"missing.exp", "MESSAGE/NOFILE"},
                                                           {"folder.exp", "MESSAGE/FOLDER"}};
    for (const auto& [name, key] : refused) {
        window.Reset();
        window.fileName = m_folder / name;
        thread->OnOpenExp();
        ASSERT_EQ(window.messages.size(), 1u) << name;
        EXPECT_EQ(window.messages[0].key, key);
        EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_STOP);
        EXPECT_EQ(window.forgotten, 1) << name;
    }
}

TEST_F(ExpPlayback, AWrongHeadDigestWithChecksOnIsNotPlayed) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    auto bytes = w.Bytes();
    bytes[40] ^= 0x20;  // inside the title table, covered by the head digest
    NewWorker(bytes);
    // The head digest is compared during the open, so checks have to be on before it. That is why
    // the worker is made and opened in separate steps instead of through Open.
    thread->OnCommand(VCMD_CHECK_ON, 0);
    thread->OnOpenExp();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].key, "MESSAGE/WATERMARK");
    EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_STOP);
    // Without checks the same file plays.
    window.Reset();
    // The name has to be given again, because a refused open makes the window forget its file. The
    // same worker is used, so the refusal must leave it able to open once more.
    window.fileName = m_folder / "clip.exp";
    thread->OnCommand(VCMD_CHECK_OFF, 0);
    thread->OnOpenExp();
    Run();
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.pictures.size(), 10u);
}

// A file cut short inside a record, anywhere in it, plays the whole records
// before the cut and then says it was cut; a record whose picture length
// exceeds its payload is damaged, not cut.
TEST_F(ExpPlayback, AFileCutShortPlaysItsWholeRecordsThenSaysSo) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    std::vector<ExpWriterPlacement> placements;
    const auto whole = w.Bytes(&placements);
    const struct {
        const char* name;
        size_t end;
    } cuts[] = {{"in a header", placements[5].header + 20},
                {"in a payload", placements[5].payload + 10},
                {"in a trailer", placements[5].trailer + 3},
                {"in a check element", placements[5].check + 1},
                {"in the first record", placements[0].payload + 10}};
    for (const auto& c : cuts) {
        window.Reset();
        // Keeps the first c.end bytes. Four cuts fall at different places inside the sixth record
        // and so leave five whole ones; the last falls inside the first record and leaves none.
        NewWorker(std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.end)));
        thread->OnOpenExp();
        Run();
        ASSERT_EQ(window.messages.size(), 1u) << c.name;
        EXPECT_EQ(window.messages[0].key, "MESSAGE/CUTSHORT") << c.name;
        EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_PAUSE) << c.name;
        EXPECT_EQ(window.pictures.size(), c.end > placements[5].header ? 5u : 0u) << c.name;
    }
    window.Reset();
    // The uncut file is the control: ending exactly behind the last record is a normal end and
    // brings no message.
    NewWorker(whole);
    thread->OnOpenExp();
    Run();
    EXPECT_TRUE(window.messages.empty());

    window.Reset();
    auto damaged = whole;
    // The record is complete here and just its length field is wrong, so the outcome is INVALIDE
    // with a stop instead of CUTSHORT with a pause.
    damaged[placements[5].header + 32] = 0x7F;  // the picture length (big-endian), far beyond the payload
    NewWorker(damaged);
    thread->OnOpenExp();
    Run();
    ASSERT_FALSE(window.messages.empty());
    EXPECT_EQ(window.messages[0].key, "MESSAGE/INVALIDE");
    EXPECT_EQ(window.messages[0].action, VIEWER_ACTION_STOP);
}

TEST_F(ExpPlayback, OversizedAudioRecordsAreRefusedAsDamaged) {
    // Version 3 is used because it gathers audio: 400 bytes are under the 512 that make a queue
    // record, so they are still held when the large one arrives.
    CExpTestWriter w("TK7555", 3);
    w.Add(At(Audio(400), w, 0, false));
    w.Add(At(Audio(8000), w, 25, false));  // does not fit behind the 400 bytes gathered
    Open(w);
    EXPECT_EQ(thread->ReadRecords(100, 2, 2), 0u);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].key, "MESSAGE/INVALIDE");
}

TEST_F(ExpPlayback, AScanEndedByTheWindowsWaitFailsQuietly) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    Open(w);
    thread->OnCommand(VCMD_PAUSE, 0);
    // Set before the seek, as if the window were already waiting for the scan to end. The scan
    // must then give up without a message, without arming the timer, and with the index back at 0
    // and not part-way.
    window.shared.bWaitingForScan = true;
    window.delays.clear();
    thread->OnCommand(VCMD_SEEK, 5);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(window.delays.empty());
    EXPECT_FALSE(thread->IsPlaying());
    EXPECT_EQ(thread->RecordIndex(), 0u);
}

TEST_F(ExpPlayback, StopRewindsToTheFirstRecord) {
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    Open(w);
    Run();
    // Stop drops the kept picture as well as rewinding, so the play that follows starts again at
    // record 1 and shows all ten.
    thread->OnCommand(VCMD_STOP, 0);
    EXPECT_FALSE(thread->HasKeptPicture());
    window.pictures.clear();
    thread->OnCommand(VCMD_PLAY, 0);
    Run();
    EXPECT_EQ(ShownPositions().front(), 1u);
    EXPECT_EQ(window.pictures.size(), 10u);
}

}  // namespace

namespace {

TEST(DisplayThreadMessages, TheWorkerOpensOnItsOwnThreadAndEndsOnQuit) {
    testutil::TempFolder folder("tavelo-thread");
    CExpTestWriter w("TK7555", 4);
    AddVideo(w, 33, false);
    testutil::WriteBytes(folder / "clip.exp", w.Bytes());
    // Declared before the thread object, so the window is still there while the worker ends.
    CRecordingWindow window;
    window.fileName = folder / "clip.exp";
    CDisplayThread thread(HeadlessServices([] { return int64_t(0); }));
    // Created suspended so that the window is attached before the worker runs; the messages posted
    // after that find it in place.
    ASSERT_TRUE(thread.CreateThread(win::CREATE_SUSPENDED));
    thread.Attach(&window);
    thread.ResumeThread();
    // Messages are handled in order: the open, a command, then the end.
    thread.PostThreadMessage(WM_VIEWER_OPEN_EXP, 0, 0);
    thread.PostThreadMessage(WM_VIEWER_COMMAND, VCMD_CHECK_ON, 0);
    // Waits up to 30 seconds for the worker to end. The values below are read after the join, when
    // it can no longer change them.
    ASSERT_TRUE(thread.QuitAndJoin(30000));
    // 0 is the type of an exported file, as 1 is that of an AVI and -1 that of no open file.
    EXPECT_EQ(thread.FileType(), 0);
    EXPECT_TRUE(thread.ChecksOn());
    EXPECT_EQ(thread.LastCommand(), VCMD_CHECK_ON);
    EXPECT_EQ(window.shared.dwRecordCount, 10u);
    ASSERT_FALSE(window.delays.empty());
    EXPECT_EQ(window.delays.front(), 10u);
    EXPECT_FALSE(window.timerArmed);  // the worker's end kills the timer
}

// Pictures of the MPEG-4 recorders with a prefix: a picture is a key frame
// by the type in its container's group header, whatever the leading block
// before the group holds.
TEST_F(ExpPlayback, PrefixedPicturesAreKeyFramesByTheirGroupHeader) {
    static const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 10, 5);
    CExpTestWriter w("TK9855", 1);
    w.SetKeyFrameExtra(16);
    for (size_t i = 0; i < video.units.size(); ++i) {
        // Each unit is wrapped in its container with the right picture type, and then a byte of
        // the leading block is overwritten. If the worker judged by that block, key and other
        // pictures would look alike, and the count below could not be relied on.
        exp_writer::PrefixedMpeg4 p =
            exp_writer::PrefixedMpeg4Picture(video.units[i], video.key[i], uint16_t(i), false);
        p.payload[1] = 0x05;  // the leading block's third byte, stored as a big-endian word
        // These records carry counters: pictures 100 ms apart get 1, 4, 7 and so on, as 100 / 33
        // is 3 and 200 / 33 is 6.
        ExpWriterRecord r = At(Video(p.payload, video.key[i]), w, int64_t(i) * 100, true);
        // Video fills in the payload alone, so the length reported by the wrapper has to be set on
        // the record before it is added.
        r.codedLength = p.realLength;
        w.Add(r);
    }
    Open(w);
    Run();
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.pictures.size(), video.units.size());
}

}  // namespace
