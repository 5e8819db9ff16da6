#include "platform/ui/bitmap_resource.h"

#include "platform/win/win_paths.h"

namespace ui {

QImage LoadBitmapResource(UINT id, const QString& resourcePrefix) {
    QString path;
    if (resourcePrefix.isEmpty()) {
        const auto found = win::FindPathNoCase("res/" + std::to_string(id) + ".bmp");
        if (!found) return QImage();
        path = QString::fromStdString(*found);
    } else {
        path = resourcePrefix + '/' + QString::number(id) + ".bmp";
    }
    QImage image(path, "BMP");
    if (image.isNull()) return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace ui
