/*
 * Decodes a map picture and puts it on a canvas. Both file formats end in Show, which clears the
 * canvas before it tests the image, so a failed load leaves the canvas empty. The kept copy is
 * replaced only by a picture that decoded, and otherwise stays until it is taken.
 */
#include "libs/hollin/hollin_picture_loader.h"

#include "imports/jpeg/jpeg_decoder.h"
#include "libs/hollin/hollin_config_load.h"

#include <QString>

#include <vector>

namespace hollin {

int CHollinPictureLoader::Show(const QImage& picture, int kind, CDrawingView& canvas) {
    canvas.DeletePicture();
    if (picture.isNull()) return 0;
    m_lastCopy = picture.copy();
    canvas.SetPicture(picture, kind);
    if (canvas.GetSafeHwnd()) canvas.Invalidate();
    return 1;
}

int CHollinPictureLoader::LoadBMP(const std::u16string& path, CDrawingView& canvas) {
    QImage picture(QString::fromStdString(MapPictureDiskPath(path)), "BMP");
    return Show(picture, HOLLIN_IMAGE_BITMAP, canvas);
}

int CHollinPictureLoader::LoadJPEG(const std::u16string& path, CDrawingView& canvas) {
    // 640 x 480 x 4 = 1228800 bytes, which live only until this function returns; the image built
    // over them is therefore copied before it is shown.
    std::vector<uint8_t> pixels(size_t{kJpegMapWidth} * kJpegMapHeight * 4);
    if (DecodeJpegFile(MapPictureDiskPath(path).c_str(), kJpegMapWidth, kJpegMapHeight, pixels.data(), 32, 0) != 0) {
        canvas.DeletePicture();
        return 0;
    }
    // Blue, green, red, 255: the memory form of a 32-bit RGB image.
    const QImage picture =
        QImage(pixels.data(), kJpegMapWidth, kJpegMapHeight, kJpegMapWidth * 4, QImage::Format_RGB32).copy();
    return Show(picture, HOLLIN_IMAGE_JPEG, canvas);
}

int CHollinPictureLoader::LoadByType(const std::u16string& type, const std::u16string& path, CDrawingView& canvas) {
    const QString t = QString::fromStdU16String(type).toLower();
    if (t == "bmp") return LoadBMP(path, canvas);
    if (t == "jpg") return LoadJPEG(path, canvas);
    // Another type returns before the canvas is touched, so its present picture stays.
    return 0;
}

QImage CHollinPictureLoader::TakeLastCopy() {
    QImage copy = std::move(m_lastCopy);
    // Assigning a null image makes a second take return a null picture.
    m_lastCopy = QImage();
    return copy;
}

}  // namespace hollin
