#pragma once
// The controls of a page's template that the page does not drive itself:
// group boxes, labels and the controls the template keeps disabled. Each is
// made from one row (kind, id, place, enabled) and owned here; captions of
// any control of the page are set from (id, section, key, default) rows.
#include "platform/ui/wnd.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace sallow {

enum class ControlKind {
    CaptionGroup,  // the page's outer group box, bold caption
    FlatGroup,     // an inner group box
    Label,
    CheckBox,  // the pages' check box
    Button,
    Edit,
    DropList,
};

struct ControlRow {
    ControlKind kind;
    win::UINT id;
    win::RECT rect;
    bool enabled = true;
};

struct CaptionRow {
    win::UINT id;
    const char16_t* section;
    const char16_t* key;
    const char16_t* defaultText;
};

class CPageControls {
public:
    // Makes the controls of `rows` on `page`.
    void Create(ui::CWnd* page, std::initializer_list<ControlRow> rows);
    // The language text of each row on its control (ids the page lacks are
    // skipped).
    static void SetCaptions(ui::CWnd* page, std::initializer_list<CaptionRow> rows);

private:
    std::vector<std::unique_ptr<ui::CWnd>> m_controls;
};

}  // namespace sallow
