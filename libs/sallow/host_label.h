#pragma once
// The DDNS host name of the block is "label.domain"; the System page shows
// and edits the label only. Twelve underscores stand for "no host".
#include <string>
#include <string_view>

namespace sallow {

inline constexpr std::u16string_view kNoHostLabel = u"____________";

// The label the host box shows: the text before the first '.', empty when
// the name is empty or its label is the no-host mark.
std::u16string ShownHostLabel(std::u16string_view hostName);

// `hostName` with its label replaced by `label` (the no-host mark for an
// empty one) and its ".domain" kept.
std::u16string WithHostLabel(std::u16string_view hostName, std::u16string_view label);

}  // namespace sallow
