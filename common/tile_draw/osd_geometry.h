#pragma once
// Where the on-screen display of a video tile goes: its text and icon sizes
// for the tile's height and the boxes of each item (tile coordinates, right
// and bottom exclusive, each kept inside the tile). Every window that draws
// a tile's on-screen display takes its places from here.
#include "platform/win/win_types.h"

namespace tile_draw {

// Text height h / 30 + 9 within 9..20; icon and status-box size the same
// within 9..24.
int OsdTextHeight(int tileHeight);
int OsdIconSize(int tileHeight);

// (left + 2, top + 2) with the text height as its width and height.
win::RECT ChannelNumberRect(const win::RECT& tile);
// The camera title's band at the top: from right of the channel number
// (`afterNumber`) or left + 2, to the right edge or, `besideIcons`, short of
// the status box and of the speaker and PTZ icons whose switches are on.
win::RECT CameraTitleRect(const win::RECT& tile, bool afterNumber, bool besideIcons, bool speakerSwitch,
                          bool ptzSwitch);
// The icon size square 2 pixels from the top right corner.
win::RECT StatusBoxRect(const win::RECT& tile);
// The icon size square left of the status box, ending icon size + 4 from the right.
win::RECT SpeakerIconRect(const win::RECT& tile);
// The icon size square left of the speaker's place (of the status box's
// when the speaker switch is off).
win::RECT PtzIconRect(const win::RECT& tile, bool speakerSwitch);
// Row `row` (from 0) of the live text lines, text height high, below the
// camera title.
win::RECT TextLineRect(const win::RECT& tile, int row);
// How many text lines fit between the camera title and the site title.
int TextLineRows(const win::RECT& tile);
// The text height band 2 pixels above the bottom, from left + 2.
win::RECT SiteNameRect(const win::RECT& tile);
// The date's box: the site title's band, `textWidth` wide, ending 2 pixels
// left of the right edge.
win::RECT DateRect(const win::RECT& tile, int textWidth);

// `r` kept inside `tile`.
win::RECT ClipToTile(const win::RECT& r, const win::RECT& tile);

}  // namespace tile_draw
