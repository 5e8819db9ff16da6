#include "libs/hollin/hollin_live_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hollin {

namespace {

constexpr int kTextLimit = 63;

QFont OsdFont(int height) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(height);
    font.setWeight(QFont::Normal);
    return font;
}

void ShadowText(QPainter& p, const QRect& box, const QString& text, const QColor& colour) {
    p.setPen(Qt::black);
    p.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    p.setPen(colour);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace

SharedPictureState ReadSharedPicture(const uint8_t* view, size_t mappingSize, QImage* picture) {
    *picture = QImage();
    if (!view || mappingSize < sizeof(tagSharedFrameHeader)) return SharedPictureState::Invalid;
    tagSharedFrameHeader head;
    std::memcpy(&head, view, sizeof head);
    if (head.dwPixelBytes == 0) return SharedPictureState::NoPicture;
    const int64_t width = head.nWidth;
    const int64_t height = std::llabs(static_cast<long long>(head.nHeight));
    if (width < 1 || width > kSharedFrameMaxWidth || height < 1 || height > kSharedFrameMaxHeight)
        return SharedPictureState::Invalid;
    const uint64_t count = static_cast<uint64_t>(width * height * 3);
    if (head.dwPixelBytes != count || sizeof head + count > mappingSize) return SharedPictureState::Invalid;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_BGR888);
    if (image.isNull()) return SharedPictureState::Invalid;
    const uint8_t* pixels = view + sizeof head;
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        // A positive height stores the rows bottom-up.
        const int source = head.nHeight < 0 ? y : static_cast<int>(height) - 1 - y;
        std::memcpy(image.scanLine(y), pixels + row * source, row);
    }
    *picture = std::move(image);
    return SharedPictureState::Picture;
}

int OsdTextHeight(int panelHeight) { return std::clamp(panelHeight / 30 + 9, 11, 20); }

QString CameraCaption(const QString& title, int panelWidth, int textWidth) {
    if (panelWidth < 200 && textWidth > 100) return title.left(9) + QStringLiteral("...");
    return title.left(kTextLimit);
}

void DrawOsd(QPainter& painter, int width, int height, const QString& camera, const QString& site) {
    const int h = OsdTextHeight(height);
    const QFont font = OsdFont(h);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString title = camera.left(kTextLimit);
    const QString caption = CameraCaption(title, width, metrics.horizontalAdvance(title));
    ShadowText(painter, QRect(2, 2, std::max(0, width - 2), h), caption, QColor(51, 227, 230));
    ShadowText(painter, QRect(2, height - 2 - h, std::max(0, width - 2), h), site.left(kTextLimit), QColor(0, 255, 0));
}

}  // namespace hollin
