// INI files in every encoding they are read in. The first byte picks the
// ANSI code page and how a file without a byte-order mark is taken; the rest
// is the file (testing/fuzz/profile_input.h says how it is written).
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "testing/fuzz/profile_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* const kCodePages[] = {"UTF-8", "CP949", "CP1252", "UTF-8"};
const win::ProfileEncoding kPlain[] = {win::ProfileEncoding::Ansi, win::ProfileEncoding::Utf8};

void Buffers(const std::u16string& file, const char16_t* section, const char16_t* key) {
    for (win::DWORD size : {1u, 2u, 3u, 5u, 64u}) {
        std::vector<char16_t> out(size + 1, u'#');
        const win::DWORD n = win::GetPrivateProfileStringW(section, key, u"d", out.data(), size, file.c_str());
        if (n >= size && size > 0) __builtin_trap();
        if (out[size] != u'#') __builtin_trap();  // nothing past the buffer
    }
    uint8_t st[9];
    for (win::UINT size : {1u, 4u, 8u}) (void)win::GetPrivateProfileStructW(section, key, st, size, file.c_str());
    (void)win::GetPrivateProfileIntW(section, key, 7, file.c_str());
}

void BuffersA(const std::string& file, const char* section, const char* key) {
    for (win::DWORD size : {1u, 2u, 3u, 5u, 64u}) {
        std::vector<char> out(size + 1, '#');
        const win::DWORD n = win::GetPrivateProfileStringA(section, key, "d", out.data(), size, file.c_str());
        if (n >= size && size > 0) __builtin_trap();
        if (out[size] != '#') __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    if (!win::SetAnsiCodePage(kCodePages[data[0] % 4])) return 0;
    const win::ProfileEncoding plain = kPlain[(data[0] >> 2) & 1];

    const zr_fuzz::ProfileInput input("fuzz.ini", data + 1, size - 1);
    const std::string& path = input.Name();
    const std::u16string wpath = win::Utf8ToUtf16(path);
    const std::string apath = win::Utf16ToAnsi(wpath);

    const auto snapshot = win::ProfileSnapshot::Load(path, plain);
    Buffers(wpath, nullptr, nullptr);
    BuffersA(apath, nullptr, nullptr);
    const auto sections = win::ProfileSectionNames(path);
    for (size_t s = 0; s < sections.size() && s < 4; ++s) {
        const std::u16string& section = sections[s];
        Buffers(wpath, section.c_str(), nullptr);
        const std::string asection = win::Utf16ToAnsi(section);
        BuffersA(apath, asection.c_str(), nullptr);
        const auto keys = win::ProfileKeyNames(path, section);
        for (size_t k = 0; k < keys.size() && k < 4; ++k) {
            const auto value = win::ReadProfileValue(path, section, keys[k]);
            if (!value) __builtin_trap();  // a listed key has a value
            (void)snapshot.Get(section, keys[k]);
            Buffers(wpath, section.c_str(), keys[k].c_str());
            const std::string akey = win::Utf16ToAnsi(keys[k]);
            BuffersA(apath, asection.c_str(), akey.c_str());
        }
    }

    // Updates in place keep the rest of the file readable.
    const std::u16string section = sections.empty() ? std::u16string(u"s") : sections[0];
    if (win::WriteProfileText(path, section, u"fz", std::u16string_view(u"v=1"))) {
        const auto back = win::ReadProfileValue(path, section, u"fz");
        if (!back || *back != u"v=1") __builtin_trap();
        (void)win::WriteProfileText(path, section, u"fz", std::nullopt);
    }
    (void)win::DeleteProfileSection(path, section);
    (void)win::ProfileFileEncoding(path);
    return 0;
}
