#include "common/language/language_file.h"

#include "common/language/built_in_english.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <sys/stat.h>

namespace zr {

namespace {

const win::ProfileSnapshot& BuiltInEnglish() {
    static const win::ProfileSnapshot snapshot =
        win::ProfileSnapshot::FromBytes(BuiltInEnglishText(), win::ProfileEncoding::Utf8);
    return snapshot;
}

bool SameNameNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

}  // namespace

std::u16string LanguageFile::EnglishFileBeside(std::u16string_view file) {
    const size_t slash = file.find_last_of(u"\\/");
    const size_t nameAt = slash == std::u16string_view::npos ? 0 : slash + 1;
    if (SameNameNoCase(file.substr(nameAt), u"English.ini")) return {};
    return std::u16string(file.substr(0, nameAt)) + u"English.ini";
}

std::optional<std::u16string> LanguageFile::CachedFile::Get(std::u16string_view file, win::ProfileEncoding plain,
                                                           std::u16string_view section, std::u16string_view key) {
    const std::string path = win::ResolvePath(win::Utf16ToUtf8(file));
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_loaded = false;
        return std::nullopt;
    }
    const Identity now{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       static_cast<uint64_t>(st.st_size),
                       static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    if (!m_loaded || m_file != file || m_plain != plain || !(m_identity == now)) {
        m_snapshot = win::ProfileSnapshot::Load(path, plain);
        m_file.assign(file);
        m_plain = plain;
        m_identity = now;
        m_loaded = true;
    }
    return m_snapshot.Get(section, key);
}

std::u16string LanguageFile::Read(std::u16string_view file, std::u16string_view section, std::u16string_view key,
                                  std::u16string_view defaultText, win::ProfileEncoding plain) {
    std::lock_guard<std::mutex> g(m_lock);
    if (auto value = m_chosen.Get(file, plain, section, key)) return *std::move(value);
    const std::u16string english = EnglishFileBeside(file);
    if (!english.empty()) {
        if (auto value = m_english.Get(english, plain, section, key)) return *std::move(value);
    }
    if (auto value = BuiltInEnglish().Get(section, key)) return *std::move(value);
    return std::u16string(defaultText);
}

}  // namespace zr
