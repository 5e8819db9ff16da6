#pragma once
// The name rule on a name edit: after a change that takes the text past the
// rule's limit, the edit gets the text as the rule cut it back, with the
// caret at its end.
#include "common/setup_pages/text_limits.h"
#include "platform/ui/edit.h"

#include <optional>
#include <string>

namespace ulmen {

// `rewriting` is set while the edit's text is put back, so that the change
// notification this sends is known as the page's own.
inline void HoldNameToLimit(setup_pages::CUtf8NameLimit& limit, ui::CEdit& edit, bool& rewriting) {
    const std::optional<std::u16string> cut = limit.OnChanged(edit.GetWindowText().toStdU16String());
    if (!cut) return;
    const QString text = QString::fromStdU16String(*cut);
    rewriting = true;
    edit.SetWindowText(text);
    rewriting = false;
    edit.SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
}

}  // namespace ulmen
