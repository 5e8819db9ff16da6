#include "imports/cadwen/lang_manager.h"

#include "common/language/language_file.h"
#include "common/language/language_table.h"
#include "platform/win/text_codec.h"

#include <mutex>

namespace cadwen {

namespace {

struct Selection {
    std::mutex lock;
    int langId = 1033;
    std::u16string file = win::Utf8ToUtf16(zr::LanguageRowFor(1033).file);
    win::ProfileEncoding plain = win::ProfileEncoding::Utf8;
};

Selection& Current() {
    static Selection s;
    return s;
}

zr::LanguageFile& Reader() {
    static zr::LanguageFile reader;
    return reader;
}

}  // namespace

}  // namespace cadwen

using namespace cadwen;

void CLangManager::init(int langId, int encoding) {
    const zr::LanguageRow& row = zr::LanguageRowFor(langId);
    Selection& s = Current();
    std::lock_guard<std::mutex> g(s.lock);
    s.langId = row.langId;
    s.file = win::Utf8ToUtf16(row.file);
    s.plain = encoding == 0 ? win::ProfileEncoding::Utf8 : win::ProfileEncoding::Ansi;
}

std::u16string CLangManager::LoadStr(std::u16string_view section, std::u16string_view key,
                                     std::u16string_view defaultText) {
    Selection& s = Current();
    std::u16string file;
    win::ProfileEncoding plain;
    {
        std::lock_guard<std::mutex> g(s.lock);
        file = s.file;
        plain = s.plain;
    }
    return Reader().Read(file, section, key, defaultText, plain);
}

int CLangManager::GetID() {
    Selection& s = Current();
    std::lock_guard<std::mutex> g(s.lock);
    return s.langId;
}
