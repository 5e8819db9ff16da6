// The disk rows: megabytes up to whole gigabytes, percentage, text and bar.
#include "libs/varrow/disk_row.h"

#include <gtest/gtest.h>

#include <cctype>

namespace varrow {
namespace {

// One storage record's values for a disk and the row expected from them; `name` becomes part of
// the test's name.
struct DiskRowCase {
    const char* name;
    int32_t full, capacityMb, usedMb;
    int percent, shownGb, totalGb, barLength;
    const char16_t* text;
};

// Divisions round down after the gigabytes were rounded up. 1025 MB give (1025 + 1023) / 1024 = 2
// GB; 1 MB used counts as 1 GB, so 50 % and 50 * 90 / 100 = 45 segments. 12 of 250 GB is 4.8 %,
// shown as 4, and 4 * 90 / 100 = 3.6 gives 3 segments.
const DiskRowCase kCases[] = {
    {"no capacity", 0, 0, 0, 0, 0, 0, 0, u" 0% 0/0 GB"},
    {"no capacity but used", 0, 0, 5000, 0, 0, 0, 0, u" 0% 0/0 GB"},
    {"negative capacity", 1, -5000, 100, 0, 0, 0, 0, u" 0% 0/0 GB"},
    {"one megabyte is a gigabyte", 0, 1, 1, 100, 1, 1, 90, u"100% 1/1 GB"},
    {"1025 MB are two gigabytes", 0, 1025, 1, 50, 1, 2, 45, u"50% 1/2 GB"},
    {"used above capacity", 0, 10240, 50000, 100, 10, 10, 90, u"100% 10/10 GB"},
    {"negative used", 0, 10240, -5000, 0, 0, 10, 0, u" 0% 0/10 GB"},
    {"12 of 250 GB", 0, 250 * 1024, 12 * 1024, 4, 12, 250, 3, u" 4% 12/250 GB"},
    {"full at half", 1, 2048, 1024, 50, 2, 2, 45, u"50% 2/2 GB"},
    {"largest sizes", 0, INT32_MAX, INT32_MAX, 100, 2097152, 2097152, 90, u"100% 2097152/2097152 GB"},
};

class DiskRowTest : public ::testing::TestWithParam<DiskRowCase> {};

TEST_P(DiskRowTest, RowFollowsTheRecord) {
    const DiskRowCase& c = GetParam();
    const DiskRow row = ComputeDiskRow(c.full, c.capacityMb, c.usedMb);
    EXPECT_EQ(row.percent, c.percent);
    EXPECT_EQ(row.shownGb, c.shownGb);
    EXPECT_EQ(row.totalGb, c.totalGb);
    EXPECT_EQ(row.barLength, c.barLength);
    EXPECT_EQ(DiskRowText(row), std::u16string(c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskRowTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest accepts letters, digits and underscores in these names, so "12 of 250 GB" becomes
    // "12_of_250_GB".
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
}  // namespace varrow
