// Language files in every encoding: the reader's texts by section and key.
// Each input gets a file name of its own (see profile_ini_fuzz.cpp).
#include "common/language/language_file.h"
#include "platform/win/text_codec.h"
#include "testing/fuzz/fuzz_folder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    static uint64_t serial = 0;
    const win::ProfileEncoding plain = data[0] & 1 ? win::ProfileEncoding::Ansi : win::ProfileEncoding::Utf8;
    const std::string path =
        zr_fuzz::WriteFuzzFile("lang/" + std::to_string(serial++) + ".lng", data + 1, size - 1);
    const std::u16string file = win::Utf8ToUtf16(path);

    zr::LanguageFile reader;
    for (const char16_t* section : {u"MENU", u"MESSAGE", u"menu"}) {
        for (const char16_t* key : {u"OK", u"CREATION", u""}) {
            const std::u16string first = reader.Read(file, section, key, u"-", plain);
            if (reader.Read(file, section, key, u"-", plain) != first) __builtin_trap();  // unchanged file, same text
        }
    }
    for (const auto& section : win::ProfileSectionNames(path)) {
        for (const auto& key : win::ProfileKeyNames(path, section)) (void)reader.Read(file, section, key, u"-", plain);
        break;
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
