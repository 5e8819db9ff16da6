#pragma once
// The process-wide language of a setup library: init selects the language
// file of a Windows language identifier from the language table (below the
// "Language" folder of the working folder, found without regard to case);
// LoadStr looks texts up in it. Safe for use from several threads.
#include "platform/win/zr_export.h"

#include <string>
#include <string_view>

class ZR_EXPORT CLangManager {
public:
    // Encoding 0: files without a byte-order mark are UTF-8; any other value:
    // they are in the ANSI code page. Identifiers outside the table select
    // English.
    static void init(int langId, int encoding);

    // The text of (section, key) in the selected language; the default when
    // the file, the section or the key is missing.
    static std::u16string LoadStr(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view defaultText);

    // The identifier of the language in use (1033 until init selects another).
    static int GetID();
};
