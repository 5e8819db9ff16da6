#pragma once
// Where the on-screen display of a video tile goes: its text and icon sizes
// for the tile's height and the boxes of the channel number, the status
// box, the speaker icon and the site name (tile coordinates, right and
// bottom exclusive, each kept inside the tile).
#include "platform/win/win_types.h"

namespace tile_draw {

// Text height h / 30 + 9 within 9..20; icon and status-box size the same
// within 9..24.
int OsdTextHeight(int tileHeight);
int OsdIconSize(int tileHeight);

// (left + 2, top + 2) with the text height as its width and height.
win::RECT ChannelNumberRect(const win::RECT& tile);
// The icon size square 2 pixels from the top right corner.
win::RECT StatusBoxRect(const win::RECT& tile);
// The icon size square left of the status box, ending icon size + 4 from the right.
win::RECT SpeakerIconRect(const win::RECT& tile);
// The text height band 2 pixels above the bottom, from left + 2.
win::RECT SiteNameRect(const win::RECT& tile);

// `r` kept inside `tile`.
win::RECT ClipToTile(const win::RECT& r, const win::RECT& tile);

}  // namespace tile_draw
