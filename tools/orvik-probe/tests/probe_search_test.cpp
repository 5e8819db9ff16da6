// Every search of the search tabs, driven by the probe against a simulated
// recorder with scripted records: each record found is printed. A site the
// client drops is printed with its reason.
#include <cstdio>

#include "tools/orvik-probe/tests/probe_test_env.h"
#include "tools/tk-recorder/tk_search_replies.h"

namespace {

// Midnight is written in UTC so that the expected times are plain sums: At(9, 10) is kDay + 32400
// + 600 = 1773133800. The scenario's event at 09:10 is expected back as Local(At(9, 10)), so
// scripted times count as UTC while search arguments and printed lines use the PC's local time.
constexpr int64_t kDay = 1773100800;  // 2026-03-10 00:00 UTC
int64_t At(int h, int m = 0, int s = 0) { return kDay + h * 3600 + m * 60 + s; }

// YYYY-MM-DDTHH:MM:SS, YYYY-MM-DD and HH:MM of the PC's local time.
std::string Local(int64_t t) { return probe::LocalTimeText(t); }
// Characters 0 to 9 are the date. Taking the day from the local text, not writing "2026-03-10",
// keeps the arguments right on a PC whose zone puts the moment on a neighbouring day.
std::string LocalDay(int64_t t) { return Local(t).substr(0, 10); }
// Skips the ten characters of the date and the T, then keeps HH:MM.
std::string LocalMinute(int64_t t) { return Local(t).substr(11, 5); }

// The probe logs in to the recorder and runs the search of `args`.
void RunSearchOf(const tk_recorder::CTkRecorder& recorder, const std::vector<std::string>& args,
                 probetest::CCollectedLines& collected) {
    probe::ProbeOptions options;
    std::string error;
    ASSERT_TRUE(probe::ParseProbeArgs(probetest::SiteArgs(recorder, args), &options, &error)) << error;
    // The client prints through the caller's collector, so the collector must outlive it. The
    // client is a local here and is gone when this function returns, so callers look at the lines
    // after the whole session has ended.
    probe::CProbe client(options, collected.printer);
    client.Start();
    client.ConnectSites();
    // The search needs a logged-in site, so a site that is not ready ends the helper here and
    // RunSearch is not tried.
    ASSERT_TRUE(client.WaitReady());
    EXPECT_TRUE(client.RunSearch());
}

// One recorder serves the tests of this fixture, which only compare what is printed. Tests that
// count requests start a recorder of their own, because the counts of a shared one would add up
// over the sessions.
class ProbeSearch : public testing::Test {
protected:
    // Runs once, before the first test of the fixture. The whole scenario has to be set before the
    // recorder is built from it.
    static void SetUpTestSuite() {
        probetest::UseTestSettings();
        // Two cameras are needed: the scripted events lie on channels 0 and 1.
        tk_recorder::TkScenario s = probetest::RecorderScenario(2);
        std::string error;
        // A list of pairs, not a map, because the key "event" comes twice and both records must
        // reach the scenario. The recorded hours 9-10 include the whole last hour: the day table
        // is expected to show one run from 09:00 to 10:59.
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"record-date", "2026-03-10"},
                                                              {"camera.0.recorded-hours", "9-10"},
                                                              {"search-records", "3"},
                                                              {"event", "2026-03-10 09:10, 0, 2"},
                                                              {"event", "2026-03-10 09:20, 1, 1"},
                                                              {"atmpos", "2026-03-10 09:15, 0, CASH 100"},
                                                              {"smart-hit", "2026-03-10 09:00:30"}})
            EXPECT_TRUE(tk_recorder::ApplySetting(s, key, value, &error)) << key << ": " << error;
        // Held by a static pointer because it must live across tests; TearDownTestSuite deletes
        // it.
        recorder = new tk_recorder::CTkRecorder(s);
        ASSERT_TRUE(recorder->Start(&error)) << error;
    }
    static void TearDownTestSuite() {
        delete recorder;
        // Leaves no dangling pointer behind for a repeated run of the suite, where SetUpTestSuite
        // makes a new recorder.
        recorder = nullptr;
    }

    static tk_recorder::CTkRecorder* recorder;
};
tk_recorder::CTkRecorder* ProbeSearch::recorder = nullptr;

TEST_F(ProbeSearch, EveryKindPrintsTheRecordsFound) {
    const std::string day = LocalDay(At(9, 30));
    // The two event searches differ in their end. Without --to both events are found; with --to
    // 09:15 the one at 09:20 falls outside, so one record is left and the line also says that the
    // search's end was reached.
    const struct {
        std::vector<std::string> args;
        // Whole lines, compared exactly but without regard to order. Other lines the probe prints
        // do not fail the case.
        std::vector<std::string> lines;  // each printed
    } cases[] = {
        {{"--search", "calendar", "--date", day}, {"calendar " + day + " recorded", "calendar: 1 days recorded"}},
        {{"--search", "day-table", "--date", day},
         {"day-table channel 0 " + LocalMinute(At(9)) + "-" + LocalMinute(At(10, 59)), "day-table: 1 recorded runs"}},
        {{"--search", "event", "--from", Local(At(9))},
         {"event " + Local(At(9, 10)) + " channel 0 motion", "event " + Local(At(9, 20)) + " channel 1 sensor",
          "event: 2 records on the first page"}},
        {{"--search", "event", "--from", Local(At(9)), "--to", Local(At(9, 15))},
         {"event " + Local(At(9, 10)) + " channel 0 motion",
          "event: 1 records on the first page, the search's end reached"}},
        {{"--search", "log", "--from", Local(At(9)), "--to", Local(At(9, 59))}, {"log: 3 records"}},
        {{"--search", "smart", "--from", Local(At(9)), "--to", Local(At(9, 1, 59)), "--channel", "0"},
         {"smart hit " + Local(At(9, 0, 30)), "smart: 1 hits"}},
        {{"--search", "atmpos", "--from", Local(At(9)), "--to", Local(At(9, 59))},
         {"atmpos " + Local(At(9, 15)) + " channel 0 \"CASH 100\"", "atmpos: 1 records on the first page"}},
    };
    for (const auto& c : cases) {
        // Entry 1 is the search kind, as entry 0 is "--search". The last argument is added to tell
        // the two event cases apart: one ends in the time of 09:00, the other in that of 09:15.
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        // A new collector for each case, so that a line printed by an earlier search cannot
        // satisfy a later one.
        probetest::CCollectedLines collected;
        RunSearchOf(*recorder, c.args, collected);
        for (const std::string& line : c.lines) EXPECT_TRUE(collected.Has(line)) << line;
    }
}

TEST_F(ProbeSearch, TheProgramPrintsTheRecordsFoundAndRefusesABadKind) {
    const std::string site = "--site 127.0.0.1:" + std::to_string(recorder->Port());
    // RunProbe appends to this string and does not replace it, which is why it is cleared before
    // each further run.
    std::string out;
    EXPECT_EQ(probetest::RunProbe(site + " --search event --from " + Local(At(9)) + " --to " + Local(At(9, 15)), &out),
              0)
        << out;
    // The output is one string here, so the line break in the searched text makes sure that the
    // line ends there.
    EXPECT_NE(out.find("event " + Local(At(9, 10)) + " channel 0 motion\n"), std::string::npos) << out;
    EXPECT_NE(out.find("event: 1 records on the first page, the search's end reached"), std::string::npos) << out;
    out.clear();
    // Both events fit on the first page, so the next page comes back empty and the probe must keep
    // page 1 as the one shown.
    EXPECT_EQ(probetest::RunProbe(site + " --search event --from " + Local(At(9)) + " --pages next", &out), 0) << out;
    // One search text spanning two lines also checks their order and that nothing is printed
    // between them.
    EXPECT_NE(out.find("event: 2 records on the first page\nevent: asking the next page\n"), std::string::npos) << out;
    EXPECT_NE(out.find("event: 0 records on the next page, page 1 stays shown\n"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(probetest::RunProbe(site + " --search log-calendar --date " + LocalDay(At(9, 30)), &out), 0) << out;
    // 31 is the number of days in March, the month of the date asked for.
    EXPECT_NE(out.find("log-calendar: 31 days logged\n"), std::string::npos) << out;
    out.clear();
    // An unknown kind is refused with the usage text and status 2, which differs from the status 1
    // of a failed log-in.
    EXPECT_EQ(probetest::RunProbe(site + " --search bookmarks --from " + Local(At(9)), &out), 2);
    EXPECT_NE(out.find("usage: orvik-probe"), std::string::npos) << out;
}

// Each model's requests: the log block that asks for the next one, the
// smart-search request of the model's kind, the log calendar, the event and
// ATM/POS pages and the cameras of "all channels". The recorder tells what
// it was sent.
TEST(ProbeSearchRequests, EveryModelGetsItsOwnRequests) {
    probetest::UseTestSettings();
    const std::string day = LocalDay(At(9, 30));
    // The log cases turn on the block size. For model 5, 130 records come as 100 and 30: one 751
    // and one 753, and the short second block ends the search. With 40 records the first block is
    // already short, so no 753 follows. For model 1 the same 40 records come as 30 and 10, which
    // takes a 753 again.
    const struct {
        const char* title;
        // Applied in order on top of the quiet two-camera scenario; keys such as "event" may
        // repeat.
        std::vector<std::pair<std::string, std::string>> scenario;
        std::vector<std::string> args;
        std::vector<std::string> lines;                    // each printed
        // A count of 0 is a check too: the code must not have been sent. The smart cases use it to
        // prove that a model avoids the other models' request, and the paging cases to prove that
        // no previous page is asked for while page 1 is shown. In "event pages forward and back",
        // the two "next" steps give two 723 and the "previous" gives one 724.
        std::vector<std::pair<std::string, size_t>> sent;  // codes and how often the recorder got them
    } cases[] = {
        {"model 5 logs in blocks of 100",
         {{"model", "5"}, {"search-records", "130"}},
         {"--search", "log", "--from", Local(At(9)), "--to", Local(At(23, 59))},
         {"log: 130 records"},
         {{"751", 1}, {"753", 1}}},
        {"a model-5 block below 100 ends the day",
         {{"model", "5"}, {"search-records", "40"}},
         {"--search", "log", "--from", Local(At(9)), "--to", Local(At(23, 59))},
         {"log: 40 records"},
         {{"751", 1}, {"753", 0}}},
        {"model 1 logs in blocks of 30",
         {{"model", "1"}, {"search-records", "40"}},
         {"--search", "log", "--from", Local(At(9)), "--to", Local(At(23, 59))},
         {"log: 40 records"},
         {{"751", 1}, {"753", 1}}},
        {"model 5 searches motion with 356",
         {{"model", "5"}, {"smart-hit", "2026-03-10 09:00:30"}},
         {"--search", "smart", "--from", Local(At(9)), "--to", Local(At(9, 1, 59)), "--channel", "1"},
         {"smart hit " + Local(At(9, 0, 30)), "smart: 1 hits"},
         {{"356", 2}, {"351", 0}}},
        {"model 1 searches motion with 351",
         {{"model", "1"}, {"smart-hit", "2026-03-10 09:00:30"}},
         {"--search", "smart", "--from", Local(At(9)), "--channel", "0"},
         {"smart hit " + Local(At(9, 0, 30)), "smart: 1 hits"},
         {{"351", 1}, {"356", 0}}},
        {"a model-3 recorder with IP channels sends pictures the client compares",
         {{"model", "3"}, {"capabilities", "0x180"}, {"search-records", "5"}, {"smart-hit", "2026-03-10 09:00:02"}},
         {"--search", "smart", "--from", Local(At(9)), "--to", Local(At(9, 0, 30)), "--channel", "0"},
         {"smart hit " + Local(At(9, 0, 2)), "smart: 5 pictures compared, 1 hits"},
         {{"353", 1}, {"354", 5}, {"351", 0}, {"356", 0}}},
        {"the log calendar",
         {{"search-records", "3"}},
         {"--search", "log-calendar", "--date", day},
         {"log-calendar " + day + " logged", "log-calendar: 31 days logged"},
         {{"742", 1}}},
        {"event pages forward and back",
         {{"search-page-size", "2"},
          {"event", "2026-03-10 09:10, 0, 2"},
          {"event", "2026-03-10 09:20, 1, 1"},
          {"event", "2026-03-10 09:30, 0, 2"}},
         {"--search", "event", "--from", Local(At(9)), "--pages", "next,next,previous"},
         {"event: 2 records on the first page", "event " + Local(At(9, 30)) + " channel 0 motion",
          "event: 1 records on page 2", "event: 0 records on the next page, page 2 stays shown",
          "event: 1 records on page 2"},
         {{"721", 1}, {"723", 2}, {"724", 1}}},
        {"an empty next event page keeps page 1: no previous is asked",
         {{"search-page-size", "2"}, {"event", "2026-03-10 09:10, 0, 2"}, {"event", "2026-03-10 09:20, 1, 1"}},
         {"--search", "event", "--from", Local(At(9)), "--pages", "next,previous"},
         {"event: 2 records on the first page", "event: 0 records on the next page, page 1 stays shown",
          "event: no previous page"},
         {{"721", 1}, {"723", 1}, {"724", 0}}},
        {"an empty next ATM/POS page keeps page 1: no previous is asked",
         {{"search-page-size", "1"}, {"atmpos", "2026-03-10 09:15, 0, CASH 100"}},
         {"--search", "atmpos", "--from", Local(At(9)), "--to", Local(At(9, 59)), "--pages", "next,previous"},
         {"atmpos: 1 records on the first page", "atmpos: 0 records on the next page, page 1 stays shown",
          "atmpos: no previous page"},
         {{"851", 1}, {"852", 1}, {"853", 0}}},
        {"ATM/POS pages of the viewable cameras",
         {{"search-page-size", "1"},
          {"atmpos", "2026-03-10 09:15, 0, CASH 100"},
          {"atmpos", "2026-03-10 09:25, 1, VOID 7"}},
         {"--search", "atmpos", "--from", Local(At(9)), "--to", Local(At(9, 59)), "--pages", "next,previous"},
         {"atmpos: 1 records on the first page", "atmpos " + Local(At(9, 25)) + " channel 1 \"VOID 7\"",
          "atmpos: 1 records on page 2", "atmpos: 1 records on page 1"},
         {{"851", 1}, {"852", 1}, {"853", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Scenario and recorder are new for each case, so the request counts start at zero and no
        // setting carries over.
        tk_recorder::TkScenario s = probetest::RecorderScenario(2);
        std::string error;
        for (const auto& [key, value] : c.scenario)
            ASSERT_TRUE(tk_recorder::ApplySetting(s, key, value, &error)) << key << ": " << error;
        tk_recorder::CTkRecorder recorder(s);
        ASSERT_TRUE(recorder.Start(&error)) << error;
        probetest::CCollectedLines collected;
        RunSearchOf(recorder, c.args, collected);
        for (const std::string& line : c.lines) EXPECT_TRUE(collected.Has(line)) << line;
        // The client has ended by now, so the counts cover its whole session. The code is printed
        // on a mismatch, as a case lists several.
        for (const auto& [code, count] : c.sent) EXPECT_EQ(recorder.ReceivedWithCode(code).size(), count) << code;
        // The title selects these checks, so a new ATM/POS case must have that text in its title
        // to get them. Mask 0x3 has bits 0 and 1 set, one for each camera of the scenario.
        if (std::string(c.title).find("ATM/POS") != std::string::npos) {
            // "All channels" names the site's two cameras, on every page.
            for (const auto& q : recorder.ReceivedAtmPosQueries()) EXPECT_EQ(q.channelMask, 0x3u);
            // The request for a next page must have a body of exactly four bytes.
            for (const auto& m : recorder.ReceivedWithCode("852")) ASSERT_EQ(m.body.size(), 4u);
        }
        // HasFailure looks at the whole test so far, not at this case alone. After the first
        // failing case the later ones print their lines too, even when they pass.
        if (HasFailure()) {
            for (const std::string& line : collected.Lines()) std::fprintf(stderr, "  %s\n", line.c_str());
        }
    }
}

TEST(ProbeDrops, ASiteDroppedIsPrintedWithItsReason) {
    probetest::UseTestSettings();
    tk_recorder::TkScenario s = probetest::RecorderScenario(1);
    std::string error;
    // The fault goes into the scenario before the recorder is built from it, so it is in place
    // when the site logs in.
    ASSERT_TRUE(tk_recorder::ApplySetting(s, "fault", "long-length@432", &error)) << error;
    tk_recorder::CTkRecorder recorder(s);
    ASSERT_TRUE(recorder.Start(&error)) << error;
    probe::ProbeOptions options;
    ASSERT_TRUE(probe::ParseProbeArgs(probetest::SiteArgs(recorder, {"--timeout", "5"}), &options, &error)) << error;
    probetest::CCollectedLines collected;
    {
        // The inner block ends the client before the lines are checked, so whatever it prints
        // while closing is collected as well.
        probe::CProbe client(options, collected.printer);
        client.Start();
        client.ConnectSites();
        // The site is dropped before it becomes ready, so the wait must report failure and not
        // success.
        EXPECT_FALSE(client.WaitReady());
    }
    EXPECT_TRUE(
        collected.Has("site 0 dropped: reason 3, the connection was lost, or the recorder broke a message's frame"));
}

// Only the parser runs here: no recorder is started and nothing is connected, so the site "a:1"
// need not exist.
TEST(OrvikProbe, SearchCommandLine) {
    const std::string t = "2026-03-10T10:00:00";
    probe::ProbeOptions o;
    std::string error;
    // A range that crosses midnight is accepted for this kind: it ends exactly one day after it
    // starts.
    ASSERT_TRUE(probe::ParseProbeArgs({"--site", "a:1", "--search", "atmpos", "--from", t, "--to",
                                       "2026-03-11T10:00:00", "--channel", "3", "--text", "CASH"},
                                      &o, &error))
        << error;
    EXPECT_EQ(o.search.kind, probe::SearchKind::AtmPos);
    EXPECT_EQ(o.search.channel, 3);
    // The start is on day 10, so 11 shows that the end was read from --to and not copied from
    // --from.
    EXPECT_EQ(o.search.to.wDay, 11);
    EXPECT_EQ(o.search.text, "CASH");
    // Among the refusals: an end before the start, an event range of 61 days (10 March to 10 May),
    // a smart range of two days, a smart search without a channel, a date without its leading
    // zero, and options that do not belong to the kind, such as --text with an event search or
    // --pages with a log search.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--site", "a:1", "--search", "bookmarks", "--from", t},
             {"--site", "a:1", "--search", "event"},
             {"--site", "a:1", "--search", "event", "--from", "2026-03-10"},
             {"--site", "a:1", "--search", "calendar", "--date", "2026-03-10", "--to", t},
             {"--site", "a:1", "--search", "calendar", "--date", "2026-3-10"},
             {"--site", "a:1", "--search", "smart", "--from", t},
             {"--site", "a:1", "--search", "smart", "--from", t, "--to", "2026-03-12T10:00:00", "--channel", "0"},
             {"--site", "a:1", "--search", "event", "--from", t, "--to", "2026-03-09T10:00:00"},
             {"--site", "a:1", "--search", "event", "--from", t, "--to", "2026-05-10T10:00:00"},
             {"--site", "a:1", "--search", "event", "--from", t, "--type", "smoke"},
             {"--site", "a:1", "--search", "event", "--from", t, "--channel", "24"},
             {"--site", "a:1", "--search", "event", "--from", t, "--text", "x"},
             {"--site", "a:1", "--search", "smart", "--from", t, "--channel", "0", "--sensitivity", "11"},
             {"--site", "a:1", "--search", "atmpos", "--from", t, "--text", std::string(52, 'x')},
             {"--site", "a:1", "--search", "event", "--from", t, "--live"},
             {"--site", "a:1", "--search", "event", "--from", t, "--pages", "next,back"},
             {"--site", "a:1", "--search", "log", "--from", t, "--pages", "next"},
             {"--site", "a:1", "--search", "log-calendar", "--date", "2026-03-10", "--to", t},
             {"--site", "a:1", "--from", t}}) {
        // New options for each list, so that nothing parsed from one can influence the next.
        probe::ProbeOptions o2;
        // Entry 3 names the search kind; in the last list, which has no --search, it is the start
        // time.
        EXPECT_FALSE(probe::ParseProbeArgs(bad, &o2, &error)) << bad[bad.size() > 2 ? 3 : 0];
    }
}

}  // namespace
