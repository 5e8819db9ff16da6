#pragma once
// The input of a fuzz program whose parser reads an INI file through the
// profile layer: one file, by its bare name in the fuzz folder (every
// profile call resolves the name anew, so a short one keeps each call
// cheap), written through the profile layer so that none of its cached
// reading of the previous input answers. At the end of the input the
// cached reading is dropped again, so that an input frees what it
// allocated and the fuzzer's leak check stays quiet for a sound parser.
#include "platform/win/profile_ini.h"
#include "testing/fuzz/fuzz_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zr_fuzz {

class ProfileInput {
public:
    ProfileInput(std::string name, const uint8_t* data, size_t size) : m_name(std::move(name)) {
        EnterFuzzFolder();
        const std::string bytes = size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
        if (!win::ReplaceProfileFile(m_name, bytes)) std::abort();
    }
    ~ProfileInput() { (void)win::ReplaceProfileFile(m_name, std::string()); }
    ProfileInput(const ProfileInput&) = delete;
    ProfileInput& operator=(const ProfileInput&) = delete;

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

}  // namespace zr_fuzz
