#include "common/language/language_file.h"

#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <sys/stat.h>

namespace zr {

std::u16string LanguageFile::Read(std::u16string_view file, std::u16string_view section, std::u16string_view key,
                                  std::u16string_view defaultText, win::ProfileEncoding plain) {
    const std::string path = win::ResolvePath(win::Utf16ToUtf8(file));
    Identity now;
    struct stat st {};
    const bool present = !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (present)
        now = Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                       static_cast<uint64_t>(st.st_size),
                       static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};

    std::lock_guard<std::mutex> g(m_lock);
    if (!present) {
        m_loaded = false;
        return std::u16string(defaultText);
    }
    if (!m_loaded || m_file != file || m_plain != plain || !(m_identity == now)) {
        m_snapshot = win::ProfileSnapshot::Load(path, plain);
        m_file.assign(file);
        m_plain = plain;
        m_identity = now;
        m_loaded = true;
    }
    if (auto value = m_snapshot.Get(section, key)) return *value;
    return std::u16string(defaultText);
}

}  // namespace zr
