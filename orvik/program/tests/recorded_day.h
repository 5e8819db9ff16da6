#pragma once
// The demo recorder's recorded day moved to the local day a test runs on
// (the program's search pane opens on today's local date), and local times
// of such a day.
#include "platform/win/win_types.h"
#include "tools/tk-recorder/tk_scenario.h"

namespace programtest {

// The recorded day, and every scripted record with it, moved to the local
// day `daysBack` days before today.
void MoveRecordedDay(tk_recorder::TkScenario& s, int daysBack);

// hour:minute of the local day `daysBack` days before today.
win::SYSTEMTIME LocalDay(int daysBack, int hour, int minute);
inline win::SYSTEMTIME LocalToday(int hour, int minute) { return LocalDay(0, hour, minute); }

}  // namespace programtest
