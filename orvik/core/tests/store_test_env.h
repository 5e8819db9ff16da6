#pragma once
// Per-process settings for the store tests: the secret-store key and the
// installation settings live in a temporary folder, never the user's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/win/install_settings.h"
#include "testing/support/temp_folder.h"

namespace storetest {

constexpr char kDefaultPassword[] = "246810";

inline void UseTestSettings() {
    static const std::string dir = [] {
        const std::filesystem::path p =
            std::filesystem::temp_directory_path() / ("zr-store-settings-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        setenv("ZR_CONFIG_DIR", p.string().c_str(), 1);
        const std::string settings = (p / "install.ini").string();
        std::string text = "[Client]\nDefaultPassword=";
        text += kDefaultPassword;
        text +=
            "\n[Cipher]\nProtocolKey=41 42 43 44 45 46 47 48 49 4A 4B 4C 00 00 00 00\n"
            "ProtocolVector=51 52 53 54 55 00 00 00\n";
        testutil::WriteBytes(settings, text);
        setenv("ZR_SETTINGS_FILE", settings.c_str(), 1);
        win::SetInstallSettingsFile(settings);
        std::atexit([] {
            std::error_code ec;
            std::string name = "zr-store-settings-";
            name += std::to_string(getpid());
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / name, ec);
        });
        return p.string();
    }();
    (void)dir;
}

// A UTF-16LE file with a byte-order mark and CR LF line ends, written
// without the store's own writer.
inline std::string Utf16File(const std::u16string& lines) {
    std::string out = "\xFF\xFE";
    for (char16_t c : lines) {
        if (c == u'\n') {
            out.push_back('\r');
            out.push_back('\0');
        }
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

}  // namespace storetest
