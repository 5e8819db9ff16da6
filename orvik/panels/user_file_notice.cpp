/*
 * Builds the warning boxes about user files, one for files noticed as damaged and one for a failed
 * save. Both fetch their wording through the caller's MessageText, put the file paths and the
 * outcome or reason into one body, write to the file log and then show the box over the parent
 * window.
 */
#include "orvik/panels/user_file_notice.h"

#include <cerrno>
#include <cstring>

#include "platform/ui/modal_service.h"
#include "platform/win/log_category.h"

namespace orvik {

namespace {

// Calling an empty MessageText would throw, so the English wording is used in its place.
QString Text(const MessageText& text, const char16_t* key, const char16_t* english) {
    return QString::fromStdU16String(text ? text(key, english) : std::u16string(english));
}

QString Caption(ui::CWnd* parent) {
    const QString own = parent ? parent->GetWindowText() : QString();
    return own.isEmpty() ? QStringLiteral("Orvik") : own;
}

}  // namespace

MessageText MessagesOf(CLanguageText& text) {
    // The lambda holds a reference, so the CLanguageText must outlive the returned function.
    return
        [&text](std::u16string_view key, std::u16string_view english) { return text.Text(u"MESSAGE", key, english); };
}

void ShowDamagedFileNotices(ui::CWnd* parent, const MessageText& text) {
    const std::vector<win::DamagedFileNotice> notices = win::TakeDamagedFileNotices();
    if (notices.empty()) return;
    QString body =
        Text(text, u"ID_MSG_FILE_DAMAGED", u"These files could not be read as they should and were not used:");
    const QString keptAs = Text(text, u"ID_MSG_FILE_KEPT_AS", u"Its contents are kept as");
    const QString notKept = Text(text, u"ID_MSG_FILE_NOT_KEPT", u"No copy of it could be made; it is left as it is.");
    for (const win::DamagedFileNotice& n : notices) {
        ZR_LOG(win::kLogFile, "told the user: %s is damaged (%s)", n.path.c_str(), n.why.c_str());
        body += "\n\n" + QString::fromStdString(n.path) + "\n" +
                (n.keptAs.empty() ? notKept : keptAs + "\n" + QString::fromStdString(n.keptAs));
    }
    ui::MessageBox(parent, body, Caption(parent), ui::MB_OK | ui::MB_ICONWARNING);
}

void ShowSaveFailure(ui::CWnd* parent, const MessageText& text, const win::UserFileError& error) {
    // The writers' sentences start with the file's path in quotes.
    QString file = QString::fromStdString(error.text);
    // For a sentence starting "/a/b.ini" in quotes, the closing quote is at index 9, so mid(1, 8)
    // gives /a/b.ini. Without a leading quote and a second one, the whole sentence is shown.
    if (file.startsWith('"') && file.indexOf('"', 1) > 0) file = file.mid(1, file.indexOf('"', 1) - 1);
    QString reason;
    switch (error.code) {
    case ENOSPC:
    case EDQUOT: reason = Text(text, u"ID_MSG_FILE_DISK_FULL", u"The disc is full."); break;
    case EACCES:
    case EPERM:
    case EROFS: reason = Text(text, u"ID_MSG_FILE_DENIED", u"The file or its folder cannot be written."); break;
    // Code 0 would be worded as a success, so it is reported as a general input/output error.
    default: reason = QString::fromLocal8Bit(std::strerror(error.code ? error.code : EIO)); break;
    }
    ZR_LOG(win::kLogFile, "told the user: %s", error.text.c_str());
    const QString body =
        Text(text, u"ID_MSG_FILE_NOT_SAVED", u"The change could not be saved.") + "\n\n" + file + "\n" + reason;
    ui::MessageBox(parent, body, Caption(parent), ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace orvik
