#pragma once
// The composition sources of the recorders with IP channels beside their
// analog ones (model types 3 and 4): each analog channel names the channel
// whose camera it shows. Any analog camera may be shown by any channel; the
// camera of an IP channel by one analog channel at a time.
//
// The list offered to an analog channel holds every analog channel, then
// each IP channel that no other analog channel names; an entry is known by
// the channel it stands for, so that two channels of one name stay apart.
#include <cstdint>
#include <span>
#include <vector>

namespace ulmen {

// What a list without a choice stores.
constexpr uint32_t kNoComposition = 0xFFFFFFFF;

class CCompositionChoices {
public:
    // The list of analog channel `current`: `analog` analog channels, IP
    // channels from `analog` to `total` - 1, and the stored source of each
    // analog channel in `sources` (channels past its end name nothing).
    CCompositionChoices(uint32_t current, uint32_t analog, uint32_t total, std::span<const uint32_t> sources);

    // The channel of each entry, in list order.
    const std::vector<uint32_t>& Channels() const { return m_channels; }

    // The entry that shows stored source `source`: the IP channel's entry
    // when the list has it, else the entry at that position, else (past
    // the list's end) the first entry; -1 for an empty list.
    int EntryOf(uint32_t source) const;
    // The source entry `entry` stores: its channel; kNoComposition for no
    // entry.
    uint32_t SourceOf(int entry) const;

private:
    uint32_t m_analog;
    std::vector<uint32_t> m_channels;
};

}  // namespace ulmen
