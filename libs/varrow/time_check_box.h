#pragma once
// CTimeCheckBox: the recorder-time check box of the status page, whose box
// is painted from the library's strip 7027 (12 images of 13 x 13, magenta
// transparent), image n for box state n. Its own window text stays empty:
// the page paints the label.
#include "common/controls/dvr_check_box.h"

namespace varrow {

class CTimeCheckBox : public CDvrCheckBox {
public:
    win::BOOL Create(win::DWORD style, const ui::RECT& rect, ui::CWnd* parent, win::UINT id);
};

}  // namespace varrow
