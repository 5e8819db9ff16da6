#pragma once
// A text of the run's language file by section and key, with the English
// text of the call as its default.
#include "libs/ulmen/ulmen_app.h"

#include <QString>

#include <string>
#include <string_view>

namespace ulmen {

inline QString LangText(CUlmenApp& app, std::u16string_view section, std::u16string_view key,
                        std::u16string_view defaultText) {
    std::u16string text;
    return QString::fromStdU16String(app.Lang().GetString(text, section, key, defaultText));
}

}  // namespace ulmen
