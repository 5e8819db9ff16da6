// The green rows of the search pages around a daylight-saving change, on
// the PC's clock and on the recorder's.
#include <gtest/gtest.h>

#include "imports/yarrik/common_api.h"
#include "orvik/panels/dst_row_colour.h"
#include "testing/support/scoped_env.h"

using namespace orvik;

namespace {

// The recorder's zone: central European rules.
win::TIME_ZONE_INFORMATION CentralEurope() {
    win::TIME_ZONE_INFORMATION z{};
    z.Bias = -60;
    z.DaylightBias = -60;
    z.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};  // last Sunday of October, 03:00
    z.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};   // last Sunday of March, 02:00
    return z;
}

class ServerTime {
public:
    explicit ServerTime(bool on) : m_was(CCommonAPI::GetCheckServerTime()) {
        CCommonAPI::GetServerTimeZone(m_wasZone);
        CCommonAPI::SetServerTimeZone(CentralEurope());
        CCommonAPI::SetCheckServerTime(on ? 1 : 0);
    }
    ~ServerTime() {
        CCommonAPI::SetCheckServerTime(m_was);
        CCommonAPI::SetServerTimeZone(m_wasZone);
    }

private:
    int m_was;
    win::TIME_ZONE_INFORMATION m_wasZone{};
};

TEST(DstChangeRow, BerlinChangeDaysOnThePcClockAndTheRecordersClock) {
    testutil::ScopedTz berlin("Europe/Berlin");
    const struct {
        const char* name;
        uint32_t time;
        bool pcClock;        // green with the server-time display off
        bool recorderClock;  // green with it on
    } cases[] = {
        {"2024-03-31 01:30 CET, before the skipped hour", 1711845000, false, false},
        {"2024-03-31 03:30 CEST, after it", 1711848600, false, true},
        {"2024-10-27 01:30 CEST, before the repeated hour", 1729985400, false, true},
        {"2024-10-27 02:30 CEST, first pass", 1729989000, false, true},
        {"2024-10-27 02:30 CET, second pass", 1729992600, true, true},  // the recorder counts it as daylight time
        {"2024-10-27 03:30 CET, after it", 1729996200, false, false},
        {"2024-07-15 12:00 CEST, summer", 1721037600, false, true},
        {"2024-01-15 12:00 CET, winter", 1705316400, false, false},
    };
    for (const auto& c : cases) {
        {
            ServerTime off(false);
            EXPECT_EQ(IsDstChangeRow(c.time), c.pcClock) << c.name << " (PC clock)";
        }
        ServerTime on(true);
        EXPECT_EQ(IsDstChangeRow(c.time), c.recorderClock) << c.name << " (recorder clock)";
    }
}

}  // namespace
