// The engine's recorder side over the facade: routing, the stamp form by
// model, and requests of a site without a connection.
#include "orvik/core/net/server_playback_transport.h"

#include <memory>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "common/media/frame_format.h"
#include "testing/client_host/qd_client_double.h"

using namespace orvik;

namespace {

TEST(ServerPlaybackTransport, RoutesThroughTheFacadeAndTheTkClient) {
    auto store = nettest::MakeStore({{"127.0.0.1", "1"}, {"10.9.8.1", "9001"}});
    store->GetSiteInfo(1)->dwSystemType = 1;  // the QD family
    CFrameFlags flags;
    auto qd = std::make_unique<clienthost::CRecordingQdClient>();
    clienthost::CRecordingQdClient* qdClient = qd.get();
    CServerControl facade(*store, flags, std::move(qd));
    CServerPlaybackTransport transport(facade, *store);

    struct Row {
        int model, kind;
    };
    for (const Row& r : {Row{0, media::STAMP_KIND_COUNTER}, Row{2, media::STAMP_KIND_COUNTER},
                         Row{3, media::STAMP_KIND_CLOCK}, Row{5, media::STAMP_KIND_CLOCK}}) {
        store->GetSiteInfo(0)->Device.dwModelIndex = static_cast<uint32_t>(r.model);
        EXPECT_EQ(transport.GetStampKind(0), r.kind) << r.model;
    }

    // A TK site leaves pacing to the engine; a QD site's client plays by itself.
    EXPECT_EQ(transport.StartPlayback(0, 1000, 1, 1, 4), 0);
    transport.StartPlayback(1, 1000, 1, 1, 4);
    EXPECT_TRUE(qdClient->Called("StartPlayback"));

    // No connection: nothing is sent and the connection counts as gone.
    EXPECT_FALSE(transport.IsConnectionValid(0));
    EXPECT_FALSE(transport.IsConnectionValid(-1));
    EXPECT_EQ(transport.SendPlay331(0, 1000, 1, 0), -1);
    EXPECT_EQ(transport.SendPlay343(0, 1000, 1, 0, 0), -1);
    EXPECT_EQ(transport.SendPlay344(400, 1000, 1, 0), -1);
    EXPECT_EQ(transport.SendPlay343NoWait(0, 1000, 1, 0, 0, 3), -1);
    EXPECT_EQ(flags.m_nPendingPlayRequests.load(), 0);
    EXPECT_FALSE(transport.IsPlaybackWaiting());
}

}  // namespace
