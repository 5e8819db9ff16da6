/*
 * Joins the shared folder picker to the program's translated messages. One reader supplies all the
 * texts: DoModal prepares it before showing the picker, while the separate folder check uses it as
 * it stands.
 */
#include "orvik/ui/folder_dialog.h"

#include "common/controls/folder_picker.h"
#include "imports/brindor/ini_file_read.h"
#include "orvik/core/language_text.h"

namespace orvik {

namespace {

// The pickers' own language reader, on the language chosen at each showing.
CIniFileRead& PickerReader() {
    // Made at first use and then shared by every later call.
    static CIniFileRead reader;
    return reader;
}

QString PickerText(const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = PickerReader().IniFileReadStringEx(u"MESSAGE", key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

FolderPickerTexts PickerTexts() {
    return {PickerText(u"ID_MSG_FOLDER_CREATE", u"Folder %s does not exist. Do you wish to create it?"),
            PickerText(u"ID_MSG_INVALID_FOLDER_NAME", u"Invalid folder name. Please enter a valid name."),
            PickerText(u"ID_MSG_FOLDER_CANNOT_CREATE",
                       u"Folder %s cannot be created. Please check to make sure you are providing a valid name.")};
}

}  // namespace

// The leading :: reaches the shared two-argument function, whose name this one hides inside the
// namespace.
int CheckOrCreateFolder(const QString& path) { return ::CheckOrCreateFolder(path, PickerTexts()); }

CFolderDialog::CFolderDialog(const QString& caption, const QString& prompt, const QString& initialFolder,
                             ui::CWnd* parent)
    : m_strCaption(caption), m_strPrompt(prompt), m_strInitialFolder(initialFolder), m_pParent(parent) {}

int CFolderDialog::DoModal() {
    // Has to precede PickFolder, which is given PickerTexts as a function and not as finished
    // texts.
    PrepareStartupReader(PickerReader());
    // The prompt serves only as a replacement title when the caption is empty.
    return PickFolder(m_strCaption.isEmpty() ? m_strPrompt : m_strCaption, m_strInitialFolder, m_pParent, PickerTexts,
                      &m_strPath);
}

}  // namespace orvik
