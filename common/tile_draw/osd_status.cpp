/*
 * Copies the letter and fill of a status from a table indexed by its code, and leaves *look
 * untouched when the code is out of range.
 */
#include "common/tile_draw/osd_status.h"

namespace tile_draw {

bool StatusLookOf(int code, bool covert, StatusLook* look) {
    static constexpr StatusLook kLooks[] = {
        {u'N', 255, 255, 255}, {u'I', 164, 166, 46}, {u'C', 164, 166, 46},
        {u'S', 255, 0, 0},     {u'M', 104, 159, 89}, {u'T', 135, 19, 140},
    };
    if (code < 0 || code >= int(sizeof kLooks / sizeof kLooks[0])) return false;
    *look = kLooks[code];
    if (code == 0 && covert) look->letter = 0;
    return true;
}

}  // namespace tile_draw
