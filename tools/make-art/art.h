#pragma once
// Our own pictures for the programs' working folder, drawn with QPainter.
// Each set writes its files below the output folder.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QPainter;
class QRectF;

namespace art {

// Writes the picture as a 24-bit BMP file.
bool SaveBmp(const QImage& image, const QString& path);

// The preview pictures (320 x 240): Image/logo.bmp and Image/Loss.bmp of the
// setup pages, the display tiles and the multi-window, Image/displayback.bmp
// (also the protect dialog's), and the still export's and the multi-window's
// Image/NoSignal.bmp.
bool WriteSetupPreviewArt(const QString& outFolder);

// The 25-image strip of the trees (16 x 16 each, black masked):
// res/157.bmp.
bool WriteTreeImagesArt(const QString& outFolder);

// The site tree's cells of that strip (indexes 1-5, 8-10, 12, 14, 19-24).
void DrawSiteTreeCells(QPainter& painter);

// The busy popup's picture: Image/msgback.bmp (360 x 72).
bool WriteStartupArt(const QString& outFolder);

// The 12 x 12 icons of the on-screen display (black transparent): speaker
// res/188.bmp and grey res/192.bmp, PTZ triangle res/190.bmp and grey
// res/191.bmp; and the check-box strip res/17.bmp (twelve 13 x 13 box
// states, magenta transparent).
bool WriteOsdArt(const QString& outFolder);

// The colours of the on-screen display's icons, and the 12 x 12 icons on
// black: the speaker and a dome camera.
inline const QColor kOsdIconLit(255, 220, 0), kOsdIconGrey(128, 128, 128);
QImage SpeakerIcon(const QColor& colour);
QImage DomeIcon(const QColor& colour);

// Tool-bar buttons (36 x 32 on RGB 192,192,192, the transparent colour) drawn
// at `origin`: the full-screen corners, and a split of `columns` x `rows`
// cells in which each block of `blocks` (column, row, span) is one big cell,
// labelled with the number of panes.
struct SplitBlock {
    int column, row, span;
};
inline const QColor kToolBarTransparent(192, 192, 192);
void DrawFullScreenButton(QPainter& painter, QPointF origin);
void DrawSplitButton(QPainter& painter, QPointF origin, int columns, int rows, std::initializer_list<SplitBlock> blocks,
                     const QString& label);

// The bitmaps built into the multi-window library, written as <id>.bmp into
// the folder (libs/jaskin/res): the tool-bar strip 128 (full screen and the
// nine divisions 1, 4, 9, 16, 25, 36, 6, 8, 10), the speaker 146 and grey
// 192, the dome camera 147 and grey 191 (12 x 12, black transparent).
bool WriteJaskinBitmaps(const QString& resFolder);

// The playback pane's button strips: Image/Playbutton.bmp (ten 32 x 32
// buttons), Image/Zoom.bmp (two 26 x 26) and Image/calendar.bmp (one 20 x
// 20), each as five state blocks (disabled, normal, pressed, hover, focused)
// side by side.
bool WritePlaybackPaneArt(const QString& outFolder);

// Draws one button's sign into its face with the ink of the state.
using StateGlyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;
// A button strip of five state blocks left to right (disabled, normal,
// pressed, hover, focused), each holding every glyph's size x size button
// side by side.
QImage StateBlockStrip(const std::vector<StateGlyph>& glyphs, int size);

// The search pages' buttons: Image/Search_cancel.bmp (search and cancel,
// 32 x 32) and Image/prenext.bmp (previous and next page, 20 x 20), state
// blocks as StateBlockStrip draws them.
bool WriteSearchTabArt(const QString& outFolder);

// The status page library's built-in bitmaps 7003, 7016, 7022, 7023, 7025
// and 7027, written as <id>.bmp into the folder (libs/varrow/res).
bool WriteVarrowArt(const QString& outFolder);

// The PTZ page: the key strip Image/ptz_button.bmp (280 x 432), the pads
// res/186.bmp, res/227.bmp and res/235.bmp (163 x 418) and the speed bars
// res/230.bmp .. res/234.bmp (75 x 28, one to five squares).
bool WritePtzArt(const QString& outFolder);

// The direction buttons around the smart-search area: eight 20 x 20 arrows
// (left, left-up, up, right-up, right, right-down, down, left-down), then
// the same eight highlighted for the checked state: Image/smart_search_arrow.bmp.
bool WriteSmartArrowArt(const QString& outFolder);

// The 32 x 32 icons of the remote-setup navigation bars (magenta
// transparent): res/194.bmp .. res/198.bmp and res/210.bmp .. res/215.bmp.
bool WriteNavBarArt(const QString& outFolder);
// The main window's tool bar: seventeen 36 x 32 buttons (live, search,
// setup, export, print, full screen, the ten splits, sequence) on RGB
// 192,192,192, which shows as transparent: res/138.bmp.
bool WriteToolBarArt(const QString& outFolder);
// The viewer's working-folder pictures: res/PlayButton.bmp (8 rows of 4
// looks, 32 x 32 each) and res/displayback.bmp.
bool WriteTaveloArt(const QString& outFolder);
// The bitmaps built into the viewer (137, 143, 145-149, 167), written as
// <id>.bmp into the folder (tavelo/res).
bool WriteTaveloBitmaps(const QString& resFolder);
// The bitmaps built into the tray program, written as <id>.bmp into the
// folder (pexton/res): the event-kind icons 182 (thirteen 16 x 16, black
// masked) and the message list's buttons Port 175, Search 179, Refresh 178
// (50 x 45), Delete 181 and Close 180 (50 x 42).
bool WritePextonBitmaps(const QString& resFolder);
// The bitmaps built into the e-map library, written as <id>.bmp into the
// folder (libs/hollin/res): the camera icon 218 and the sensor icon 220
// (40 x 40, white transparent), the drawing-map thumbnail 190 (95 x 87),
// the event-log icons 144, the editor tree images 157 (16 x 16 cells) and
// the map view tool bar 129 (five 36 x 32 buttons).
bool WriteHollinBitmaps(const QString& resFolder);

// The desktop icons of Orvik, Tavelo and Pexton in the hicolor theme's
// sizes: hicolor/<n>x<n>/apps/zr-<program>.png below the output folder.
bool WriteProgramIcons(const QString& outFolder);

}  // namespace art
