// The QD protocol client against the simulated recorder: log-in answers,
// the refusal of any other address, pictures, the status record, scripted
// results and reactions, and callbacks that never outlive their client.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "imports/wendle/qd_simulator.h"
#include "imports/wendle/wendle_client.h"

namespace {

using wendle::CQdSimulator;
using wendle::LoginAnswer;

// An upper limit for a stuck test, not a delay: the wait ends as soon as its condition holds.
constexpr unsigned kWaitMs = 10000;

// What a callback saw.
struct Seen {
    int event;
    intptr_t value;
    std::thread::id thread;
    WENDLE_PICTURE picture{};
    // A copy of the pixels, since the pPixels pointer inside the copied record is good only during
    // the callback.
    std::vector<uint8_t> pixels;
};

struct Events {
    std::mutex lock;
    std::vector<Seen> seen;
    std::vector<int> Numbers() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<int> out;
        for (const Seen& s : seen) out.push_back(s.event);
        return out;
    }
};

// Runs on whichever thread raises the event, so the append is locked. The picture is copied here
// because the recorder reuses nothing of it once the callback returns.
int Collect(WendleClient*, void* user, uint32_t, int event, intptr_t value) {
    auto& events = *static_cast<Events*>(user);
    Seen s{event, value, std::this_thread::get_id(), {}, {}};
    if (event == QD_EVT_LIVE_FRAME || event == QD_EVT_PLAY_FRAME) {
        s.picture = *reinterpret_cast<const WENDLE_PICTURE*>(value);
        s.pixels.assign(s.picture.pPixels, s.picture.pPixels + s.picture.dwDataSize);
    }
    std::lock_guard<std::mutex> g(events.lock);
    events.seen.push_back(std::move(s));
    return 1;
}

struct Rig {
    Rig() {
        // Each test builds its own rig on this same address, which works only because the previous
        // recorder has given it up by then.
        EXPECT_TRUE(sim.Register("10.9.0.1", 9091));
        sim.AddAccount("admin", "1234");
        client.InitAudioPlay();
        client.AttachCallback(&events, 7, &Collect);
    }
    // Returns what Login said, which is 1 once the attempt has started, even if the recorder then
    // refuses it. The flush makes sure the queued answer has arrived before the test looks at the
    // events.
    int Login(const char* user = "admin", const char* password = "1234") {
        const int started = client.Login("10.9.0.1", user, password, 9091, 180, 0, 0, 1);
        EXPECT_TRUE(sim.Flush());
        return started;
    }
    // The order matters: members are destroyed in reverse, so the client goes first, while the
    // recorder and the event list its callback writes to still exist.
    CQdSimulator sim;
    Events events;
    WendleClient client;
};

TEST(WendleClient, AnAccountLogsInWithEventsOnTheRecordersThread) {
    Rig r;
    ASSERT_EQ(r.Login(), 1);
    ASSERT_EQ(r.events.Numbers(), (std::vector<int>{QD_EVT_CONNECTED, QD_EVT_LOGIN_RESULT}));
    EXPECT_EQ(r.events.seen[1].value, 0);
    // The answer is a queued task, so its callback must not run on the thread that called Login.
    EXPECT_NE(r.events.seen[1].thread, std::this_thread::get_id());
    EXPECT_EQ(r.client.IsConnected(), 1);

    // The calls before the log-in are handed over with it; no password is kept.
    const auto calls = r.sim.Calls();
    // Only the first three calls are fixed, so the client may record more of them after the
    // log-in.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], (wendle::WendleCall{"InitAudioPlay", ""}));
    EXPECT_EQ(calls[1], (wendle::WendleCall{"AttachCallback", "7"}));
    // The arguments go from the user straight to the port; the password between them is left out
    // of the record.
    EXPECT_EQ(calls[2], (wendle::WendleCall{"Login", "10.9.0.1 admin 9091 180 0 0 1"}));
    for (const auto& c : calls) EXPECT_EQ(c.args.find("1234"), std::string::npos) << c.name;

    EXPECT_EQ(r.client.Logout(), 1);
    EXPECT_EQ(r.client.IsConnected(), 0);
    EXPECT_EQ(r.sim.SessionCount(), 0);
}

TEST(WendleClient, RefusedAndSilentLogIns) {
    // Events 1 and 3 are the connection and the log-in result. A refused attempt still connects
    // first, and the silent recorder stops after event 1.
    struct Case {
        const char* name;
        LoginAnswer answer;
        int code;
        const char* password;
        std::vector<int> events;
        int refusal;  // code in the result, -1 none
    } cases[] = {
        {"wrong password", LoginAnswer::Accounts, 2, "nope", {1, 3}, 2},
        {"refused with code 3", LoginAnswer::Refuse, 3, "1234", {1, 3}, 3},
        {"code 4", LoginAnswer::Refuse, 4, "1234", {1, 3}, 4},
        {"no answer", LoginAnswer::Silent, 0, "1234", {1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case keeps the events and the script of one from showing up in the
        // next.
        Rig r;
        r.sim.SetLoginAnswer(c.answer, c.code);
        ASSERT_EQ(r.Login("admin", c.password), 1);
        EXPECT_EQ(r.events.Numbers(), c.events);
        if (c.refusal >= 0) {
            const int32_t value = int32_t(r.events.seen.back().value);
            // A refusal travels as a negative number, while 0 means accepted; WendleRefusalCode
            // turns it back into the scripted code.
            EXPECT_LT(value, 0);
            EXPECT_EQ(WendleRefusalCode(value), c.refusal);
        }
        EXPECT_EQ(r.client.IsConnected(), 0);
    }
}

TEST(WendleClient, AnAddressWithoutSimulatedRecorderIsRefusedAtOnce) {
    Events events;
    WendleClient client;
    client.AttachCallback(&events, 0, &Collect);
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.Login("192.0.2.7", "admin", "", 9091, 180, 0, 0, 1), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string text = "no simulated QD recorder at 192.0.2.7:9091; QD recorders cannot be reached";
    EXPECT_NE(err.find(text), std::string::npos) << err;
    EXPECT_EQ(client.GetLastErrorText(), text);
    ASSERT_EQ(events.Numbers(), (std::vector<int>{QD_EVT_LOGIN_RESULT}));
    // With no recorder there is no recorder's thread, so the result event is raised on the
    // caller's thread, inside Login itself.
    EXPECT_EQ(events.seen[0].thread, std::this_thread::get_id());
    EXPECT_EQ(WendleRefusalCode(int32_t(events.seen[0].value)), WENDLE_REFUSED_UNREACHABLE);
    EXPECT_EQ(client.IsConnected(), 0);
    // After the failed log-in, later calls report failure too.
    EXPECT_EQ(client.SelectChannel(1), 0);
}

TEST(WendleClient, LivePicturesGoBottomUpForTheSelectedCamerasInTheAskedFormat) {
    Rig r;
    ASSERT_EQ(r.Login(), 1);
    // 2 x 2: a white top row over a black bottom row.
    r.sim.SetCameraPicture(1, 2, 2, {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0});
    // A bit mask: 0x6 sets bits 1 and 2, so cameras 1 and 2 are selected.
    r.client.SelectChannel(0x6);
    r.sim.SendLivePictures();
    r.client.SetImageFormat(WENDLE_FORMAT_RGB24);
    r.sim.SendLivePictures();
    r.client.SetCaptureChannel(0);
    r.sim.SendLivePictures();
    ASSERT_TRUE(r.sim.Flush());

    std::vector<Seen> pictures;
    for (const Seen& s : r.events.seen)
        if (s.event == QD_EVT_LIVE_FRAME) pictures.push_back(s);
    // Two sends of two cameras each. The third send adds nothing because the capture mask is 0 by
    // then. Entries 0 and 1 are from before the format change, 2 and 3 from after it.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0].picture.dwFormat, WENDLE_FORMAT_NATIVE) << "the recorder's own format until asked";
    EXPECT_EQ(pictures[2].picture.dwFormat, WENDLE_FORMAT_RGB24);
    EXPECT_EQ(pictures[2].picture.dwCamera, 1u);
    EXPECT_EQ(pictures[3].picture.dwCamera, 2u);
    EXPECT_EQ(pictures[2].picture.wWidth, 2);
    EXPECT_EQ(pictures[2].picture.dwDataSize, 12u);
    EXPECT_EQ(pictures[2].pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}))
        << "the bottom row comes first";
    // Camera 2 was given no picture and sends the default one, 176 * 144 * 3 = 76032 bytes.
    EXPECT_GE(size_t(pictures[3].picture.dwDataSize),
              size_t(pictures[3].picture.wWidth) * pictures[3].picture.wHeight * 3);

    // The fields run year, month, weekday, day, hour, minute, second, millisecond, so this is
    // 7:08:09 on the 6th and the minute checked below is 8.
    const win::SYSTEMTIME when{2024, 5, 0, 6, 7, 8, 9, 0};
    r.sim.SendPlayPicture(1, when);
    ASSERT_TRUE(r.sim.Flush());
    EXPECT_EQ(r.events.seen.back().event, QD_EVT_PLAY_FRAME);
    EXPECT_EQ(r.events.seen.back().picture.time.wMinute, 8);
}

TEST(WendleClient, StatusRecordsStayValidAfterTheyAreReplaced) {
    Rig r;
    ASSERT_EQ(r.Login(), 1);
    EXPECT_EQ(r.client.GetRemoteStatus(), nullptr);
    REMOTESTATUS first{};
    first.dwVideo[3] = 5;
    r.sim.SetRemoteStatus(first);
    const REMOTESTATUS* held = r.client.GetRemoteStatus();
    ASSERT_NE(held, nullptr);
    REMOTESTATUS second{};
    second.dwVideo[3] = 9;
    r.sim.SetRemoteStatus(second);
    // The second record is stored beside the first instead of over it, so the pointer taken
    // earlier still reads 5.
    EXPECT_EQ(held->dwVideo[3], 5u);
    EXPECT_EQ(r.client.GetRemoteStatus()->dwVideo[3], 9u);
    r.sim.ClearRemoteStatus();
    EXPECT_EQ(r.client.GetRemoteStatus(), nullptr);
}

TEST(WendleClient, ScriptedAnswersResultsAndReactions) {
    Rig r;
    WENDLE_VERSION version{};
    version.byPresent = 1;
    version.wChannelCount = 8;
    r.sim.SetVersion(version);
    // Name, video type, enabled, quality and hidden, in that order; the getters below read back
    // the quality 3 and the hidden flag 1.
    r.sim.SetCamera(2, {"Gate", 1, 1, 3, 1});
    r.sim.SetAudioSupport(1);
    r.sim.SetAudioLink(4, 2);
    r.sim.SetResult("AudioStreamingStart", 0);
    r.sim.SetResult("GetDuplicatedIndexCount", 3);
    std::vector<uint8_t> month(36, 0);
    month[4] = 17;
    r.sim.OnCall("SetMonth", [&](const wendle::WendleCall&) { r.sim.SendEventData(QD_EVT_MONTH_INFO, month); });
    ASSERT_EQ(r.Login(), 1);

    WENDLE_VERSION got{};
    EXPECT_EQ(r.client.GetServerVersion(&got), 1);
    EXPECT_EQ(got.wChannelCount, 8);
    char name[256];
    EXPECT_EQ(r.client.GetCameraName(2, name, sizeof name), 1);
    EXPECT_STREQ(name, "Gate");
    // Camera 3 exists but was given no name, while 40 is past the last camera; both report 0.
    EXPECT_EQ(r.client.GetCameraName(3, name, sizeof name), 0);
    EXPECT_EQ(r.client.GetCameraName(40, name, sizeof name), 0);
    EXPECT_EQ(r.client.IsCameraHide(2), 1);
    EXPECT_EQ(r.client.GetRecordingQuality(2), 3);
    EXPECT_EQ(r.client.IsSupportAudio(), 1);
    EXPECT_EQ(r.client.GetAudioLink_Channel(4), 2);
    // Links start at -1, so an input without one and a number out of range give the same answer.
    EXPECT_EQ(r.client.GetAudioLink_Channel(5), -1);
    EXPECT_EQ(r.client.GetAudioLink_Channel(99), -1);
    EXPECT_EQ(r.client.AudioStreamingStart(), 0);
    EXPECT_EQ(r.client.GetDuplicatedIndexCount(10, 5), 3);

    r.client.SetMonth(2024, 2);
    ASSERT_TRUE(r.sim.WaitForCalls("SetMonth"));
    ASSERT_TRUE(r.sim.Flush());
    ASSERT_EQ(r.events.Numbers().back(), QD_EVT_MONTH_INFO);
    EXPECT_EQ(r.sim.ArgsOf("SetMonth"), (std::vector<std::string>{"2024 2"}));
}

TEST(WendleClient, ALostLinkLogsTheClientsOutAndAGoneRecorderLeavesThemFailing) {
    Rig r;
    ASSERT_EQ(r.Login(), 1);
    r.sim.DropConnections();
    ASSERT_TRUE(r.sim.Flush());
    EXPECT_EQ(r.events.Numbers().back(), QD_EVT_STATE);
    EXPECT_EQ(r.client.IsConnected(), 0);

    // Held by pointer so that the recorder can be destroyed in mid-test while its client lives on.
    auto sim = std::make_unique<CQdSimulator>();
    ASSERT_TRUE(sim->Register("10.9.0.3", 9091));
    // The temporary recorder is gone again after this line, and its end must not free the address
    // for the first one: the log-in below still has to find it.
    EXPECT_FALSE(CQdSimulator().Register("10.9.0.3", 9091)) << "held by the first";
    sim->AddAccount("admin", "");
    sim->SetRemoteStatus(REMOTESTATUS{});
    WendleClient client;
    client.AttachCallback(&r.events, 0, &Collect);
    ASSERT_EQ(client.Login("10.9.0.3", "admin", "", 9091, 180, 0, 0, 1), 1);
    ASSERT_TRUE(sim->Flush());
    ASSERT_EQ(client.IsConnected(), 1);
    sim.reset();
    // The client outlives its recorder here and has to report a lost connection instead of
    // reaching into it.
    EXPECT_EQ(client.IsConnected(), 0);
    WendleClient late;
    EXPECT_EQ(late.Login("10.9.0.3", "admin", "", 9091, 180, 0, 0, 1), 0) << "unregistered with the recorder";
}

// A client deleted while the recorder's thread runs a callback into it stays
// whole until that callback has returned.
TEST(WendleClient, DeletingAClientWaitsForItsRunningCallback) {
    CQdSimulator sim;
    ASSERT_TRUE(sim.Register("10.9.0.2", 9091));
    sim.AddAccount("admin", "");
    // A handshake between two threads: the callback sets inside and then holds up the recorder's
    // thread until the test sets released.
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool inside = false, released = false;
        std::string text;
    } gate;
    auto* client = new WendleClient;
    client->AttachCallback(&gate, 0, [](WendleClient* c, void* user, uint32_t, int event, intptr_t) {
        auto& g = *static_cast<Gate*>(user);
        // Log-in events pass straight through; blocking on them would keep the Flush below from
        // finishing.
        if (event != QD_EVT_STATE) return 1;
        std::unique_lock<std::mutex> lock(g.lock);
        g.inside = true;
        g.changed.notify_all();
        g.changed.wait(lock, [&] { return g.released; });
        g.text = c->GetLastErrorText() + "used";  // the client must still be there
        return 1;
    });
    ASSERT_EQ(client->Login("10.9.0.2", "admin", "", 9091, 180, 0, 0, 1), 1);
    ASSERT_TRUE(sim.Flush());
    sim.DropConnections();
    {
        std::unique_lock<std::mutex> lock(gate.lock);
        ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return gate.inside; }));
    }
    // Deleted on another thread because the destructor blocks until the callback returns, and it
    // is this thread that lets the callback go.
    auto deleted = std::async(std::launch::async, [&] { delete client; });
    // Kept for later instead of asserted here. Leaving the test early would skip the release
    // below, and the future's destructor would then wait forever for the delete.
    const bool waited = sim.WaitForDetachWaiters(1);
    {
        std::lock_guard<std::mutex> g(gate.lock);
        gate.released = true;
        gate.changed.notify_all();
    }
    deleted.get();
    EXPECT_TRUE(waited) << "the destructor went on while its callback ran";
    EXPECT_EQ(gate.text, "used");
}

// The recorder's own answers: steps, play, event log and setup upload.
TEST(WendleRecorder, StepsPlayAndFilesAreAnsweredAsScripted) {
    Rig r;
    ASSERT_EQ(r.Login(), 1);
    std::vector<uint8_t> month(36, 0);
    month[4] = 9;
    r.sim.SetMonthInfo(month);
    // Two played pictures, then the end notice.
    r.sim.SetPlayback(2, 1);
    r.sim.SetLogDays("2024.3.1");
    r.sim.SetLogFile("10:00:00 03 Login\n");
    r.client.SetMonth(2024, 3);
    r.client.SetDate(2024, 3, 9);
    r.client.SetMinuteEx(12, 30, -1);
    // Direction 2 with 2, not 3, and no writer started, so this plays pictures instead of
    // exporting them.
    r.client.play(2, 2);
    r.client.StartSearchEventlog();
    r.client.SearchEventlog(2024, 3, 1);
    ASSERT_TRUE(r.sim.Flush());  // answers read the script when they run
    r.sim.SetStepAnswers(0);
    r.client.SetMonth(2024, 4);
    ASSERT_TRUE(r.sim.Flush());
    EXPECT_EQ(r.events.Numbers(), (std::vector<int>{QD_EVT_CONNECTED, QD_EVT_LOGIN_RESULT, QD_EVT_MONTH_INFO,
                                                    QD_EVT_MINUTE_INFO, QD_EVT_PLAY_FRAME, QD_EVT_PLAY_FRAME,
                                                    QD_EVT_PLAY_NOTICE, QD_EVT_LOG_RESULT, QD_EVT_EVENT_LOG}))
        << "the last month step goes unanswered";
    // Entry 5 is the second played picture, after two log-in events, the month, the minutes and
    // the first picture. Play began at 12:30:00, so it shows 12:30:01.
    EXPECT_EQ(r.events.seen[5].picture.time.wMinute, 30);
    EXPECT_EQ(r.events.seen[5].picture.time.wSecond, 1);

    const std::string upload = r.sim.FileFolder() + "/upload.ini";
    FILE* f = std::fopen(upload.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("[setup]\n", f);
    std::fclose(f);
    EXPECT_EQ(r.client.SendSetupData(upload.c_str()), 1);
    EXPECT_EQ(r.sim.UploadedSetup(), "[setup]\n");
    // A file that cannot be found makes the upload report 0.
    EXPECT_EQ(r.client.SendSetupData((upload + ".missing").c_str()), 0);
}

}  // namespace
