/*
 * Drops any alpha channel, so each picture is stored with 24-bit colour.
 */
#include "art.h"

#include <QImage>

namespace art {

bool SaveBmp(const QImage& image, const QString& path) {
    return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

}  // namespace art
