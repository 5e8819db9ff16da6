#pragma once
// The group boxes and labels of a page's template that the page does not
// drive: made on the page from a table (group boxes with the bold caption
// font) and kept alive by the page.
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"
#include "platform/win/zr_export.h"

#include <memory>
#include <span>
#include <vector>

namespace setup_pages {

enum class Fixed { GroupBox, Label };
constexpr Fixed kGroup = Fixed::GroupBox;
constexpr Fixed kLabel = Fixed::Label;

struct FixedControl {
    Fixed kind;
    win::UINT id;
    win::RECT rect;
};

// Makes each row's control on `page`, kept in `owned`.
ZR_EXPORT void CreateFixedControls(ui::CWnd* page, std::span<const FixedControl> rows, const ui::CFont& bold,
                                   std::vector<std::unique_ptr<ui::CWnd>>& owned);

}  // namespace setup_pages
