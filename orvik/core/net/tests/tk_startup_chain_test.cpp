// A site on the simulated recorder walks the start-up chain to ready
// through the real receive workers and the facade: both log-in replies,
// both forms of the recorder description, and a refused log-in.
#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/net/tests/online_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/support/recording_target.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

using namespace orvik;

namespace {

struct ChainCase {
    const char* name;
    const char* user;  // the recorder's account, as a scenario line
    bool newForm;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class StartupChain : public testing::TestWithParam<ChainCase> {};

TEST_P(StartupChain, SiteBecomesReadyAndAsksForThePagesCameras) {
    const ChainCase& c = GetParam();
    auto s = nettest::Scenario();
    s.model = 5;
    s.newForm = c.newForm;
    s.capabilities = 0x40A0;  // little-endian records, answers the server time, wants the setup user block
    std::string error;
    ASSERT_TRUE(tk_recorder::ApplySetting(s, "user", c.user, &error)) << error;
    nettest::Online o(s);
    ASSERT_TRUE(o.rec.started);
    o.queue->AddJob(0, JOB_MANUAL);
    const bool sawLive = o.rec.recorder.WaitForReceived("221", 1, 20000);
    ASSERT_TRUE(sawLive);
    EXPECT_EQ(o.store->GetReadyFlag(0), 1);
    EXPECT_EQ(o.store->GetConnectState(0), 3);
    const std::vector<std::string> expected = {"421", "211", "613", "431", "423", "621",
                                               "631", "813", "208", "451", "221"};
    std::vector<std::string> codes = o.Codes();
    ASSERT_GE(codes.size(), expected.size());
    codes.resize(expected.size());
    EXPECT_EQ(codes, expected);
    const auto live = o.rec.recorder.ReceivedWithCode("221");
    ASSERT_GE(live[0].body.size(), 4u);
    EXPECT_EQ(win::LoadLE32(live[0].body.data()), 0x7u);  // the page's three cameras

    SITE_INFO* info = o.store->GetSiteInfo(0);
    EXPECT_EQ(info->Device.wChannelCount, 4);
    EXPECT_EQ(info->byStatus[0], 1);  // model 5 (older form) or capability 0x20 (newer form)
    EXPECT_STREQ(info->Camera[1].szName, "CAM 2");
    EXPECT_EQ(o.store->GetTileMap().GetTileState(0), TILE_STATE_VIDEO);
    EXPECT_TRUE(o.windows.Called("SetSiteItemImage 0 1"));
    EXPECT_TRUE(o.windows.Called("UpdateSiteCameras 0"));
    // The answers that do not gate readiness still arrive and are kept.
    win::TIME_ZONE_INFORMATION zone{};
    EXPECT_TRUE(o.Wait([&] { return o.store->GetServerTimeZone(0, &zone) != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Forms, StartupChain,
                         testing::Values(ChainCase{"level_reply_newer_form", "admin::1", true},
                                         ChainCase{"level_reply_older_form", "admin::1", false},
                                         ChainCase{"limited_reply_newer_form", "admin::limited:11111:0xF", true},
                                         ChainCase{"limited_reply_older_form", "admin::limited:10101:0x3", false}),
                         [](const testing::TestParamInfo<ChainCase>& i) { return std::string(i.param.name); });

TEST(StartupChainRefusal, RefusalTellsTheUserForAManualJobOnlyAndEndsTheLogIn) {
    for (uint32_t kind : {JOB_MANUAL, JOB_AUTOMATIC}) {
        SCOPED_TRACE(kind);
        auto s = nettest::Scenario();
        std::string error;
        ASSERT_TRUE(tk_recorder::ApplySetting(s, "user", "admin::refuse:25", &error)) << error;
        nettest::Online o(s);
        o.queue->AddJob(0, kind);
        ASSERT_TRUE(o.Wait([&] { return o.queue->GetJobKind(0) == -1; }));
        EXPECT_EQ(o.store->GetConnectState(0), 0);
        win::PumpWaitFor([] { return false; }, 100);  // let a post arrive, if any
        const auto failed = o.view.Of(WM_LOGIN_FAILED);
        if (kind == JOB_MANUAL) {
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].wParam, 25u);
            EXPECT_EQ(failed[0].lParam, 5);
        } else {
            EXPECT_TRUE(failed.empty());
        }
        EXPECT_TRUE(o.rec.recorder.ReceivedWithCode("421").empty());
    }
}

}  // namespace
