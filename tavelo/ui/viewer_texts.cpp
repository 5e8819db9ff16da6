/*
 * Looks up interface texts in the current language file, with one mutex over both path and reader,
 * so that no lookup sees a file change half done.
 */
#include "tavelo/ui/viewer_texts.h"

#include "platform/win/text_codec.h"

namespace tavelo {

void CViewerTexts::SetLanguageFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_path = path;
    m_reader.SetPath(win::Utf8ToUtf16(path));
}

std::string CViewerTexts::LanguageFile() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_path;
}

QString CViewerTexts::Text(const char* section, const char* key, const char* defaultText) {
    // The conversions touch no shared state, so they run before the lock is taken.
    const std::u16string s = win::Utf8ToUtf16(section), k = win::Utf8ToUtf16(key), d = win::Utf8ToUtf16(defaultText);
    std::u16string out;
    std::lock_guard<std::mutex> guard(m_lock);
    m_reader.GetString(out, s, k, d);
    return QString::fromStdU16String(out);
}

}  // namespace tavelo
