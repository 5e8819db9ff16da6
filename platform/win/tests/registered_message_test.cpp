#include <gtest/gtest.h>

#include "platform/win/registered_message.h"

TEST(RegisteredMessage, OneNumberPerNameWithoutRegardToCase) {
    const win::UINT a = win::RegisterWindowMessage(u"_WM_EXPORT");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(win::RegisterWindowMessage(u"_wm_export"), a);
    const win::UINT b = win::RegisterWindowMessage(u"_WM_OTHER_TEST_NAME");
    EXPECT_NE(b, a);
    EXPECT_GE(b, 0xC000u);
    EXPECT_EQ(win::RegisterWindowMessage(u""), 0u);
    EXPECT_EQ(win::RegisterWindowMessage(nullptr), 0u);
}
