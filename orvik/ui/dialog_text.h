#pragma once
// The text of a dialog item from the main window's language, as a QString.
#include <QString>

#include "orvik/core/language_text.h"

namespace orvik {

inline QString DialogText(CLanguageText& text, const char16_t* section, const char16_t* key,
                          const char16_t* defaultText = u"") {
    const std::u16string s = text.Text(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace orvik
