/*
 * Builds the list once in the constructor; EntryOf and SourceOf then translate between list
 * entries and stored channel numbers.
 */
#include "libs/ulmen/composition_sources.h"

#include <algorithm>

namespace ulmen {

CCompositionChoices::CCompositionChoices(uint32_t current, uint32_t analog, uint32_t total,
                                         std::span<const uint32_t> sources)
    : m_analog(std::min(analog, total)) {
    // m_analog is capped at total, so the subtraction cannot wrap. With 4 analog channels of 8 in
    // all, a stored source 6 sets flag 2.
    std::vector<bool> taken(total - m_analog, false);
    for (uint32_t k = 0; k < m_analog && k < sources.size(); ++k) {
        // The channel's own source does not count as taken, so its present choice stays in the
        // list.
        if (k == current) continue;
        const uint32_t v = sources[k];
        if (v >= m_analog && v < total) taken[v - m_analog] = true;
    }
    // In this part entry k is channel k, which EntryOf relies on for analog sources.
    for (uint32_t k = 0; k < m_analog; ++k) m_channels.push_back(k);
    for (uint32_t k = m_analog; k < total; ++k)
        if (!taken[k - m_analog]) m_channels.push_back(k);
}

int CCompositionChoices::EntryOf(uint32_t source) const {
    if (m_channels.empty()) return -1;
    if (source >= m_analog) {
        const auto found = std::find(m_channels.begin() + m_analog, m_channels.end(), source);
        if (found != m_channels.end()) return static_cast<int>(found - m_channels.begin());
    }
    return source < m_channels.size() ? static_cast<int>(source) : 0;
}

uint32_t CCompositionChoices::SourceOf(int entry) const {
    if (entry < 0 || static_cast<size_t>(entry) >= m_channels.size()) return kNoComposition;
    return m_channels[static_cast<size_t>(entry)];
}

}  // namespace ulmen
