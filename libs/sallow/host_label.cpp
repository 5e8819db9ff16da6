/*
 * Splits a DDNS name at its first dot, so the label can be shown or replaced without touching the
 * domain.
 */
#include "libs/sallow/host_label.h"

namespace sallow {

namespace {

size_t LabelEnd(std::u16string_view hostName) {
    const size_t dot = hostName.find(u'.');
    return dot == std::u16string_view::npos ? hostName.size() : dot;
}

}  // namespace

std::u16string ShownHostLabel(std::u16string_view hostName) {
    const std::u16string_view label = hostName.substr(0, LabelEnd(hostName));
    if (label == kNoHostLabel) return {};
    return std::u16string(label);
}

std::u16string WithHostLabel(std::u16string_view hostName, std::u16string_view label) {
    std::u16string name(label.empty() ? kNoHostLabel : label);
    // Without a dot LabelEnd is size(), for which substr gives an empty tail.
    name += hostName.substr(LabelEnd(hostName));
    return name;
}

}  // namespace sallow
