#pragma once
// The texts of the viewer's current language file, read from any thread:
// the window switches the file while the display thread asks for the
// recording-mode names.
#include "common/language/lang_ini_reader.h"

#include <QString>

#include <mutex>
#include <string>

namespace tavelo {

class CViewerTexts {
public:
    // A path (relative to the current folder or absolute); empty: no file,
    // every text is its default.
    void SetLanguageFile(const std::string& path);
    std::string LanguageFile() const;

    // At most 260 characters; `defaultText` when the file or key is missing.
    QString Text(const char* section, const char* key, const char* defaultText = "");

private:
    mutable std::mutex m_lock;
    std::string m_path;
    zr::CLangIniReader m_reader;
};

}  // namespace tavelo
