#pragma once
// The export folder of the installation settings for one scope: the
// settings in use, with [Folders] ExportRoot put in or replaced, in a file of
// their own. Needs platform_win.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/win/install_settings.h"

namespace testutil {

class ScopedExportRoot {
public:
    explicit ScopedExportRoot(const std::string& folder) : m_previous(win::InstallSettingsPath()) {
        // The settings in use with the export folder put in (or replaced).
        std::string text, line;
        bool placed = false;
        std::ifstream in(m_previous, std::ios::binary);
        while (std::getline(in, line)) {
            if (line.rfind("ExportRoot=", 0) == 0) continue;
            text += line + "\n";
            if (line.rfind("[Folders]", 0) == 0) {
                text += "ExportRoot=" + folder + "\n";
                placed = true;
            }
        }
        if (!placed) text += "[Folders]\nExportRoot=" + folder + "\n";
        static int count = 0;
        m_ini = (std::filesystem::temp_directory_path() /
                 ("zr-export-install-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".ini"))
                    .string();
        std::ofstream(m_ini, std::ios::binary) << text;
        win::SetInstallSettingsFile(m_ini);
    }
    ~ScopedExportRoot() {
        win::SetInstallSettingsFile(m_previous);
        std::error_code ec;
        std::filesystem::remove(m_ini, ec);
    }
    ScopedExportRoot(const ScopedExportRoot&) = delete;
    ScopedExportRoot& operator=(const ScopedExportRoot&) = delete;

private:
    std::string m_previous;
    std::string m_ini;
};

}  // namespace testutil
