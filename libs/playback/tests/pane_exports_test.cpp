#include "libs/playback/playback.h"

#include <gtest/gtest.h>

TEST(PaneExports, CallsWithoutAPaneDoNothing) {
    int value = 1;
    EXPECT_EQ(DLL_SetFrameTime(win::SYSTEMTIME{2024, 3, 0, 5, 10, 0, 0, 0}), 1);
    EXPECT_EQ(DLL_SetPanelProperty(PANE_PROPERTY_ENABLE, &value), 1);
    EXPECT_EQ(DLL_GetPanelProperty(), 1);
    EXPECT_EQ(DLL_DeleteControlPane(), 1);
}
