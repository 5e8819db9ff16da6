#pragma once
// The text of a box about one site: "<label> : <site name>", a blank line,
// then the message, so the user knows which recorder it speaks of.
#include <string>
#include <string_view>

namespace orvik {

inline std::u16string SiteNoticeText(std::u16string_view label, std::u16string_view name, std::u16string_view message) {
    std::u16string text(label);
    text += u" : ";
    text += name;
    text += u"\n\n";
    text += message;
    return text;
}

}  // namespace orvik
