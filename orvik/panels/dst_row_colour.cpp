/*
 * Applies the recorder's or the PC's daylight rule to a row's time and recolours its cells on a
 * match.
 */
#include "orvik/panels/dst_row_colour.h"

#include <ctime>

#include "common/controls/grid_list.h"
#include "imports/yarrik/common_api.h"
#include "orvik/core/time_utils.h"

namespace orvik {

bool IsDstChangeRow(uint32_t time) {
    const time_t t = static_cast<time_t>(time);
    win::SYSTEMTIME shown{};
    if (!CCommonAPI::ConvertTimetToSystemtime(&shown, &t)) return false;
    if (CCommonAPI::GetCheckServerTime()) return CCommonAPI::IsDST(shown) != 0;
    struct tm local {};
    // Both passes of a repeated hour show the same clock time, so tm_isdst separates them: of two
    // 02:30 rows, the first stops here.
    if (!localtime_r(&t, &local) || local.tm_isdst > 0) return false;
    return IsInRepeatedHour(shown);
}

void ColourDstChangeRow(CExtGridList& list, int row, int columns, uint32_t time) {
    if (!IsDstChangeRow(time)) return;
    for (int column = 0; column < columns; ++column) list.SetCellTextColor(column, row, DST_CHANGE_ROW_COLOUR);
}

}  // namespace orvik
