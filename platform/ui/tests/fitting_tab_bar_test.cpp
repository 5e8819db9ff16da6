// A tab bar whose tabs must all show draws its captions smaller when it is
// too short for them, and in its own font again once it has the room; the
// widgets inside it keep the bar's font.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "platform/ui/fitting_tab_bar.h"

namespace {

using ui::CFittingTabBar;

struct Case {
    const char* name;
    QTabBar::Shape shape;
};

class FittingTabBarTest : public ::testing::TestWithParam<Case> {};

// The bar's length along its tabs.
int Length(const QTabBar& bar, const QSize& size) {
    return bar.shape() == QTabBar::RoundedWest ? size.height() : size.width();
}

TEST_P(FittingTabBarTest, CaptionsShrinkUntilEveryTabFitsAndGrowBackWithRoom) {
    QWidget host;
    host.resize(2400, 2400);
    auto* bar = new CFittingTabBar(&host);
    auto* page = new QWidget(bar);
    bar->setShape(GetParam().shape);
    bar->setExpanding(true);
    for (const char* caption :
         {"Datum/Zeit-Suche", "Ereignissuche", "Lesezeichen/Schutz", "Intelligente Suche", "ATM/POS-Suche"})
        bar->addTab(caption);
    bar->SetFitCaptions(true);
    host.show();
    const auto sized = [&](int length) {
        bar->resize(bar->shape() == QTabBar::RoundedWest ? QSize(30, length) : QSize(length, 30));
        return bar->CaptionType();
    };

    EXPECT_EQ(sized(2000), bar->font()) << "room enough: the bar's own font";

    const QFont small = sized(500);
    EXPECT_LT(small.pointSizeF(), bar->font().pointSizeF());
    const QFontMetrics metrics(small);
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << "the tab runs out of the bar";
        EXPECT_LE(metrics.horizontalAdvance(bar->tabText(i)), Length(*bar, bar->tabRect(i).size()));
    }
    EXPECT_EQ(page->font().pointSizeF(), bar->font().pointSizeF()) << "a page inside the bar keeps its font";

    EXPECT_EQ(sized(2000), bar->font()) << "the room back: the bar's own font again";

    bar->SetFitCaptions(false);
    EXPECT_EQ(sized(500), bar->font()) << "a bar that does not fit keeps its font";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FittingTabBarTest,
                         ::testing::Values(Case{"left", QTabBar::RoundedWest}, Case{"top", QTabBar::RoundedNorth}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
