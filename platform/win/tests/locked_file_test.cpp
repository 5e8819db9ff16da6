// A file of the working folder held locked: made when asked, refused to a
// second holder, and replaced whole.
#include "platform/win/locked_file.h"

#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win::CLockedFile;
using OpenResult = CLockedFile::OpenResult;
using Access = CLockedFile::Access;

TEST(LockedFile, CreatesOnlyWhenAskedAndLocksOutASecondHolder) {
    testutil::WorkingFolder work;
    CLockedFile first;
    EXPECT_EQ(first.Open("held.dat", Access::ReadWriteLocked), OpenResult::Missing);
    ASSERT_EQ(first.Open("held.dat", Access::ReadWriteLockedCreate), OpenResult::Created);
    EXPECT_EQ(first.Size(), 0);

    CLockedFile second;
    EXPECT_EQ(second.Open("HELD.DAT", Access::ReadWriteLockedCreate), OpenResult::Locked);
    EXPECT_EQ(second.Open("held.dat", Access::ReadOnly), OpenResult::Opened);

    first.Close();
    EXPECT_EQ(second.Open("held.dat", Access::ReadWriteLockedCreate), OpenResult::Opened);
}

TEST(LockedFile, ReplaceLeavesNoTailOfTheOldContent) {
    testutil::WorkingFolder work;
    testutil::WriteBytes(work / "held.dat", std::string(100, 'x'));
    CLockedFile file;
    ASSERT_EQ(file.Open("held.dat", Access::ReadWriteLockedCreate), OpenResult::Opened);
    const uint8_t shorter[3] = {1, 2, 3};
    ASSERT_TRUE(file.Replace(shorter, sizeof shorter));
    file.Close();
    EXPECT_EQ(testutil::ReadBytes(work / "held.dat"), std::string("\x01\x02\x03"));
}

}  // namespace
