#pragma once
// Captions of a window's controls from the run's language file: a table of
// control id, section, key and English default.
#include "libs/ulmen/ulmen_text.h"

#include "platform/ui/wnd.h"

#include <span>

namespace ulmen {

struct LangCaption {
    win::UINT id;
    const char16_t* section;
    const char16_t* key;
    const char16_t* defaultText;
};

inline void SetLangCaptions(ui::CWnd& window, CUlmenApp& app, std::span<const LangCaption> captions) {
    for (const LangCaption& c : captions)
        window.SetDlgItemText(static_cast<int>(c.id), LangText(app, c.section, c.key, c.defaultText));
}

}  // namespace ulmen
