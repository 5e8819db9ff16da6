// The on-screen display's texts give the pixels of the plain drawText calls
// they stand for, drawn again and again (from kept layouts) as well as the
// first time, clipped to their box or not, inside a clip the painter already
// has, and for texts drawText lays out its own way.
#include "common/tile_draw/osd_paint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using tile_draw::DrawShadowText;

QImage Canvas() {
    QImage image(240, 48, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 130));
    return image;
}

// Pixels of `image` in columns from `x` on that the text changed.
int Inked(const QImage& image, int x = 0) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int i = x; i < image.width(); ++i) n += image.pixel(i, y) != qRgb(40, 90, 130);
    return n;
}

TEST(OsdPaint, ShadowTextsAreThePixelsOfTwoDrawTextCalls) {
    struct Case {
        const char* what;
        const char16_t* text;
        int flags;
        int width;
        bool clipped;  // the painter has a clip of its own
    };
    const Case cases[] = {
        {"left and top", u"Entrance camera 12", Qt::AlignLeft | Qt::AlignTop, 200, false},
        {"cut by its box", u"Entrance camera 12", Qt::AlignLeft | Qt::AlignTop, 40, false},
        {"not clipped to its box", u"Entrance camera 12", Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, 40, false},
        {"inside the painter's clip", u"Depot North", Qt::AlignLeft | Qt::AlignTop, 200, true},
        {"right-aligned", u"2024.03.05 10:00:00", Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, 150, false},
        {"two lines", u"Depot\nNorth", Qt::AlignLeft | Qt::AlignTop, 200, false},
        {"right to left", u"\u05de\u05e6\u05dc\u05de\u05d4 2", Qt::AlignLeft | Qt::AlignTop, 200, false},
    };
    for (const int pixels : {11, 16}) {
        QFont font = tile_draw::OsdFont(pixels, 400);
        for (const Case& c : cases) {
            const QString text = QString::fromUtf16(c.text);
            const QRect box(4, 6, c.width, pixels + 2);
            QImage expected = Canvas();
            {
                QPainter p(&expected);
                p.setFont(font);
                if (c.clipped) p.setClipRect(0, 0, 60, 48);
                p.setPen(Qt::black);
                p.drawText(box.translated(1, 1), c.flags, text);
                p.setPen(Qt::cyan);
                p.drawText(box, c.flags, text);
            }
            ASSERT_GT(Inked(expected), 0) << c.what;
            for (int round = 0; round < 2; ++round) {
                QImage drawn = Canvas();
                QPainter p(&drawn);
                p.setFont(font);
                if (c.clipped) p.setClipRect(0, 0, 60, 48);
                DrawShadowText(p, box, text, Qt::cyan, c.flags);
                p.end();
                EXPECT_TRUE(drawn == expected) << c.what << ", " << pixels << " px, round " << round;
            }
        }
    }
}

}  // namespace
