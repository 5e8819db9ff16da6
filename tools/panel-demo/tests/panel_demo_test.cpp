// The demo runs offscreen in a working folder laid out from data/ and
// writes the live container with the PTZ page, the search container and
// the event, bookmark, ATM/POS, smart and log pages with their results, the
// log export dialog, the backup list and the tree of an opened backup.
#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(PanelDemo, ScreenshotsOfTheContainersAndTheSearchPagesWithResults) {
    QTemporaryDir work;
    QTemporaryDir shots;
    ASSERT_TRUE(work.isValid() && shots.isValid());
    const std::string bin = std::filesystem::current_path().string();
    const std::string prepare = std::string("'") + ZR_SOURCE_DIR + "/scripts/prepare-work' '" + bin + "' '" +
                                ZR_SOURCE_DIR + "/data' '" + work.path().toStdString() + "'";
    ASSERT_EQ(std::system(prepare.c_str()), 0);
    const std::string run = "cd '" + work.path().toStdString() + "' && QT_QPA_PLATFORM=offscreen '" + bin +
                            "/panel-demo' --screenshots '" + shots.path().toStdString() + "'";
    ASSERT_EQ(std::system(run.c_str()), 0);
    for (const char* name :
         {"panel_live_ptz.png", "panel_search.png", "panel_search_event.png", "panel_search_bookmark.png",
          "panel_search_atmpos.png", "panel_search_smart.png", "panel_live_log.png", "log_export.png",
          "backup_list.png", "backup_set.png", "panel_backup_tree.png"}) {
        const QImage img(QDir(shots.path()).filePath(name));
        ASSERT_FALSE(img.isNull()) << name;
        const bool dialog = std::string(name) == "log_export.png" || std::string(name).rfind("backup_", 0) == 0;
        if (!dialog) {
            EXPECT_EQ(img.size(), QSize(300, 760)) << name;
        }
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << name;
    }
    EXPECT_NE(std::system(("'" + bin + "/panel-demo' --bogus 2>/dev/null").c_str()), 0);
}
