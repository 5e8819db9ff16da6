#pragma once
// The one colouring of result rows around a daylight-saving change, shared
// by every search page: a row whose time falls in the change is written in
// green.
//
// With the recorder-time display on (CCommonAPI::GetCheckServerTime), a
// time shown in the recorder's daylight time is green. With it off, the
// green rows are those of the second pass of the hour the PC's clock repeats
// when daylight time ends: the local time is standard time and the same
// local hour also occurs an hour earlier. The hour is read from the row's
// own time, so a row of any day is judged by its own day. A time that the
// conversions refuse is never green.
#include <cstdint>

#include "platform/win/win_types.h"

class CExtGridList;

namespace orvik {

constexpr win::COLORREF DST_CHANGE_ROW_COLOUR = win::RGB(0, 128, 0);

// Whether a row of this time (seconds since 1970) is written in the colour.
bool IsDstChangeRow(uint32_t time);

// Gives cells 0 .. columns - 1 of the row the colour when the rule holds.
void ColourDstChangeRow(CExtGridList& list, int row, int columns, uint32_t time);

}  // namespace orvik
