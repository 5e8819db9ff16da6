// Language files in every encoding: the reader's texts by section and key.
// The file is written as testing/fuzz/profile_input.h says.
#include "common/language/language_file.h"
#include "platform/win/text_codec.h"
#include "testing/fuzz/profile_input.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const win::ProfileEncoding plain = data[0] & 1 ? win::ProfileEncoding::Ansi : win::ProfileEncoding::Utf8;
    const zr_fuzz::ProfileInput input("fuzz.lng", data + 1, size - 1);
    const std::string& path = input.Name();
    const std::u16string file = win::Utf8ToUtf16(path);

    zr::LanguageFile reader;
    for (const char16_t* section : {u"MENU", u"MESSAGE", u"menu"}) {
        for (const char16_t* key : {u"OK", u"CREATION", u""}) {
            const std::u16string first = reader.Read(file, section, key, u"-", plain);
            if (reader.Read(file, section, key, u"-", plain) != first) __builtin_trap();  // unchanged file, same text
        }
    }
    // The first keys of the first section: each read searches the whole
    // file, and more keys would only repeat the same search.
    for (const auto& section : win::ProfileSectionNames(path)) {
        const auto keys = win::ProfileKeyNames(path, section);
        for (size_t k = 0; k < keys.size() && k < 16; ++k) (void)reader.Read(file, section, keys[k], u"-", plain);
        break;
    }
    return 0;
}
