// The special days of a schedule section as the page lists them.
#include "libs/quorra/special_days.h"

#include "testing/setup_host/first_design_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace quorra;

TEST(SpecialDays, UsedSlotsInSlotOrderWithTheirNamesAndDates) {
    setup_host::CFirstDesignSetupCfg cfg;
    cfg.SetSpecialDay(2, "Second", 2015, 2, 25);
    cfg.SetSpecialDay(7, "Seventh", 2016, 12, 31);
    // A name that fills its 20 bytes has no NUL: it ends with the field.
    cfg.SetBytes(SECTION_SCHEDULE, kSpecialSlotsAt + kSpecialSlotSize * 7, "ABCDEFGHIJKLMNOPQRST");
    const std::vector<uint8_t> section = cfg.Section(SECTION_SCHEDULE);
    const std::vector<SpecialDay> days = ReadSpecialDays(section.data());
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(SpecialDayName(days[0]), u"Second");
    EXPECT_EQ(SpecialDayName(days[1]), u"ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(days[0].date, 0x1902DF07u);  // as stored: big-endian 2015-02-25
    EXPECT_EQ(SpecialDayDateText(0x07DF0219), u" 2015.02.25");
    EXPECT_EQ(SpecialDayDateText(0xFFFFFFFF), u" 65535.255.255");
    EXPECT_TRUE(ReadSpecialDays(nullptr).empty());
}

}  // namespace
