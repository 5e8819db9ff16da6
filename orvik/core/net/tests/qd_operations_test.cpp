// The QD client's operations and callback events: the PTZ and speed tables,
// what reaches the worker and the protocol client, playback state, the
// events that change something and those that change nothing, user rights,
// and requests that outlive or outwait their poster.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "orvik/core/net/export_job.h"
#include "orvik/core/net/tests/qd_test_env.h"
#include "orvik/core/search_records.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"

namespace orvik {
namespace {

using qdtest::kUnboundedMs;
using qdtest::ReleaseClockAtEnd;
using qdtest::Rig;
using Message = testutil::RecordingTarget::Message;

// Reads the bytes of a recorded request as a T. A wrong size fails the test, but only the smaller
// of the two sizes is copied, so a short request leaves the rest of the struct zero and a long one
// doesn't write past it.
template <typename T>
T As(const clienthost::CRecordingQdWorker::Request& r) {
    T out{};
    EXPECT_EQ(r.data.size(), sizeof out);
    std::memcpy(&out, r.data.data(), std::min(sizeof out, r.data.size()));
    return out;
}

// Logs in while it is constructed, so a test starts with one entry and its worker. W dereferences
// the worker and may be used only while that worker exists.
struct OpsRig : Rig {
    OpsRig() { client = LogIn(); }
    clienthost::CRecordingQdWorker& W() { return *Worker(); }
    uintptr_t client = 0;
};

TEST(QdTables, PtzCodesAndSpeeds) {
    const int ptz[] = {39, 40, 38, 37, 33, 34, 36, 35,   41,   42,   43,   44, 16,   17,   -1,
                       -1, -1, -1, -1, -1, 66, 65, 4099, 4097, 4098, 4100, 48, 4113, 4114, 4115};
    // The table is indexed by code - 511: 511 gives 39, 538 is entry 27 and gives 4113, and 540 is
    // the last, entry 29. Codes 525 to 530 lie within the range but have no counterpart, so they
    // give -1 just like codes outside it.
    for (int code = 511; code <= 540; ++code) EXPECT_EQ(CServerControlQD::MapPtzCode(code), ptz[code - 511]) << code;
    for (int code : {0, 501, 510, 541, 9999}) EXPECT_EQ(CServerControlQD::MapPtzCode(code), -1) << code;
    // The two directions are not mirror images: 2, 4 and 8 give 2, 3 and 4, but -2, -4 and -8 give
    // -1, -2 and -3. A speed outside these six, 1 and -1 included, gives 0.
    const std::pair<int, int> speeds[] = {{-8, -3}, {-4, -2}, {-2, -1}, {2, 2},  {4, 3}, {8, 4},
                                          {3, 0},   {1, 0},   {0, 0},   {16, 0}, {-1, 0}};
    for (const auto& [speed, code] : speeds) EXPECT_EQ(CServerControlQD::MapSpeedCode(speed), code) << speed;
}

TEST(QdOperations, PtzCommandsGoToTheWorkerWithTheLibrarysCode) {
    OpsRig r;
    // Three ways to have no code: 525 maps to -1, "abc" is not a number and null has no text. Each
    // returns 0 and posts nothing, so the two requests counted below come from 511 and 538.
    EXPECT_EQ(r.qd->SendPtzCommand(r.client, "525", 1, 7), 0);
    EXPECT_EQ(r.qd->SendPtzCommand(r.client, "abc", 1, 7), 0);
    EXPECT_EQ(r.qd->SendPtzCommand(r.client, nullptr, 1, 7), 0);
    EXPECT_EQ(r.qd->SendPtzCommand(r.client, "511", 2, 7), 1);
    EXPECT_EQ(r.qd->SendPtzCommand(r.client, "538", 3, 5), 1);
    ASSERT_TRUE(r.W().WaitForRequests(2));
    const auto requests = r.W().RequestsOf(QD_MSG_PTZ);
    ASSERT_EQ(requests.size(), 2u) << "code 525 posted nothing";
    const auto first = As<QD_PTZ_REQUEST>(requests[0]);
    EXPECT_EQ(first.dwCode, 39u);
    EXPECT_EQ(first.dwCamera, 2u);
    // The caller passes 2 and 7, which arrive as camera and value. The speed of 3 is no argument
    // of the call; the client fills it in.
    EXPECT_EQ(first.dwSpeed, 3u);
    EXPECT_EQ(first.dwValue, 7u);
    EXPECT_EQ(As<QD_PTZ_REQUEST>(requests[1]).dwCode, 4113u);
}

TEST(QdOperations, RequestsCarryTheirDataToTheWorker) {
    OpsRig r;
    EXPORT_JOB job;
    const win::SYSTEMTIME date{2024, 7, 0, 9, 0, 0, 0, 0};
    // The order of these eight calls matters, because the checks below find each request by its
    // position. The notify flag 0x101 is chosen for its low byte of 1: passed on whole, it would
    // arrive as 257.
    ASSERT_EQ(r.qd->RequestSiteInfo(r.client, 8, 0x101), 1);
    ASSERT_EQ(r.qd->StartExport(r.client, &job), 1);
    ASSERT_EQ(r.qd->StopExport(r.client), 1);
    ASSERT_EQ(r.qd->RequestSetupData(r.client), 1);
    ASSERT_EQ(r.qd->UploadSetupData(r.client), 1);
    ASSERT_EQ(r.qd->RequestLogList(r.client, date), 1);
    ASSERT_EQ(r.qd->StartLogSearch(r.client, date), 1);
    ASSERT_EQ(r.qd->ParseLogFile(r.client), 1);
    ASSERT_TRUE(r.W().WaitForRequests(8));
    const auto q = r.W().Requests();
    EXPECT_EQ(q[0].message, QD_MSG_SITE_INFO);
    EXPECT_EQ(As<QD_SITE_INFO_REQUEST>(q[0]).dwParts, 8u);
    EXPECT_EQ(As<QD_SITE_INFO_REQUEST>(q[0]).dwNotify, 1u) << "the low byte of the notify flag";
    EXPECT_EQ(As<QD_EXPORT_REQUEST>(q[1]).dwMode, 1u);
    EXPECT_NE(As<QD_EXPORT_REQUEST>(q[1]).pJob, nullptr);
    // The job is a local of the caller and could be gone by the time the worker reads the request.
    EXPECT_NE(As<QD_EXPORT_REQUEST>(q[1]).pJob, &job) << "the request carries its own copy of the job";
    EXPECT_EQ(As<QD_EXPORT_REQUEST>(q[2]).dwMode, 0u);
    EXPECT_EQ(As<QD_EXPORT_REQUEST>(q[2]).pJob, nullptr);
    EXPECT_EQ(As<QD_SETUP_REQUEST>(q[3]).dwMode, 1u);
    EXPECT_EQ(As<QD_SETUP_REQUEST>(q[4]).dwMode, 2u);
    // The three log calls share one message and differ in the mode: 0 asks for the list, 10 starts
    // the search and 11 parses the file.
    const uint32_t modes[] = {0, 10, 11};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q[5 + i].message, QD_MSG_EVENTLOG);
        EXPECT_EQ(As<QD_EVENTLOG_REQUEST>(q[5 + i]).dwMode, modes[i]);
    }
    EXPECT_EQ(As<QD_EVENTLOG_REQUEST>(q[5]).date.wDay, 9);

    r.qd->SetAlarm(r.client, 2, 1);
    EXPECT_EQ(r.qd->RequestServerTime(r.client), 1);
    // Messages posted to a thread are taken in order, so once 4186 has been handled, the 4136
    // posted before it by SetAlarm has been handled as well.
    ASSERT_TRUE(r.W().WaitForCall("Message 4186"));
    EXPECT_TRUE(r.W().Called("Message 4136 2 1"));
    ASSERT_EQ(r.qd->StartTalk(r.client), 1);
    EXPECT_EQ(r.qd->RequestServerTime(r.client), 0) << "not while talking";
    EXPECT_EQ(r.qd->StopTalk(r.client), 1);
    EXPECT_EQ(r.qd->RequestServerTime(r.client), 1);
}

TEST(QdOperations, AClientWithoutEntryGetsNothing) {
    OpsRig r;
    const uintptr_t stranger = r.client + 64;
    EXPORT_JOB job;
    const win::SYSTEMTIME date{2024, 7, 0, 9, 0, 0, 0, 0};
    uint8_t days[32], buffer[36000];
    // The fill makes the later check meaningful: a 0 in the first byte can then only come from
    // GetLogFlags clearing the buffer, not from its earlier content.
    std::memset(days, 0xEE, sizeof days);
    std::vector<std::vector<uint8_t>> logs;
    // These calls share 0 as their refusal, so one loop checks them, and the index it prints on
    // failure is the position in this list. GetParserType and Logout are checked apart because
    // they answer an unknown client with -1 and 1.
    const int results[] = {
        r.qd->RequestSiteInfo(stranger, 8, 0),
        r.qd->SendPtzCommand(stranger, "511", 0, 0),
        r.qd->StartExport(stranger, &job),
        r.qd->StopExport(stranger),
        r.qd->RequestRecordTable(stranger, date),
        r.qd->SetAudioListen(stranger, 0, 1),
        r.qd->StartTalk(stranger),
        r.qd->StopTalk(stranger),
        r.qd->GetDuplicateCount(stranger, 1, 2),
        r.qd->RequestSetupData(stranger),
        r.qd->UploadSetupData(stranger),
        r.qd->GetSetupBlock(stranger, buffer),
        r.qd->PutSetupBlock(stranger, buffer),
        r.qd->RequestServerTime(stranger),
        r.qd->GetPtzRepeatInterval(stranger, 0),
        int(r.qd->GetWorkerState(stranger)),
        r.qd->RequestLogList(stranger, date),
        r.qd->StartLogSearch(stranger, date),
        r.qd->ParseLogFile(stranger),
        r.qd->SeekPlayback(stranger, 1700000000, 1),
        r.qd->SearchByTime(stranger, 1700000000),
        r.qd->RequestLiveVideo(stranger, 1),
        r.qd->StopLiveVideo(stranger),
        r.qd->SendSoftwareUpdate(stranger, u"a.upgrade"),
        r.qd->StartPlayback(stranger, 1700000000, 1, 2, 4),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 0) << i;
    EXPECT_EQ(r.qd->GetParserType(stranger), -1);
    r.qd->SetAlarm(stranger, 1, 1);
    r.qd->SetWorkerState(stranger, QD_STATE_EXPORT, 1);
    r.qd->GetLogFlags(stranger, days);
    EXPECT_EQ(days[0], 0);
    r.qd->GetLogResults(stranger, &logs);
    r.qd->GetRecordedDays(stranger, days);
    EXPECT_EQ(r.qd->Logout(stranger), 1);

    // The real client is still logged in, so this also shows that a call for an unknown handle
    // doesn't fall through to the only entry there is.
    EXPECT_TRUE(r.W().Requests().empty());
    EXPECT_FALSE(r.W().Called("Message"));
    EXPECT_FALSE(r.W().Called("SetWorkerState"));
    EXPECT_EQ(r.qd->GetConnectionCount(), 1);
}

TEST(QdOperations, PlaybackStateSpeedAndAudio) {
    OpsRig r;
    EXPECT_EQ(r.qd->StartPlayback(r.client, 1700000000, 0x5, 4, 4), 0) << "only in search mode";
    r.flags.m_nScreenMode = SCREEN_PLAYBACK;
    // The screen mode is right by now, so only the export state of the worker can refuse this
    // call.
    r.W().m_state = QD_STATE_EXPORT;
    EXPECT_EQ(r.qd->StartPlayback(r.client, 1700000000, 0x5, 4, 4), 0) << "not while exporting";
    r.W().m_state = 0;

    ASSERT_EQ(r.qd->StartPlayback(r.client, 1700000000, 0x5, 4, 5), 1);
    QD_PLAY_STATE s = r.qd->GetPlayState();
    EXPECT_EQ(s.bActive, 1);
    EXPECT_EQ(s.hClient, r.client);
    EXPECT_EQ(s.dwCameraMask, 0x5u);
    // The speed 4 passed in is stored as its code from the speed table, which is 3.
    EXPECT_EQ(s.nSpeedCode, 3);
    EXPECT_EQ(s.nDirection, -2);
    win::SYSTEMTIME local{};
    ASSERT_TRUE(TimeTToSystemTime(&local, 1700000000));  // TZ of the test program
    EXPECT_EQ(s.position.wHour, local.wHour);
    // This instant falls on a Tuesday or a Wednesday in every time zone, so 0 is not its real
    // weekday. The position leaves that field cleared, and code that needs the weekday has to work
    // it out from the date.
    EXPECT_EQ(s.position.wDayOfWeek, 0);
    EXPECT_EQ(r.W().GetWorkerState() & QD_STATE_MODE_BITS, QD_STATE_SEARCH);
    ASSERT_TRUE(r.W().WaitForCall("Message 4166 0 0"));
    EXPECT_TRUE(r.W().Called("SetMode 2"));

    r.qd->SetPlaybackSpeed(3);
    EXPECT_EQ(r.qd->GetPlayState().nSpeedCode, 0);
    ASSERT_TRUE(r.W().WaitForCall("Message 4166 1 0"));
    // Speed 3 before and speed 1 now both map to code 0. The comparison is made on the code and
    // not on the speed, so the worker isn't told twice.
    r.qd->SetPlaybackSpeed(1);  // the same code again: nothing
    r.qd->SetPlaybackAudio(r.client, 2, 1);
    r.qd->SetPlaybackAudio(r.client, 2, 1);      // unchanged: nothing
    r.qd->SetPlaybackAudio(r.client + 8, 1, 0);  // not the playing client
    s = r.qd->GetPlayState();
    EXPECT_EQ(s.bAudio, 1);
    EXPECT_EQ(s.nAudioCamera, 2);

    r.qd->SelectDuplicate(r.client, 3);
    EXPECT_EQ(r.qd->GetDuplicateIndex(), 3);
    // Stopping also drops the chosen duplicate, back to -1, so the choice has to be made again for
    // the next playback.
    r.qd->StopPlayback();
    EXPECT_EQ(r.qd->GetPlayState().bActive, 0);
    EXPECT_EQ(r.qd->GetPlayState().hClient, 0u);
    EXPECT_EQ(r.qd->GetDuplicateIndex(), -1);
    r.qd->StopPlayback();  // not playing: nothing
    // Start, the speed change, the audio change and the stop.
    ASSERT_TRUE(r.Wait([&] {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the text, which makes
        // this a test for the prefix whatever parameters follow the number.
        for (const std::string& c : r.W().Calls()) n += c.rfind("Message 4166", 0) == 0;
        return n == 4;
    }));
}

TEST(QdOperations, LiveVideoListenTalkAndUpdate) {
    OpsRig r;
    r.W().m_state = QD_STATE_EXPORT;
    EXPECT_EQ(r.qd->RequestLiveVideo(r.client, 0x3), 0);
    r.W().m_state = 0;
    // An empty camera mask returns 0 like a refusal, yet by then the worker has been switched to
    // mode 1. A return of 0 therefore doesn't mean that nothing happened.
    EXPECT_EQ(r.qd->RequestLiveVideo(r.client, 0), 0);
    EXPECT_TRUE(r.W().Called("SetMode 1"));
    EXPECT_EQ(r.qd->RequestLiveVideo(r.client, 0x3), 1);
    EXPECT_EQ(r.sim.SelectedChannels(), 0x3u);
    EXPECT_EQ(r.qd->StopLiveVideo(r.client), 1);
    EXPECT_EQ(r.sim.ArgsOf("SetCaptureChannel"), (std::vector<std::string>{"0"}));

    EXPECT_EQ(r.qd->SetAudioListen(r.client, 2, 1), 1);
    // Channels are chosen by a bit mask, so listening to camera 2 selects 1 << 2 = 4.
    EXPECT_EQ(r.sim.SelectedChannels(), 0x4u);
    EXPECT_EQ(r.qd->SetAudioListen(r.client, 2, 0), 1);
    EXPECT_EQ(r.sim.ArgsOf("SetActiveAudio"), (std::vector<std::string>{"1 2", "0 2"}));
    EXPECT_EQ(r.sim.ArgsOf("SelectChannel").back(), "4") << "no channel change when switching off";

    r.sim.SetResult("AudioStreamingStart", 0);
    EXPECT_EQ(r.qd->StartTalk(r.client), 0);
    // The time request is refused during a talk, so its success shows that a failed StartTalk has
    // not set the flag.
    EXPECT_EQ(r.qd->RequestServerTime(r.client), 1) << "the talk flag stays clear";

    r.sim.SetResult("GetDuplicatedIndexCount", 5);
    EXPECT_EQ(r.qd->GetDuplicateCount(r.client, 10, 20), 5);
    EXPECT_EQ(r.sim.ArgsOf("GetDuplicatedIndexCount"), (std::vector<std::string>{"10 20"}));

    r.qd->SetUpdateInfoPath(u"v2.1 2024-01-02");
    // The version information goes first, and the file follows only if the library accepts it. On
    // success the caller gets the result of SetVersionUpdate itself, here 7.
    r.sim.SetResult("SetVersionUpdateInfo", 0);
    EXPECT_EQ(r.qd->SendSoftwareUpdate(r.client, u"new.upgrade"), 0);
    EXPECT_TRUE(r.sim.ArgsOf("SetVersionUpdate").empty());
    r.sim.SetResult("SetVersionUpdateInfo", 1);
    r.sim.SetResult("SetVersionUpdate", 7);
    EXPECT_EQ(r.qd->SendSoftwareUpdate(r.client, u"new.upgrade"), 7);
    EXPECT_EQ(r.sim.ArgsOf("SetVersionUpdateInfo").back(), "v2.1 2024-01-02");
    EXPECT_EQ(r.sim.ArgsOf("SetVersionUpdate"), (std::vector<std::string>{"new.upgrade"}));
}

TEST(QdOperations, SearchByTimeRecordTableAndSeek) {
    OpsRig r;
    EXPECT_EQ(r.qd->SearchByTime(r.client, 1700000000), 0) << "live mode";
    // Although the search is refused in live mode, the view has received one time table, and every
    // byte of it is zero.
    ASSERT_EQ(r.viewHost.TimeTables().size(), 1u);
    const tagTimeTable table = r.viewHost.TimeTables()[0];
    EXPECT_TRUE(
        std::all_of(&table.byMinute[0][0], &table.byMinute[0][0] + sizeof table, [](uint8_t b) { return b == 0; }));
    const win::SYSTEMTIME query{2024, 2, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(r.qd->RequestRecordTable(r.client, query), 0);
    EXPECT_EQ(r.qd->SeekPlayback(r.client, 1700000000, 0), 0) << "not in search mode";

    r.flags.m_nScreenMode = SCREEN_PLAYBACK;
    r.qd->SelectDuplicate(r.client, 2);
    EXPECT_EQ(r.qd->RequestRecordTable(r.client, query), 1);
    EXPECT_TRUE(r.W().Called("StepMonth 2024 2 0"));
    EXPECT_EQ(r.qd->SearchByTime(r.client, 1700000000), 1);
    win::SYSTEMTIME local{};
    ASSERT_TRUE(TimeTToSystemTime(&local, 1700000000));
    // The worker is sent local time, field by field. The 2 after the seconds is the duplicate
    // index selected above.
    const std::string seek = "Seek " + std::to_string(local.wYear) + " " + std::to_string(local.wMonth) + " " +
                             std::to_string(local.wDay) + " " + std::to_string(local.wHour) + " " +
                             std::to_string(local.wMinute) + " " + std::to_string(local.wSecond) + " 2 1";
    EXPECT_TRUE(r.W().Called(seek)) << seek;
    EXPECT_TRUE(r.Wait([&] { return r.view.Count(WM_SERVER_EVENT) == 1; }));
    EXPECT_EQ(r.view.Of(WM_SERVER_EVENT)[0], (Message{WM_SERVER_EVENT, 0x1000002, 0}));

    ASSERT_EQ(r.qd->StartPlayback(r.client, 1700000000, 1, 2, 4), 1);
    EXPECT_EQ(r.qd->SearchByTime(r.client, 1700000000), 0) << "while playing";
}

// Events that the client accepts and ignores leave everything as it was.
TEST(QdEvents, IgnoredEventsChangeNothing) {
    OpsRig r;
    // What the log-in posted is taken in and dropped first, so that the empty list at the end
    // speaks for the events alone.
    r.Posted(WM_SERVER_EVENT);
    r.view.messages.clear();
    const auto site = *r.store->GetSiteInfo(0);
    const size_t simCalls = r.sim.Calls().size();
    const size_t workerCalls = r.W().Calls().size();
    std::vector<int> events{8, 9, 46, 49, 1000, -1};
    for (int e = 11; e <= 15; ++e) events.push_back(e);
    for (int e = 18; e <= 44; ++e) events.push_back(e);
    uint8_t junk[64];
    std::memset(junk, 0xA5, sizeof junk);
    // Each event comes once with a pointer to junk bytes and once with null, so one that did use
    // its parameter would be likely to leave a trace in the site record or the call lists.
    for (int e : events) {
        r.Event(e, reinterpret_cast<intptr_t>(junk));
        r.Event(e, 0);
    }
    EXPECT_EQ(std::memcmp(&site, r.store->GetSiteInfo(0), sizeof site), 0);
    EXPECT_EQ(r.sim.Calls().size(), simCalls);
    EXPECT_EQ(r.W().Calls().size(), workerCalls);
    EXPECT_TRUE(r.W().Requests().empty());
    // A posted message waits in the queue until it is pumped. Without this the list would be empty
    // even if an event had posted something.
    win::PumpPendingMessages();
    EXPECT_TRUE(r.view.messages.empty());
}

TEST(QdEvents, HandledEventsReachTheWorkerAndTheView) {
    OpsRig r;
    std::vector<uint8_t> month(36, 0);
    month[0] = 9;
    r.Event(QD_EVT_MONTH_INFO, reinterpret_cast<intptr_t>(month.data()));
    // A null table is still handed on and still ends the worker's wait, as the second SetEvent in
    // the expected list shows.
    r.Event(QD_EVT_MINUTE_INFO, 0);
    r.Event(QD_EVT_PLAY_NOTICE, 0);
    r.Event(QD_EVT_STATUS, 0);
    r.Event(QD_EVT_STATUS, 5);
    // Only the first of the four log results has a count, a text and a pointer. A count of 0, a
    // null text or a null pointer drops the event, so a single OnLogDays entry is expected.
    const WENDLE_LOG_DAYS days{2, "2024.3.1\n2024.3.4"};
    const WENDLE_LOG_DAYS none{0, "2024.3.1"};
    const WENDLE_LOG_DAYS noText{3, nullptr};
    r.Event(QD_EVT_LOG_RESULT, reinterpret_cast<intptr_t>(&days));
    r.Event(QD_EVT_LOG_RESULT, reinterpret_cast<intptr_t>(&none));
    r.Event(QD_EVT_LOG_RESULT, reinterpret_cast<intptr_t>(&noText));
    r.Event(QD_EVT_LOG_RESULT, 0);
    r.Event(QD_EVT_STATE, 0);
    ASSERT_TRUE(r.W().WaitForCall("Message 4167 0 0"));
    // The tables are stored before the worker's wait is ended.
    const std::vector<std::string> expected{
        "StoreMonthInfo 9", "SetEvent",           "StoreMinuteTable null",         "SetEvent",
        "StopWatchdog",     "ResetWatchdogCount", "OnLogDays 2 2024.3.1\n2024.3.4"};
    std::vector<std::string> direct;
    for (const std::string& c : r.W().Calls())
        if (c.rfind("Message", 0) != 0) direct.push_back(c);
    EXPECT_EQ(direct, expected);
    EXPECT_TRUE(r.Wait([&] { return r.view.Count(WM_DISCONNECT_SITE) == 1; }));
    EXPECT_EQ(r.view.Of(WM_DISCONNECT_SITE)[0], (Message{WM_DISCONNECT_SITE, 0, 3}));
    EXPECT_EQ(r.view.Of(WM_SERVER_EVENT), (std::vector<Message>{{WM_SERVER_EVENT, 0x200002, 0}}));

    // Event 17 asks the worker for everything again and notifies.
    r.Event(QD_EVT_SITE_CHANGED, 0);
    const auto info = r.W().RequestsOf(QD_MSG_SITE_INFO);
    ASSERT_EQ(info.size(), 1u) << "the callback waits until the worker took it";
    EXPECT_EQ(As<QD_SITE_INFO_REQUEST>(info[0]).dwParts, 0xFFFFFFFFu);
    EXPECT_EQ(As<QD_SITE_INFO_REQUEST>(info[0]).dwNotify, 1u);

    // After the stop flag nothing is done.
    r.qd->SetStopFlag();
    r.Event(QD_EVT_SITE_CHANGED, 0);
    r.Event(QD_EVT_STATUS, 0);
    EXPECT_EQ(r.W().RequestsOf(QD_MSG_SITE_INFO).size(), 1u);
}

// The library's setup and log files replace what an earlier answer left in
// temp (an empty file included) before the worker is told.
TEST(QdEvents, SetupAndLogFilesAreCopiedIntoTemp) {
    OpsRig r;
    namespace fs = std::filesystem;
    const std::string library = r.work.path() + "/library";
    fs::create_directories(library);
    std::ofstream(library + "/setup.ini") << "[setup]\nx=1\n";
    std::ofstream(library + "/log.txt") << "10:11:12 03 Login\n";
    fs::create_directories(r.work.path() + "/temp");
    std::ofstream(r.work.path() + "/temp/remotesetup.ini_0").close();  // an empty leftover

    r.Event(QD_EVT_SETUP_DATA, reinterpret_cast<intptr_t>((library + "/setup.ini").c_str()));
    r.Event(QD_EVT_EVENT_LOG, reinterpret_cast<intptr_t>((library + "/log.txt").c_str()));
    r.Event(QD_EVT_SETUP_DATA, 0);
    r.Event(QD_EVT_EVENT_LOG, 0);
    // Each file is copied before its request is posted, so the files may be read as soon as both
    // requests have arrived.
    ASSERT_TRUE(r.W().WaitForRequests(2));
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(r.work.path() + "/temp/remotesetup.ini_0"), "[setup]\nx=1\n");
    EXPECT_EQ(read(r.work.path() + "/temp/remotelog.ini_0"), "10:11:12 03 Login\n");
    const auto q = r.W().Requests();
    ASSERT_EQ(q.size(), 2u) << "null paths are ignored";
    EXPECT_EQ(q[0].message, QD_MSG_SETUP);
    // The events lead to the same requests as direct calls: mode 1 is also what RequestSetupData
    // posts, and mode 11 below what ParseLogFile posts.
    EXPECT_EQ(As<QD_SETUP_REQUEST>(q[0]).dwMode, 1u);
    EXPECT_EQ(q[1].message, QD_MSG_EVENTLOG);
    EXPECT_EQ(As<QD_EVENTLOG_REQUEST>(q[1]).dwMode, 11u);
}

TEST(QdOperations, UserRightsByItem) {
    OpsRig r;
    // A reference into the store, so changes to the rights and the model count from the next call
    // on, without a new log-in.
    SITE_INFO& site = *r.store->GetSiteInfo(0);
    // The first five bytes all differ, so a result tells which byte it was read from. Item 1 gives
    // 2 and thus reads byte 1, item 2 reads byte 0, item 4 reads byte 4 and item 5 reads byte 3.
    const uint8_t rights[8] = {1, 2, 3, 4, 5, 0, 0, 0};
    std::memcpy(site.byRights, rights, sizeof rights);
    site.byCameraRights[3] = 1;
    site.Device.dwModelIndex = 12;
    const std::pair<int, int> items[] = {{1, 2}, {2, 1}, {3, 0}, {4, 5}, {5, 4}, {6, 1}, {7, 1}, {8, 0}, {-1, 0}};
    for (const auto& [item, expected] : items) EXPECT_EQ(r.qd->HasUserRight(0, item, 0), expected) << item;
    // Item 0 is decided per camera: camera 3 has its right set above, camera 2 has not, and camera
    // 24 gets 0.
    EXPECT_EQ(r.qd->HasUserRight(0, 0, 3), 1);
    EXPECT_EQ(r.qd->HasUserRight(0, 0, 2), 0);
    EXPECT_EQ(r.qd->HasUserRight(0, 0, 24), 0);
    r.flags.m_nScreenMode = SCREEN_PLAYBACK;
    EXPECT_EQ(r.qd->HasUserRight(0, 3, 0), 3) << "right byte 2 in search mode only";
    // Rights byte 0 and the model index change together, and items 6 and 7, which gave 1 above,
    // now give 0.
    site.byRights[0] = 0;
    site.Device.dwModelIndex = 11;
    EXPECT_EQ(r.qd->HasUserRight(0, 6, 0), 0);
    EXPECT_EQ(r.qd->HasUserRight(0, 7, 0), 0);
    EXPECT_EQ(r.qd->HasUserRight(299, 1, 0), 0) << "no record";
    EXPECT_EQ(r.qd->HasUserRight(300, 1, 0), 0);
}

// The request a poster stopped waiting for stays whole until the worker took it.
TEST(QdRequests, ARequestOutlivesItsPosterAndAWaitEndsAfterTwoAndAHalfSeconds) {
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    OpsRig r;
    // While held, the worker takes no request, so the upload and the site request both stay
    // queued.
    r.W().Hold(true);
    EXPECT_EQ(r.qd->UploadSetupData(r.client), 1) << "returns without the worker";
    const win::DWORD start = clock.GetTickCount();
    // This call waits for the worker, unlike the upload, so it needs a thread of its own while the
    // test moves the clock.
    auto waited = std::async(std::launch::async, [&] { return r.qd->RequestSiteInfo(r.client, 4, 0); });
    ReleaseClockAtEnd release{clock};
    const auto ready = [&] { return waited.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    // The wait cannot have begun before the start was read, so after 2499 of its 2500 ms it can't
    // be over, however late the other thread got going.
    clock.Advance(CServerControlQD::kRequestWaitMs - 1);
    EXPECT_FALSE(ready()) << "gave up before two and a half seconds";
    // The wait may have begun after the clock was moved, so no fixed amount is sure to end it; the
    // clock is stepped until it does.
    ASSERT_TRUE(clock.AdvanceUntil(ready, kUnboundedMs, 100));
    EXPECT_GE(clock.GetTickCount() - start, CServerControlQD::kRequestWaitMs);
    // Giving up still returns 1: the result says that the request was posted, not that the worker
    // has dealt with it.
    EXPECT_EQ(waited.get(), 1);
    r.W().Hold(false);
    // Both calls have returned by now, so the data has to belong to the requests and not to the
    // callers' locals. They arrive in the order of posting, the upload with mode 2 first and then
    // the site request with parts 4.
    ASSERT_TRUE(r.W().WaitForRequests(2));
    EXPECT_EQ(As<QD_SETUP_REQUEST>(r.W().Requests()[0]).dwMode, 2u);
    EXPECT_EQ(As<QD_SITE_INFO_REQUEST>(r.W().Requests()[1]).dwParts, 4u);
}

}  // namespace
}  // namespace orvik
