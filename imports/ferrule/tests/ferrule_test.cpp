// The stand-in drawing library: its model of tables, blocks and entities,
// the view and its extents, and that it reads and writes no file.
#include "imports/ferrule/ferrule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

struct Drawing {
    HDRAWING h = drwCreate();
    ~Drawing() { drwDestroy(h); }
};

TEST(Ferrule, ANewDrawingIsEmptyAndGoesOnce) {
    HDRAWING h = drwCreate();
    ASSERT_NE(h, 0u);
    double l, t, r, b;
    EXPECT_EQ(drwGetDrawingBorder(h, &l, &t, &r, &b), 0);
    EXPECT_EQ(drwZoomExtents(h), 0);
    EXPECT_EQ(drwPaint(h, nullptr), 1);
    EXPECT_EQ(drwDestroy(h), 1);
    EXPECT_EQ(drwDestroy(h), 0);
    tag_VIEW view{};
    EXPECT_EQ(drwGetViewProperties(h, &view), 0);
    EXPECT_EQ(drwPaint(h, nullptr), 0);
}

TEST(Ferrule, TablesBlocksAndEntities) {
    Drawing d;
    EXPECT_EQ(drwAddTableType(d.h, 2, "LAYER0"), 1);
    EXPECT_EQ(drwAddTableType(d.h, 2, "LAYER0"), 0);
    EXPECT_EQ(drwFindTableType(d.h, 2, "LAYER0"), 1);
    EXPECT_EQ(drwDeleteTableType(d.h, 2, "LAYER0"), 1);
    EXPECT_EQ(drwFindTableType(d.h, 2, "LAYER0"), 0);

    const uint32_t block = drwAddBlock(d.h, "DOOR");
    ASSERT_NE(block, 0u);
    EXPECT_EQ(drwAddBlock(d.h, "DOOR"), 0u);
    EXPECT_EQ(drwFindBlock(d.h, "DOOR"), block);

    drwEntity line{1, block, 0, 0, 10, 5};
    const uint32_t inBlock = drwAddEntity(d.h, &line);
    drwEntity loose{1, 0, -2, 1, 3, 3};
    const uint32_t free = drwAddEntity(d.h, &loose);
    drwEntity orphan{1, 999, 0, 0, 1, 1};
    EXPECT_EQ(drwAddEntity(d.h, &orphan), 0u);
    ASSERT_NE(inBlock, 0u);
    ASSERT_NE(free, 0u);

    loose.dX2 = 30;
    EXPECT_EQ(drwChangeEntity(d.h, free, &loose), 1);
    drwEntity read{};
    ASSERT_EQ(drwFindEntity(d.h, free, &read), 1);
    EXPECT_EQ(read.dX2, 30);

    // Deleting the block takes its entities with it.
    EXPECT_EQ(drwDeleteBlock(d.h, block), 1);
    EXPECT_EQ(drwFindEntity(d.h, inBlock, &read), 0);
    EXPECT_EQ(drwDeleteEntity(d.h, free), 1);
    EXPECT_EQ(drwDeleteEntity(d.h, free), 0);
}

TEST(Ferrule, ZoomExtentsFitsTheBorderIntoTheWindow) {
    Drawing d;
    ASSERT_EQ(drwInitView(d.h, 10, 20, 200, 100), 1);
    drwEntity a{1, 0, 0, 0, 40, 10};
    drwEntity b{1, 0, -10, -10, 0, 0};
    drwAddEntity(d.h, &a);
    drwAddEntity(d.h, &b);
    double l, t, r, bottom;
    ASSERT_EQ(drwGetDrawingBorder(d.h, &l, &t, &r, &bottom), 1);
    EXPECT_EQ(l, -10);
    EXPECT_EQ(t, 10);
    EXPECT_EQ(r, 40);
    EXPECT_EQ(bottom, -10);

    ASSERT_EQ(drwZoomExtents(d.h), 1);
    tag_VIEW v{};
    ASSERT_EQ(drwGetViewProperties(d.h, &v), 1);
    EXPECT_EQ(v.nWindowLeft, 10);
    EXPECT_EQ(v.nWindowTop, 20);
    // 50 x 20 drawing units into 200 x 100 pixels: 4 pixels a unit.
    EXPECT_DOUBLE_EQ(v.dZoom * v.dPixelsPerUnit, 4.0);
    // The window's top-left pixel shows the border's top-left corner, its
    // right edge the border's right.
    const double s = v.dZoom * v.dPixelsPerUnit;
    EXPECT_DOUBLE_EQ(v.dLeft + (10 - v.nWindowLeft) / s, -10);
    EXPECT_DOUBLE_EQ(v.dTop - (20 - v.nWindowTop) / s, 10);
    EXPECT_DOUBLE_EQ(v.dLeft + 200 / s, 40);

    v.dZoom = 0;
    EXPECT_EQ(drwSetViewProperties(d.h, &v), 0);
}

TEST(Ferrule, NoFileIsReadOrWritten) {
    Drawing d;
    const char* name = "ferrule-test.dxf";
    {
        std::ofstream f(name);
        f << "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    }
    EXPECT_EQ(drwLoadDataFromFile(d.h, u"ferrule-test.dxf"), 0);
    std::remove(name);
    EXPECT_EQ(drwSaveDataToFile(d.h, u"ferrule-out.dxf"), 0);
    EXPECT_FALSE(std::ifstream("ferrule-out.dxf").good());
}

}  // namespace
