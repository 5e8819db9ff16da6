// The CAD binding: available only with the library and all of its entry
// points; otherwise every operation does nothing and answers 0. No drawing
// is ever set, so even the bound library has no view to give.
#include "libs/hollin/cad_binding.h"

#include <gtest/gtest.h>

namespace {

using hollin::CCadBinding;

TEST(CadBinding, AvailableOnlyWithTheWholeLibrary) {
    struct Case {
        const char* library;
        bool available;
    };
    const Case cases[] = {
        {CCadBinding::kLibraryName, true},     // the stand-in, from the program's folder
        {"NoSuchFerrule.dll", false},          // absent
        {"ferrule_missing_entry.dll", false},  // drwZoomExtents missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        CCadBinding binding;
        EXPECT_EQ(binding.Load(c.library) != 0, c.available);
        EXPECT_EQ(binding.IsAvailable() != 0, c.available);
        EXPECT_FALSE(binding.IsDrawingPresent());
        tag_VIEW view{};
        view.dZoom = 7;
        EXPECT_EQ(binding.GetViewProperties(&view), 0);
        EXPECT_EQ(view.dZoom, 7);
        EXPECT_EQ(binding.ZoomExtents(), 0);
        binding.Release();
        EXPECT_FALSE(binding.IsAvailable());
    }
}

TEST(CadBinding, CanvasPixelsBecomeDrawingPoints) {
    tag_VIEW view{};
    view.nWindowLeft = 10;
    view.nWindowTop = 20;
    view.dLeft = -5;
    view.dTop = 40;
    view.dPixelsPerUnit = 2;
    view.dZoom = 2;  // 4 pixels a unit
    double x = 0, y = 0;
    ASSERT_TRUE(CCadBinding::CanvasToDrawing(view, 30, 60, &x, &y));
    EXPECT_DOUBLE_EQ(x, 0);   // 20 pixels right of the window's left
    EXPECT_DOUBLE_EQ(y, 30);  // 40 pixels down from its top
    view.dZoom = 0;
    x = y = 99;
    EXPECT_FALSE(CCadBinding::CanvasToDrawing(view, 30, 60, &x, &y));
    EXPECT_EQ(x, 99);
}

}  // namespace
