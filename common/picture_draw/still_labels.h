#pragma once
// The texts drawn on pictures and burnt into saved stills: white, bold
// Tahoma of 14 pixels, left and top aligned, placed by reckoning 7 pixels a
// character. Shared by the main program's still export and the viewer's
// picture display, still export and printing.
#include <QString>

#include "platform/ui/dc.h"

inline constexpr char kPictureTextFace[] = "Tahoma";
constexpr int kPictureTextHeight = 14;
constexpr int kPictureTextWeight = 700;
constexpr int kPixelsPerCharacter = 7;

// One text in a font made for it (face, pixel height, weight; swiss family,
// default character set), in `colour`; the context's font and colour are
// restored afterwards.
void DrawTextInRect(ui::CDC* dc, const QString& text, win::RECT* rect, int height, win::COLORREF colour,
                    const QString& face, int weight, win::UINT format);

// A picture text at (x, y); its rectangle reaches w right and h down.
void DrawPictureText(ui::CDC& dc, const QString& text, int x, int y, int w, int h);

// The labels of a w x h picture: `first` at (10, 10), `second` at
// (w - 7L - 20, 10) and `time` at (w - 7L - 10, h - 20), L each text's
// number of characters. A null text is not drawn.
void DrawPictureLabels(ui::CDC& dc, int w, int h, const QString* first, const QString* second, const QString* time);
