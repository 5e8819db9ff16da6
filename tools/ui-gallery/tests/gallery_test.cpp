// The gallery runs offscreen and writes screenshots that show something.
#include <QDir>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

// Runs the gallery program once through the shell and then judges only the PNG files it leaves in
// a temporary folder, which is deleted when the test ends.
TEST(Gallery, ScreenshotsWrittenAndNotBlank) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cmd = QString("QT_QPA_PLATFORM=offscreen ./ui-gallery --screenshots '%1'").arg(dir.path());
    ASSERT_EQ(std::system(cmd.toLocal8Bit().constData()), 0);
    for (const char* name : {"gallery.png", "painted.png", "toolbar.png", "listview.png", "tree.png", "datetime.png",
                             "frame.png", "controls.png", "calendar.png"}) {
        QImage img(QDir(dir.path()).filePath(name));
        ASSERT_FALSE(img.isNull()) << name;
        QSet<QRgb> colours;
        // Every third pixel in both directions is sampled: an 820 by 420 picture gives 274 x 140 =
        // 38360 samples instead of 344400.
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
        // At least four sampled colours are needed, so a plain fill with one border colour still
        // fails.
        EXPECT_GT(colours.size(), 3) << name;
    }
    const QImage gallery(QDir(dir.path()).filePath("gallery.png"));
    EXPECT_EQ(gallery.size(), QSize(820, 420));
    EXPECT_EQ(QImage(QDir(dir.path()).filePath("calendar.png")).size(), QSize(183, 185));
    // Bad arguments are refused.
    EXPECT_NE(std::system("QT_QPA_PLATFORM=offscreen ./ui-gallery --bogus"), 0);
}
