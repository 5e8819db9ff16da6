#pragma once
// What the user is told about the files their work is kept in: the files
// found damaged (kept aside, not used), once in one box after the main
// window is up, and a save that failed, naming the file, from the dialog
// that saved.
#include <functional>
#include <string>
#include <string_view>

#include "orvik/core/language_text.h"
#include "platform/ui/wnd.h"
#include "platform/win/user_file.h"

namespace orvik {

// A text of the language file's section MESSAGE, the English one where the
// file lacks it.
using MessageText = std::function<std::u16string(std::u16string_view key, std::u16string_view english)>;

// One box listing the damaged files noticed since the last call; nothing
// when there are none. The lines also go to the file log category.
void ShowDamagedFileNotices(ui::CWnd* parent, const MessageText& text);

// A box saying the change could not be saved: the file the error's
// sentence names first (in quotes, as the writers put it) and the reason.
void ShowSaveFailure(ui::CWnd* parent, const MessageText& text, const win::UserFileError& error);

// The same with the main window's language.
MessageText MessagesOf(CLanguageText& text);
inline void ShowDamagedFileNotices(ui::CWnd* parent, CLanguageText& text) {
    ShowDamagedFileNotices(parent, MessagesOf(text));
}
inline void ShowSaveFailure(ui::CWnd* parent, CLanguageText& text, const win::UserFileError& error) {
    ShowSaveFailure(parent, MessagesOf(text), error);
}

}  // namespace orvik
