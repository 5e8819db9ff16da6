/*
 * DrawPictureLabels works out where the texts go, DrawPictureText gives them the fixed picture
 * style, and DrawTextInRect creates the font and draws.
 */
#include "common/picture_draw/still_labels.h"

#include "platform/ui/gdi_objects.h"

void DrawTextInRect(ui::CDC* dc, const QString& text, win::RECT* rect, int height, win::COLORREF colour,
                    const QString& face, int weight, win::UINT format) {
    if (!dc || !rect) return;
    ui::CFont font;
    if (!font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0, ui::FF_SWISS, face)) return;
    ui::CFont* oldFont = dc->SelectObject(&font);
    const win::COLORREF oldColour = dc->SetTextColor(colour);
    dc->DrawText(text, rect, format);
    dc->SetTextColor(oldColour);
    // The old font goes back before the local font is destroyed on return, so the context is not
    // left with a deleted one.
    dc->SelectObject(oldFont);
}

void DrawPictureText(ui::CDC& dc, const QString& text, int x, int y, int w, int h) {
    win::RECT rect{x, y, x + w, y + h};
    DrawTextInRect(&dc, text, &rect, kPictureTextHeight, win::RGB(255, 255, 255), QString::fromLatin1(kPictureTextFace),
                   kPictureTextWeight, ui::DT_LEFT | ui::DT_TOP);
}

void DrawPictureLabels(ui::CDC& dc, int w, int h, const QString* first, const QString* second, const QString* time) {
    // An estimate, not a measurement: 10 characters count as 70 pixels, so on a picture 704 wide
    // `time` starts at 704 - 70 - 10 = 624.
    const auto width = [](const QString& s) { return kPixelsPerCharacter * static_cast<int>(s.size()); };
    if (first) DrawPictureText(dc, *first, 10, 10, w, h);
    if (second) DrawPictureText(dc, *second, w - width(*second) - 20, 10, w, h);
    if (time) DrawPictureText(dc, *time, w - width(*time) - 10, h - 20, w, h);
}
