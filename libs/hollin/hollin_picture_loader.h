#pragma once
// Loading map pictures onto a canvas: a bitmap file at its own size, a
// JPEG file decoded to 640 x 480 (the e-map shows every JPEG map at that
// size). The loader keeps a copy of the picture it loaded last, which
// becomes the thumbnail of a map in the map list.
#include "libs/hollin/drawing_view.h"

#include <QImage>

#include <string>

namespace hollin {

constexpr int kJpegMapWidth = 640;
constexpr int kJpegMapHeight = 480;

class CHollinPictureLoader {
public:
    // 1 and the picture on the canvas (image kind 2 or 3), or 0 and the
    // canvas without a picture. The path is the map's as stored.
    int LoadBMP(const std::u16string& path, CDrawingView& canvas);
    int LoadJPEG(const std::u16string& path, CDrawingView& canvas);
    // By the map's picture type ("bmp", "jpg"); 0 for another type.
    int LoadByType(const std::u16string& type, const std::u16string& path, CDrawingView& canvas);

    const QImage& GetLastCopy() const { return m_lastCopy; }
    // The copy, handed over and forgotten.
    QImage TakeLastCopy();

private:
    int Show(const QImage& picture, int kind, CDrawingView& canvas);

    QImage m_lastCopy;
};

}  // namespace hollin
