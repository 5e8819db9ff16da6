// The QD site's worker against the simulated recorder: site information,
// PTZ, play and seek, recorded days and minutes, setup load and upload,
// recorder time, the event log, and the AVI export with its watchdog.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "orvik/core/net/export_job.h"
#include "orvik/core/net/qd_event_log.h"
#include "orvik/core/net/tests/qd_worker_env.h"
#include "orvik/core/time_utils.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/pump_wait.h"
#include "platform/win/text_codec.h"

namespace orvik {
namespace {

using qdtest::WorkerRig;
using Message = testutil::RecordingTarget::Message;

std::string Narrow(const char16_t* text) { return win::Utf16ToUtf8(text); }

// The tests compute their expected dates and times through this helper, so they hold in whatever
// time zone TimeTToSystemTime uses.
win::SYSTEMTIME Local(uint32_t time) {
    win::SYSTEMTIME st{};
    TimeTToSystemTime(&st, time);
    return st;
}

// ---- the event log's texts ----

TEST(QdEventLog, LinesBecomeRecordsWithTheModelsNames) {
    // The fields run year, month, day of week, day, so this is Friday (5), 15 March 2024. The 7
    // milliseconds are there to show that a record starts as a copy of this date and takes its
    // hour, minute and second from the line.
    const win::SYSTEMTIME date{2024, 3, 5, 15, 0, 0, 0, 7};
    const std::string longText(300, 'x');
    // Seven lines give five records: the second has no time, and "7:8:9 42" has a type but no
    // text. The records are therefore, in order, Login, Checked, Error, the long text and the
    // three-digit type.
    const std::string file =
        "10:11:12 03 Login\r\n"
        "not a line\n"
        "1:2:3 18 Checked\n"
        "4:5:6 19 Error more words\n"
        "7:8:9 42\n"
        "23:59:59 5 " +
        longText +
        "\n"
        "12:00:00 123 Three-digit\n";
    struct Case {
        int model;
        const char* name18;
        const char* name19;
    };
    // Types 18 and 19 are named by the model. Model 11 has a name for 18 and none for 19, model 12
    // the other way round, and a type without a name leaves szName empty while the record itself
    // is kept.
    for (const Case& c : {Case{11, "Run HDD Checked!", ""}, Case{12, "", "Record Error"}}) {
        SCOPED_TRACE(c.model);
        const std::vector<QD_LOG_RECORD> r = ParseLogLines(file, date, c.model);
        ASSERT_EQ(r.size(), 5u) << "the line without text and the unreadable one are skipped";
        EXPECT_EQ(r[0].dwType, 3u);
        EXPECT_EQ(Narrow(r[0].szText), "Login") << "the text ends at white space";
        EXPECT_EQ(Narrow(r[0].szName), "Login");
        EXPECT_EQ(r[0].time.wYear, 2024);
        EXPECT_EQ(r[0].time.wDay, 15);
        EXPECT_EQ(r[0].time.wDayOfWeek, 5);
        EXPECT_EQ(r[0].time.wMilliseconds, 7);
        EXPECT_EQ(r[0].time.wHour, 10);
        EXPECT_EQ(r[0].time.wSecond, 12);
        EXPECT_EQ(Narrow(r[1].szName), c.name18);
        EXPECT_EQ(Narrow(r[2].szName), c.name19);
        EXPECT_EQ(Narrow(r[2].szText), "Error");
        EXPECT_EQ(Narrow(r[3].szText), std::string(255, 'x')) << "at most 255 characters";
        // "%02d" takes two digits of 123; the rest of the word is the text.
        EXPECT_EQ(r[4].dwType, 12u);
        EXPECT_EQ(Narrow(r[4].szText), "3");
    }
    // One type can mean different things on different models, so a lookup needs both numbers.
    // Where the model has no name for the type the result is a null pointer, which a caller must
    // check before using it as text.
    EXPECT_EQ(QdLogEventName(15, 11), std::u16string_view(u"Over Temperature"));
    EXPECT_EQ(QdLogEventName(15, 3), std::u16string_view(u"Backup Success"));
    EXPECT_EQ(QdLogEventName(23, 12), nullptr);
}

TEST(QdEventLog, DayListSetsBitsOnlyForTheQueriedMonth) {
    EXPECT_EQ(ParseLogDayFlags("2024.3.1\n2024.4.2\n2024.3.17\n2023.3.9\nbad\n2024.3\n2024.3.99\n 2024.3.31", 2024, 3),
              (1u << 1) | (1u << 17) | (1u << 31));
    EXPECT_EQ(ParseLogDayFlags("", 2024, 3), 0u);
    // The year does not fit in 32 bits; such an entry must be passed over and not wrap round to
    // some other year.
    EXPECT_EQ(ParseLogDayFlags("99999999999.3.1", 2024, 3), 0u);
}

// ---- site information ----

struct SiteInfoRig : WorkerRig {
    // Gives the simulated recorder one value for each part of the site information, and fills some
    // device fields of the store beforehand so that a test can tell which ones a request resets
    // and which it keeps. The name KV57 is expected to become model index 11.
    SiteInfoRig() {
        HWSPEC profile{};
        std::strcpy(profile.szProfileName, "KV57");
        sim.SetHardwareProfile(profile);
        WENDLE_VERSION version{};
        version.byPresent = 1;
        version.wChannelCount = 4;
        version.wAudioCount = 2;
        version.wAlarmInCount = 3;
        version.wAlarmOutCount = 1;
        sim.SetVersion(version);
        // The name is cut to 31 characters in the store, which leaves room for the end mark in 32.
        // Of 0x103 the low byte, 3, is kept as the quality.
        sim.SetCamera(0, {"A camera name well beyond thirty-one characters", 0, 1, 0x103, 0});
        sim.SetCamera(1, {"", 0, 0, 2, 1});
        sim.SetAudioSupport(1);
        sim.SetAudioLink(1, 2);
        USER user{};
        std::strcpy(user.szName, "admin");
        // The flag 0x2000 is left out on purpose: if the first right is granted all the same, it
        // comes from the user name and not from the flags.
        user.dwRights = 2 | 16;
        // Bits 0, 2 and 10. The version reports four channels, so the right for camera 10 has to
        // be dropped although its bit is set.
        user.dwCameraMask = 0x5 | (1u << 10);
        sim.SetUser(user);
        REMOTESTATUS status{};
        status.dwCameraState[1] = 1;
        status.dwEventA[0] = status.dwEventB[0] = 1;
        // The first two numbers are stored as they are, the third as a difference: 600 - 250 =
        // 350.
        status.dwDisk[0] = 1000, status.dwDisk[1] = 600, status.dwDisk[2] = 250;
        sim.SetRemoteStatus(status);
        DEVICE_INFO& d = store->GetSiteInfo(0)->Device;
        // Old values that a full request must deal with: wWord0, dwCapability and dwIpChannelMask
        // are expected to go to 0, while wWord12 stays at 7.
        d.wWord0 = 5, d.wWord12 = 7, d.dwCapability = 0x40, d.dwIpChannelMask = 3;
    }
};

TEST(QdWorkerSiteInfo, AllPartsFillTheSiteAndPostTheirEvents) {
    SiteInfoRig r;
    ASSERT_TRUE(r.qd->RequestSiteInfo(r.client, 0xFFFFFFFF, 0));
    // The disk part posts the last of the four events, so once it has arrived the whole list can
    // be compared, order included.
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_DISK));
    EXPECT_EQ(r.Events(), (std::vector<uint32_t>{0x4000, 0x40000, 0x2FFF, 0x20000}));

    const SITE_INFO& info = *r.store->GetSiteInfo(0);
    const DEVICE_INFO& d = info.Device;
    EXPECT_EQ(d.dwModelIndex, 11u);
    EXPECT_EQ(d.wChannelCount, 4);
    EXPECT_EQ(d.wAudioCount, 2);
    EXPECT_EQ(d.byInputCount, 3);
    EXPECT_EQ(d.byOutputCount, 1);
    EXPECT_EQ(d.wWord0, 0);
    EXPECT_EQ(d.wWord12, 7) << "kept";
    EXPECT_EQ(d.dwCapability, 0u);
    EXPECT_EQ(d.dwIpChannelMask, 0u);
    uint32_t disk[7];
    // byExtra is a plain byte array; copying it out avoids reading 32-bit words through a pointer
    // that may not be aligned for them.
    std::memcpy(disk, d.byExtra, sizeof disk);
    EXPECT_EQ((std::array<uint32_t, 7>{disk[0], disk[1], disk[2], disk[3], disk[4], disk[5], disk[6]}),
              (std::array<uint32_t, 7>{1000, 600, 350, 0, 0, 0, 0}));

    EXPECT_EQ(std::string(info.Camera[0].szName), "A camera name well beyond thirt");
    EXPECT_EQ(info.Camera[0].byQuality, 3) << "the low byte";
    EXPECT_EQ(info.Camera[0].byEventState, 8);
    EXPECT_EQ(info.Camera[1].byCovert, 1);
    EXPECT_EQ(info.Camera[1].byVideoLoss, 1);
    EXPECT_EQ(info.Camera[1].byCameraOff, 1);
    EXPECT_EQ(info.Camera[2].byAudioChannel, 2);

    // The flags 2 and 16 do not include 0x2000, yet the first right is 1: on model 11 the name
    // "admin" is enough. The next test shows model 12 refusing the same name until the flag is
    // set.
    EXPECT_EQ((std::array<uint8_t, 5>{info.byRights[0], info.byRights[1], info.byRights[2], info.byRights[3],
                                      info.byRights[4]}),
              (std::array<uint8_t, 5>{1, 1, 0, 1, 0}))
        << "\"admin\" on model 11";
    EXPECT_EQ((std::array<uint8_t, 5>{info.byCameraRights[0], info.byCameraRights[1], info.byCameraRights[2],
                                      info.byCameraRights[3], info.byCameraRights[10]}),
              (std::array<uint8_t, 5>{1, 0, 1, 0, 0}))
        << "cameras beyond the channel count get no right";
    EXPECT_EQ(info.nUserLevel, 4);
    EXPECT_EQ(r.qd->GetParserType(r.client), 12) << "a parser made for 11 that has loaded nothing";
    // The parser is made for the model found by this request, and once only, even though several
    // parts were asked for.
    EXPECT_EQ(r.parsers.made, std::vector<int>{11});
}

TEST(QdWorkerSiteInfo, OtherModelsTakeTheRightsFlagAndNotifyOnRequest) {
    SiteInfoRig r;
    HWSPEC profile{};
    std::strcpy(profile.szProfileName, "QD16");
    r.sim.SetHardwareProfile(profile);
    USER user{};
    std::strcpy(user.szName, "admin");
    r.sim.SetUser(user);
    // The last argument, 1 here and 0 in the test before, shows in the profile event: 0x4000
    // becomes 0x10004000. The other two events are the same in both tests.
    r.qd->RequestSiteInfo(r.client, QD_PART_PROFILE | QD_PART_CAMERAS | QD_PART_RIGHTS, 1);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_RIGHTS));
    EXPECT_EQ(r.Events(), (std::vector<uint32_t>{0x10004000, 0x40000, 0x2FFF}));
    EXPECT_EQ(r.store->GetSiteInfo(0)->Device.dwModelIndex, 12u);
    EXPECT_EQ(r.store->GetSiteInfo(0)->byRights[0], 0) << "no admin flag";
    user.dwRights = 0x2000;
    r.sim.SetUser(user);
    r.qd->RequestSiteInfo(r.client, QD_PART_RIGHTS, 0);
    // The rig keeps the events it has seen, so the wait asks for the second rights event; the
    // first would satisfy it at once, before the new flags had been read.
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_RIGHTS, 2));
    EXPECT_EQ(r.store->GetSiteInfo(0)->byRights[0], 1);
}

TEST(QdWorkerSiteInfo, NoVersionPostsOnlyItsEventAndNoStatusStopsThePart) {
    SiteInfoRig r;
    // With byPresent at 0 the request ends at the version: none of the other parts asked for by
    // 0xFFFFFFFF posts an event.
    WENDLE_VERSION none{};
    r.sim.SetVersion(none);
    r.sim.ClearRemoteStatus();
    r.qd->RequestSiteInfo(r.client, 0xFFFFFFFF, 0);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_NO_VERSION));
    // The next request's event shows that nothing else came in between.
    r.qd->RequestSiteInfo(r.client, QD_PART_CAMERAS | QD_PART_DISK | QD_PART_RIGHTS, 0);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_RIGHTS));
    EXPECT_EQ(r.Events(), (std::vector<uint32_t>{0x1001, 0x2FFF}));
    EXPECT_EQ(r.store->GetSiteInfo(0)->Device.wChannelCount, 4) << "the store's count stays";
    EXPECT_EQ(r.qd->GetParserType(r.client), -1);
}

TEST(QdWorker, RequestsOfASiteThatIsGoneAreMarkedSo) {
    WorkerRig r;
    // A connect handle of 0 marks the site as gone while the worker itself is still there.
    r.store->SetConnectHandle(0, 0);
    auto request = std::make_shared<QD_REQUEST>();
    const QD_SETUP_REQUEST data{1};
    // The data is copied into the request and pData points at that copy, so the bytes live as long
    // as the request does and not just as long as a local of the poster.
    request->copy.assign(reinterpret_cast<const uint8_t*>(&data),
                         reinterpret_cast<const uint8_t*>(&data) + sizeof data);
    request->dwSize = sizeof data;
    request->pData = request->copy.data();
    // The handler is called straight on the test's thread, so the mark can be read on the next
    // line without waiting.
    r.W().OnRequest(QD_MSG_SETUP, *request);
    EXPECT_EQ(request->dwDone.load(), QD_REQUEST_NO_SITE);
}

// The poster waits with looks far apart: a wait that ends within the bound
// was woken by the worker taking the request, not ended by its next look (a
// wait that was not woken ends at that look, so the test fails, not hangs).
TEST(QdWorker, TakingARequestWakesItsPosterAtOnce) {
    // Two minutes between looks against a bound of 20 seconds below: a poster that missed its
    // wake-up cannot pass by luck.
    constexpr win::DWORD kLookApartMs = 120000;
    auto request = std::make_shared<QD_REQUEST>();
    std::promise<void> waiting;
    std::promise<win::BOOL> result;
    std::thread poster([&] {
        win::queue::CurrentQueue();
        // The id is stored before the promise is set, so the main thread cannot call Finish while
        // dwWaiter is still empty. Finish may then come just before the wait begins or during it,
        // and must end it at once either way.
        request->dwWaiter = win::GetCurrentThreadId();
        waiting.set_value();
        result.set_value(win::PumpWaitFor([&] { return request->dwDone.load() != QD_REQUEST_PENDING; }, win::INFINITE,
                                          kLookApartMs));
    });
    waiting.get_future().wait();
    auto ended = result.get_future();
    request->Finish(QD_REQUEST_TAKEN);
    const bool endedInBound = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(endedInBound);
    // Joined whether or not the bound was kept, because destroying a thread object that is still
    // joinable ends the whole program. After a missed wake-up this takes until the next look.
    poster.join();
    if (endedInBound) {
        EXPECT_EQ(ended.get(), TRUE);
    }
}

// ---- PTZ ----

TEST(QdWorker, PtzCodesReachTheLibraryAndSpecialCodesDoNothing) {
    WorkerRig r;
    // Eight codes go in and five library calls are expected. The remaining codes are accepted as
    // well, so SendPtzCommand returning true does not mean that the library was called.
    for (const char* code : {"538", "539", "540", "531", "534", "535", "533", "536"})
        ASSERT_TRUE(r.qd->SendPtzCommand(r.client, code, 1, 5)) << code;
    ASSERT_TRUE(r.sim.WaitForCalls("ptz_tour_go"));
    std::vector<std::string> ptz;
    for (const auto& c : r.sim.Calls())
        if (c.name.rfind("ptz", 0) == 0 || c.name == "PtzControl") ptz.push_back(c.name + " " + c.args);
    EXPECT_EQ(ptz, (std::vector<std::string>{"PtzControl 1 66 3", "ptz_preset_clear 1 5", "ptz_preset_go 1 5",
                                             "ptz_preset_add 1 5 0", "ptz_tour_go 1 0"}));
}

// ---- play and seek ----

TEST(QdWorkerPlay, DirectionAndSpeedGiveThePlayCodesAndSeekWhenNeeded) {
    WorkerRig r;
    r.flags.m_nScreenMode.store(SCREEN_PLAYBACK);
    const uint32_t base = 1710000000;  // 2024-03-09
    struct Case {
        int speed, mode;
        uint32_t time;
        const char* play;
        bool seeks;
    };
    // The cases share one rig and depend on their order: the fourth is 20 seconds after the third
    // and needs no seek, because the third has already moved to that minute. Speeds 8 and 4 expect
    // no seek at all, even nine days further on. Mode 5 gives a negative first play code and mode
    // 4 a positive one.
    const Case cases[] = {
        {8, 4, base, "3 4", false},
        {2, 4, base, "2 2", true},
        {-2, 5, base + 86400 * 3, "-2 -1", true},
        {-2, 5, base + 86400 * 3 + 20, "-2 -1", false},  // the same minute
        {4, 5, base + 86400 * 9, "-3 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        r.sim.ClearCalls();
        ASSERT_TRUE(r.qd->StartPlayback(r.client, c.time, 1, c.speed, c.mode));
        // The seek calls are checked as soon as the play call has come, so the worker has to seek
        // before it starts to play.
        ASSERT_TRUE(r.sim.WaitForCalls("play"));
        EXPECT_EQ(r.sim.ArgsOf("play"), std::vector<std::string>{c.play});
        const win::SYSTEMTIME t = Local(c.time);
        if (c.seeks) {
            // For the second case this is "2024 3 9" with "17 0 -1" for the minute: the seek goes
            // to a whole minute and the seconds are not passed on.
            EXPECT_EQ(r.sim.ArgsOf("SetDate"),
                      std::vector<std::string>{std::to_string(t.wYear) + " " + std::to_string(t.wMonth) + " " +
                                               std::to_string(t.wDay)});
            EXPECT_EQ(r.sim.ArgsOf("SetMinuteEx"),
                      std::vector<std::string>{std::to_string(t.wHour) + " " + std::to_string(t.wMinute) + " -1"});
        } else {
            EXPECT_TRUE(r.sim.ArgsOf("SetDate").empty());
        }
        EXPECT_EQ(r.sim.ArgsOf("SetDisplayMode").back(), "0 0") << "one camera shown alone";
    }
    r.qd->StopPlayback();
    // The calls were last cleared before the final case, whose own play is the first, so the stop
    // is the second.
    ASSERT_TRUE(r.sim.WaitForCalls("play", 2));
    EXPECT_EQ(r.sim.ArgsOf("play").back(), "0 0");
}

TEST(QdWorkerPlay, APlayRequestSoonAfterASeekWaitsForTheRestOfHalfASecond) {
    win::CManualClock clock;
    win::SetClock(&clock);
    {
        // The rig lives in an inner block so that its worker is gone before the manual clock is
        // taken away from the process.
        WorkerRig r;
        // Declared after the rig and so destroyed before it: the clock is released first, and a
        // worker still waiting on it can finish when the rig shuts down, even if an assertion left
        // the test early.
        qdtest::ReleaseClockAtEnd release{clock};
        r.flags.m_nScreenMode.store(SCREEN_PLAYBACK);
        r.W().SetMode(QD_STATE_SEARCH);
        r.W().Seek(Local(1710000000), -1, 1);
        clock.Advance(200);
        // Other waits on the clock may already be open, so the worker's pause is recognised by one
        // waiter more than before the request.
        const int waiting = clock.Waiters();
        r.qd->StartPlayback(r.client, 1710000000, 3, 8, 4);
        ASSERT_TRUE(clock.WaitForWaiters(waiting + 1, 10000));
        EXPECT_TRUE(r.sim.ArgsOf("play").empty());
        // 200 + 299 = 499 ms since the seek, one short of the half second; the next step of 1 ms
        // reaches 500 and lets the play through.
        clock.Advance(299);
        EXPECT_TRUE(r.sim.ArgsOf("play").empty());
        clock.Advance(1);
        ASSERT_TRUE(r.sim.WaitForCalls("play"));
        EXPECT_EQ(r.sim.ArgsOf("SetDisplayMode").back(), "5 0") << "two cameras";
    }
    win::SetClock(nullptr);
}

TEST(QdWorkerPlay, AnUnansweredStepWaitsThirtySecondsOfTheClock) {
    qdtest::CThreadWaitClock clock;
    win::SetClock(&clock);
    {
        WorkerRig r;
        // The destructor of a future made by std::async waits for its task. Standing above the
        // release, it is destroyed after it, so a failed assertion cannot leave the test hanging
        // on a step that waits for a clock nobody moves.
        std::future<void> done;  // joined after the clock was released
        qdtest::ReleaseClockAtEnd release{clock};
        // The recorder takes the step but sends no answer, so the time limit is all that can end
        // the wait.
        r.sim.SetStepAnswers(0);
        std::promise<std::thread::id> stepper;
        done = std::async(std::launch::async, [&] {
            stepper.set_value(std::this_thread::get_id());
            r.W().StepMonth(2024, 5, 1);
        });
        // The time moves once the stepping thread waits, and only then.
        ASSERT_TRUE(clock.WaitForThread(stepper.get_future().get(), 10000));
        clock.Advance(29999);
        // A short wait in real time gives the stepping thread a chance to return too early; at
        // 29999 ms it must still be waiting.
        EXPECT_EQ(done.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
        clock.Advance(1);
        done.get();
        // A single SetMonth: when the time runs out the step gives up and is not sent again.
        EXPECT_EQ(r.sim.ArgsOf("SetMonth"), std::vector<std::string>{"2024 5"});
    }
    win::SetClock(nullptr);
}

TEST(QdWorkerPlay, TheEndNoticeShowsItsResultAndStopsThePane) {
    WorkerRig r;
    r.flags.m_nScreenMode.store(SCREEN_PLAYBACK);
    // Camera 0 has to be in a visible tile, since the test expects the pane with number 0 to be
    // stopped.
    r.store->GetTileMap().AssignCameraToTile(0, 0, 0);
    r.store->GetTileMap().UpdateVisibleTiles();
    struct Case {
        uint32_t time;
        int pictures;
        win::WPARAM code;
    };
    const uint32_t midnight = 1710025200;  // 2024-03-10 00:00:00 local
    // The result depends on the time of day where playback ends: 23:59 gives 9, exactly 00:00
    // gives 10 and 02:00 gives 6. The last case is at 01:00 with no pictures and gives 6 too.
    for (const Case& c :
         {Case{midnight - 60, 1, 9}, Case{midnight, 1, 10}, Case{midnight + 7200, 1, 6}, Case{midnight + 3600, 0, 6}}) {
        SCOPED_TRACE(c.code);
        r.sim.SetPlayback(c.pictures, 1);
        // Messages pile up over the cases and code 6 comes twice, so each case waits for one more
        // message than before and then looks at the last.
        const size_t before = r.Posted(WM_SHOW_RESULT).size();
        r.qd->StartPlayback(r.client, c.time, 1, 2, 4);
        ASSERT_TRUE(r.Wait([&] { return r.Posted(WM_SHOW_RESULT).size() > before; }));
        EXPECT_EQ(r.Posted(WM_SHOW_RESULT).back(), (Message{WM_SHOW_RESULT, c.code, 0}));
        EXPECT_TRUE(r.Wait([&] { return r.viewHost.Called("StopPanePlayback 0"); }));
    }
}

// ---- recorded days and minutes ----

TEST(QdWorkerTables, RecordedDaysAndMinutesFromTheStoredTables) {
    WorkerRig r;
    std::vector<uint8_t> month(36, 0);
    // The day numbers start at byte 4, and 4 + 32 makes the 36 bytes. The many zero entries must
    // not mark day 0, and 200 is no day and must not be written past the end of the 32 results.
    month[4] = 1, month[5] = 5, month[6] = 31, month[7] = 200;
    r.W().StoreMonthInfo(month.data());
    uint8_t days[32];
    r.W().GetRecordedDays(days);
    for (int d = 0; d < 32; ++d) EXPECT_EQ(days[d], d == 1 || d == 5 || d == 31 ? 1 : 0) << d;
    // A null table clears the stored days instead of leaving the previous month's in place.
    r.W().StoreMonthInfo(nullptr);
    r.W().GetRecordedDays(days);
    EXPECT_EQ(std::count(days, days + 32, 0), 32);

    std::vector<uint8_t> table(CQDWorker::kMinuteTableSize, 0);
    // A minute takes 72 bytes: an 8-byte camera mask and then one flag byte for each of 64
    // cameras. The flag of camera 23 in minute 600 is thus at 600 * 72 + 8 + 23 = 43231.
    auto minute = [&](int m, uint64_t mask, std::initializer_list<std::pair<int, uint8_t>> flags) {
        std::memcpy(&table[size_t(m) * 72], &mask, 8);
        for (const auto& [camera, flag] : flags) table[size_t(m) * 72 + 8 + camera] = flag;
    };
    struct Case {
        uint8_t flag, value;
    };
    // Read together: flag 0 gives 2, flag 16 takes that 2 away, and flag 64 adds 32, so 64 gives
    // 34 and 80 (64 + 16) gives 32. Flag 4 wins over 2, which is why 6 gives 4 and not 8.
    const Case cases[] = {{64, 34}, {0, 2}, {80, 32}, {4, 4}, {6, 4}, {2, 8}, {1, 2}, {16, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) minute(int(i), 1, {{0, cases[i].flag}});
    minute(600, (1ull << 23) | (1ull << 30), {{23, 4}, {30, 4}});
    minute(601, 0, {{0, 4}});  // no camera recorded: skipped
    r.W().StoreMinuteTable(table.data());
    // 36000 bytes are 24 rows of 1500. Filling them with 0xEE makes every byte that the call fails
    // to write show up. Camera 30 in minute 600 would land at 45600, beyond the buffer, so the
    // camera count of 64 must be cut to 24.
    std::vector<uint8_t> out(36000, 0xEE);
    r.W().GetRecordedMinutes(out.data(), 64);  // cameras above 23 have no row
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].value) << int(cases[i].flag);
    EXPECT_EQ(out[23 * 1500 + 600], 4);
    EXPECT_EQ(out[601], 0);
    // A day has 1440 minutes and a row 1500 bytes, so the last 60 bytes of each row belong to no
    // minute.
    EXPECT_EQ(out[1440], 0) << "the stride's tail stays 0";
    EXPECT_TRUE(r.sim.WaitForCalls("GetDuplicatedIndexCount", 2)) << "flags 64 and 80";
    // A camera count of 0 still clears the whole buffer, so a caller does not go on showing old
    // minutes.
    r.W().GetRecordedMinutes(out.data(), 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 36000);
    r.W().StoreMinuteTable(nullptr);
    r.W().GetRecordedMinutes(out.data(), 24);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 36000);
    // Each table was stored twice, once with data and once as null, and a null table posts its
    // event as well.
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_TIME_SEARCH, 2));
    EXPECT_TRUE(r.WaitForEvent(QD_EVENT_MONTH_INFO, 2));
}

TEST(QdWorkerTables, TheRecordersStepAnswersFillTheTablesBeforeTheWaitEnds) {
    WorkerRig r;
    std::vector<uint8_t> month(36, 0);
    month[4] = 12;
    r.sim.SetMonthInfo(month);
    // StepMonth returns only after the recorder's answer has been stored, which is why the days
    // can be read on the next line without waiting for an event.
    r.W().StepMonth(2024, 3, 1);
    uint8_t days[32];
    r.W().GetRecordedDays(days);
    EXPECT_EQ(days[12], 1);
}

// ---- setup ----

TEST(QdWorkerSetup, LoadAndUploadRoundTripThroughTheParser) {
    WorkerRig r;
    SITE_INFO& info = *r.store->GetSiteInfo(0);
    // Width 1 is a marker no format produces: it shows which cameras the load changed and which it
    // left alone.
    info.Camera[0].wWidth = 1;
    info.Camera[1].wWidth = 1;
    r.qd->RequestSiteInfo(r.client, QD_PART_PROFILE, 0);  // makes the parser
    // The worker makes it after the request's wait has ended (it ends when
    // the worker takes the request).
    ASSERT_TRUE(win::PumpWaitFor([&] { return r.qd->GetParserType(r.client) == 12; }, 10000));
    // Set after the parser is there, because the profile request writes the model index itself and
    // would overwrite a value set earlier.
    info.Device.dwModelIndex = 11;
    info.Device.wChannelCount = 4, info.Device.wAudioCount = 2, info.Device.byInputCount = 4;
    info.Device.byOutputCount = 2;

    r.sim.SendSetupFile("model=TK8557\nresolution=3\n");
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_SETUP_LOADED));
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_CAMERA_STATE));
    {
        // The worker thread adds to the list of loads, so the test reads it under the same lock.
        std::lock_guard<std::mutex> g(r.parsers.lock);
        ASSERT_EQ(r.parsers.loads.size(), 1u);
        const auto& load = r.parsers.loads[0];
        EXPECT_EQ(win::Utf16ToUtf8(load.path), r.work.path() + "/temp/remotesetup.ini_0");
        // The first four counts are those set above: channels, audio, inputs and outputs.
        EXPECT_EQ((std::array<uint32_t, 6>{load.counts[0], load.counts[1], load.counts[2], load.counts[3],
                                           load.counts[4], load.counts[5]}),
                  (std::array<uint32_t, 6>{4, 2, 4, 2, 1, 0}))
            << "model kind 1 for model 11";
    }
    EXPECT_EQ(r.qd->GetParserType(r.client), 11);
    EXPECT_EQ(info.Camera[0].wWidth, 704);
    EXPECT_EQ(info.Camera[0].wHeight, 576);
    EXPECT_EQ(info.Camera[1].wWidth, 1) << "code 0 leaves the size";

    std::vector<uint8_t> block(sizeof(QD_SETUP_DATA));
    ASSERT_TRUE(r.qd->GetSetupBlock(r.client, block.data()));
    // Uploading must take its values from the changed block: the recorder gets resolution=2,
    // although the file that was loaded said 3.
    reinterpret_cast<QD_SETUP_DATA*>(block.data())->cameras[0].resolution = 2;
    reinterpret_cast<QD_SETUP_DATA*>(block.data())->ptz[3].repeatMs = 250;
    ASSERT_TRUE(r.qd->PutSetupBlock(r.client, block.data()));
    EXPECT_EQ(r.qd->GetPtzRepeatInterval(r.client, 3), 250);
    // An index past the last PTZ entry gives 0 instead of reading beyond the block.
    EXPECT_EQ(r.qd->GetPtzRepeatInterval(r.client, 16), 0);
    r.qd->UploadSetupData(r.client);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_SETUP_SENT));
    EXPECT_EQ(r.sim.UploadedSetup(), "resolution=2\n");
    // The upload goes through the same file that the load used, so it replaces what the recorder
    // had sent.
    EXPECT_EQ(r.sim.ArgsOf("SendSetupData"), std::vector<std::string>{r.work.path() + "/temp/remotesetup.ini_0"});
}

TEST(QdWorkerSetup, ALoadWithoutParserStillAppliesTheBlocksFormats) {
    WorkerRig r;
    std::vector<uint8_t> block(sizeof(QD_SETUP_DATA), 0);
    auto* setup = reinterpret_cast<QD_SETUP_DATA*>(block.data());
    struct Case {
        uint32_t code;
        uint8_t standard;
        uint16_t width, height;
    };
    // The code sets the width, 352 for 1 and 704 for 2 and 3. The standard sets the height: 288
    // lines with 1 against 240 with 0, and code 3 doubles that, as in 2 * 240 = 480.
    const Case cases[] = {{1, 1, 352, 288}, {1, 0, 352, 240}, {2, 1, 704, 288}, {2, 0, 704, 240}, {3, 0, 704, 480}};
    for (size_t c = 0; c < std::size(cases); ++c) {
        setup->cameras[c].resolution = cases[c].code;
        setup->cameras[c].videoStandard = cases[c].standard;
        setup->cameras[c].quality = 3;
    }
    r.qd->PutSetupBlock(r.client, block.data());
    r.qd->RequestSetupData(r.client);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_SETUP_LOADED));
    const SITE_INFO& info = *r.store->GetSiteInfo(0);
    for (size_t c = 0; c < std::size(cases); ++c) {
        EXPECT_EQ(info.Camera[c].wWidth, cases[c].width) << c;
        EXPECT_EQ(info.Camera[c].wHeight, cases[c].height) << c;
        EXPECT_EQ(info.Camera[c].byQuality, 3) << c;
    }
    r.qd->UploadSetupData(r.client);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_SETUP_SENT));
    // Without a parser nothing is written, yet the sent event is still posted, so that event alone
    // does not prove that a setup file was saved.
    EXPECT_TRUE(r.parsers.saves.empty());
}

// ---- recorder time and event log ----

TEST(QdWorker, TheRecordersTimeGoesToTheViewAsItsRecord) {
    WorkerRig r;
    const win::SYSTEMTIME now{2024, 7, 2, 16, 12, 30, 45, 0};
    r.sim.SetSystemTime(now, 3, 4);
    r.qd->RequestServerTime(r.client);
    ASSERT_TRUE(r.Wait([&] { return r.viewHost.Called("PostTimeZoneInfo"); }));
    const auto records = r.viewHost.TimeRecords();
    ASSERT_EQ(records.size(), 1u);
    // The record is 60 bytes long: the 16 bytes of the time and then zeros. The 3 and 4 given to
    // the recorder with the time do not appear in it.
    std::vector<uint8_t> expected(60, 0);
    std::memcpy(expected.data(), &now, sizeof now);
    EXPECT_EQ(records[0], expected);
}

TEST(QdWorkerEventLog, DayListThenTheDaysRecords) {
    WorkerRig r;
    // The model has to be set by hand, since no site information is requested here and the name of
    // type 18 depends on it.
    r.store->GetSiteInfo(0)->Device.dwModelIndex = 11;
    r.sim.SetLogDays("2024.3.2\n2024.4.3\n2024.3.20\nxx");
    r.sim.SetLogFile("08:15:00 18 Check\n09:00:01 03 admin\nbroken\n");
    const win::SYSTEMTIME date{2024, 3, 3, 20, 0, 0, 0, 0};
    r.qd->RequestLogList(r.client, date);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_LOG_DAYS));
    uint8_t flags[32];
    r.qd->GetLogFlags(r.client, flags);
    // The list's bits arrive as one byte per day. Only 2 and 20 are set: 2024.4.3 is another month
    // and "xx" is no date.
    for (int d = 0; d < 32; ++d) EXPECT_EQ(flags[d], d == 2 || d == 20 ? 1 : 0) << d;

    r.qd->StartLogSearch(r.client, date);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_LOG_RECORDS));
    std::vector<std::vector<uint8_t>> list;
    r.qd->GetLogResults(r.client, &list);
    ASSERT_EQ(list.size(), 2u);
    QD_LOG_RECORD first;
    // The results come as plain bytes; the copy gives a properly aligned record to read from.
    std::memcpy(&first, list[0].data(), sizeof first);
    EXPECT_EQ(Narrow(first.szName), "Run HDD Checked!");
    EXPECT_EQ(first.time.wDay, 20);
    EXPECT_EQ(first.time.wHour, 8);

    // A file that cannot be read leaves the list empty and is still told.
    std::filesystem::remove(r.work.path() + "/temp/remotelog.ini_0");
    r.qd->ParseLogFile(r.client);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_LOG_RECORDS, 2));
    list.clear();
    r.qd->GetLogResults(r.client, &list);
    EXPECT_TRUE(list.empty());
}

// ---- export ----

struct ExportRig : WorkerRig {
    ExportRig() {
        // Cameras 2 and 8. The export takes a single camera, and the tests expect the lower one,
        // 2.
        job.dwCameraMask = 0x4 | 0x100;
        job.dwStartTime = 1710000000;  // 2024-03-09 17:00:00 local
        job.dwEndTime = 1710000000 + 600;
        job.strTargetPath = win::Utf8ToUtf16(work.path() + "/export.avi");
    }
    EXPORT_JOB job;
};

TEST(QdWorkerExport, AStartedExportPlaysAndTheRecorderWritesTheAvi) {
    ExportRig r;
    r.job.dwOption = 1;
    r.sim.SetAviWriter(5, 0);
    ASSERT_TRUE(r.qd->StartExport(r.client, &r.job));
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_EXPORT_DONE));
    win::SYSTEMTIME start{}, end{};
    // The writer is given the last minute to include, not the end itself: a job from 17:00 to
    // 17:10 is passed as "17 0 17 9".
    const time_t s = r.job.dwStartTime, e = r.job.dwEndTime - 60;
    CCommonAPI::ConvertTimetToSystemtime(&start, &s);
    CCommonAPI::ConvertTimetToSystemtime(&end, &e);
    EXPECT_EQ(
        r.sim.ArgsOf("StartAviWriter"),
        std::vector<std::string>{"9 2 " + std::to_string(start.wHour) + " " + std::to_string(start.wMinute) + " " +
                                 std::to_string(end.wHour) + " " + std::to_string(end.wMinute) + " 524288000 " +
                                 std::to_string(0x3334706D) + " " + r.work.path() + "/export.avi"});
    EXPECT_EQ(r.sim.ArgsOf("play"), std::vector<std::string>{"2 3"});
    EXPECT_EQ(r.sim.ArgsOf("SetPlayTime").size(), 1u);
    EXPECT_TRUE(r.Wait([&] { return !r.W().IsWatchdogRunning(); })) << "the finished export stopped it";
    ASSERT_EQ(r.sim.AviWritten(), r.work.path() + "/export.avi");

    // Needs ffprobe on the machine. Its error output goes to the same file, so a complaint about
    // the AVI makes the comparison fail, and the single expected line also shows that there is one
    // video stream and no other.
    const std::string command = "ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 '" +
                                r.sim.AviWritten() + "' > '" + r.work.path() + "/probe.txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream probe(r.work.path() + "/probe.txt");
    std::string text((std::istreambuf_iterator<char>(probe)), {});
    EXPECT_EQ(text, "video,176,144\n");
}

TEST(QdWorkerExport, ProgressRestartsTheCountAndAStallStopsAfterMoreThanAHundredTicks) {
    win::CManualClock clock;
    win::SetClock(&clock);
    {
        ExportRig r;
        qdtest::ReleaseClockAtEnd release{clock};
        r.sim.SetAviWriter(0, 1);
        ASSERT_TRUE(r.qd->StartExport(r.client, &r.job));
        ASSERT_TRUE(r.sim.WaitForCalls("play"));
        // The clock may move only once the watchdog runs; a period that passes earlier would give
        // no tick and upset the counts below.
        ASSERT_TRUE(r.Wait([&] { return r.W().IsWatchdogRunning(); }));
        // One tick of the timer for each 100 ms of the clock.
        auto tick = [&](int count) {
            clock.Advance(CQDWorker::kWatchdogPeriodMs);
            return r.Wait([&] { return r.W().GetWatchdogCount() == count || !r.W().IsWatchdogRunning(); });
        };
        for (int i = 1; i <= 60; ++i) ASSERT_TRUE(tick(i)) << i;
        // Sent at a count of 60: if progress did not restart the count, the 101 ticks that follow
        // would run into the limit early.
        r.sim.SendEvent(QD_EVT_STATUS, 7);  // progress
        ASSERT_TRUE(r.Wait([&] { return r.W().GetWatchdogCount() == 0; }));
        // The count reaches 101 with the export still running; the stop comes with the tick after
        // that, the 102nd, or 10.2 seconds after the last progress.
        for (int i = 1; i <= 101; ++i) ASSERT_TRUE(tick(i)) << i;
        EXPECT_TRUE(r.W().IsWatchdogRunning()) << "a hundred ticks without progress are allowed";
        EXPECT_TRUE(r.sim.ArgsOf("StopAviWriter").empty());
        clock.Advance(CQDWorker::kWatchdogPeriodMs);
        ASSERT_TRUE(r.WaitForEvent(QD_EVENT_EXPORT_FAILED));
        // Read right after the event, so the watchdog has to be stopped before the failure is
        // posted.
        EXPECT_FALSE(r.W().IsWatchdogRunning());
        EXPECT_EQ(r.sim.ArgsOf("StopAviWriter").size(), 1u);
        clock.Advance(10 * CQDWorker::kWatchdogPeriodMs);
        EXPECT_EQ(r.W().GetWatchdogCount(), 0) << "no tick after the stop";
    }
    win::SetClock(nullptr);
}

TEST(QdWorkerExport, AWriterThatDoesNotStartIsStoppedAndReported) {
    ExportRig r;
    r.sim.SetResult("StartAviWriter", 0);
    ASSERT_TRUE(r.qd->StartExport(r.client, &r.job));
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_EXPORT_FAILED));
    // The writer is stopped even though its start failed, and neither play nor the watchdog is
    // begun.
    EXPECT_EQ(r.sim.ArgsOf("StopAviWriter").size(), 1u);
    EXPECT_TRUE(r.sim.ArgsOf("play").empty());
    EXPECT_FALSE(r.W().IsWatchdogRunning());
    EXPECT_EQ(r.sim.ArgsOf("StartAviWriter")[0].substr(0, 4), "1 2 ") << "mode 1 without the option; camera 2";

    // A target path too long for the library is not cut to another file.
    r.sim.SetResult("StartAviWriter", 1);
    r.job.strTargetPath = win::Utf8ToUtf16(r.work.path() + "/" + std::string(300, 'a') + ".avi");
    r.qd->StartExport(r.client, &r.job);
    ASSERT_TRUE(r.WaitForEvent(QD_EVENT_EXPORT_FAILED, 2));
    // Still the one call from the first attempt: the long path is turned down before the library
    // is asked, and the failure is reported just the same.
    EXPECT_EQ(r.sim.ArgsOf("StartAviWriter").size(), 1u);
}

}  // namespace
}  // namespace orvik
