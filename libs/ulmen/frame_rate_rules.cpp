/*
 * Decides which channels and columns a kind shows, what each cell offers and how an edit changes
 * the block. The constructor fixes the row-to-channel list from the facts; after that the object
 * doesn't change, and the block is passed into each call. Cell and Edit share the same address and
 * rate-count helpers, so the list on show and the clamping of stored rates agree. Resolution
 * drives the rest: it can limit the frame rates and, on some models, is set for a whole group of
 * rows. AlignSections is the final step, carrying section 0's resolutions to the others.
 */
#include "libs/ulmen/frame_rate_rules.h"

#include "platform/win/byte_order.h"

#include <algorithm>

namespace ulmen {

namespace {

// A stored frame rate is an index here, and a shorter list is cut off at the end, so the rates
// must stay in ascending order. With 4 entries the highest is 7.5 on NTSC and 6 on PAL.
constexpr const char* kNtscRates[kFrameRateTexts] = {"1", "3", "5", "7.5", "10", "15", "30"};
constexpr const char* kPalRates[kFrameRateTexts] = {"1", "3", "5", "6", "7.5", "12.5", "25"};
constexpr int kResolutions = 3;
constexpr int kQualities = 5;
constexpr int kPreAlarmEntries = 8;
constexpr int kProfiles = 2;
constexpr int kChannelColumnWidth = 50;

// A range test, which depends on the five recording kinds keeping consecutive values; streaming
// and IP camera lie just outside.
bool IsRecordingKind(int kind) { return kind >= FRAMERATE_KIND_NORMAL && kind <= FRAMERATE_KIND_INSTANT_PANIC; }

}  // namespace

// Kinds and sections don't run in parallel: Text is kind 4 and section 4, but Instant/Panic is
// kind 5 and section 3.
size_t RecSectionOfKind(int kind) {
    switch (kind) {
    case FRAMERATE_KIND_SENSOR: return 1;
    case FRAMERATE_KIND_MOTION: return 2;
    case FRAMERATE_KIND_INSTANT_PANIC: return 3;
    case FRAMERATE_KIND_TEXT: return 4;
    default: return 0;  // Normal and IP Camera
    }
}

int RecordRateCount(uint32_t modelType, uint32_t resolution) {
    if (!zr_model::Traits(modelType).resolutionRates) return 7;
    switch (resolution) {
    case 1: return 6;
    case 2: return 4;
    default: return 7;
    }
}

// A higher resolution leaves fewer rates and a higher level allows more: resolution 2 has 2
// entries at levels 0 and 1 but 4 at level 2. An unknown resolution counts as 0.
int StreamRateCount(uint32_t resolution, int streamLevel) {
    switch (resolution) {
    case 1: return streamLevel == 2 ? 6 : 4;
    case 2: return streamLevel == 2 ? 4 : 2;
    default: return streamLevel == 0 ? 6 : 7;
    }
}

const char* const* FrameRateTexts(bool pal) { return pal ? kPalRates : kNtscRates; }

// Builds the row list. With 16 analog and 4 IP channels, the IP-camera kind gets channels 16 to
// 19, and a recording kind that includes IP rows gets 0 to 19. The helpers called here read m_kind
// and m_facts, which the initialiser list has already set.
CFrameRateRules::CFrameRateRules(int kind, const FrameRateFacts& facts) : m_kind(kind), m_facts(facts) {
    const uint32_t analog = std::min<uint32_t>(facts.analogChannels, kChannelCountMax);
    uint32_t first = 0;
    uint32_t count = analog;
    if (kind == FRAMERATE_KIND_IP_CAMERA) {
        first = analog;
        count = facts.ipChannels;
    } else if (kind == FRAMERATE_KIND_STREAM) {
        if (ProfilesSupported() && !Model().allIp) count += facts.ipChannels;
    } else if (!PrePostOnly() && IpRowsIncluded()) {
        count += facts.ipChannels;
    }
    // Stops at the channel maximum even if both counts add up to more, so no row can address a
    // record beyond its section.
    for (uint32_t c = first; c < first + count && c < kChannelCountMax; ++c) m_rows.push_back(c);
}

bool CFrameRateRules::IpRowsIncluded() const { return m_facts.firmware >= 3604 && Model().hybridInputs; }

// Level 2 is tested first, so the extended-stream flag makes no difference where the firmware and
// model already give it.
int CFrameRateRules::StreamLevel() const {
    if (m_facts.firmware >= 3608 && Model().newerEx2555) return 2;
    return m_facts.extendedStream ? 1 : 0;
}

bool CFrameRateRules::ProfilesSupported() const { return m_facts.firmware >= 3605 && Model().networkCameras; }

// The range test must stay first, as it protects the array access after it.
bool CFrameRateRules::ChannelLocked(uint32_t channel) const {
    return channel < kChannelCountMax && m_facts.ipEnabled[channel] != 0 && m_facts.firmware >= 3601 &&
           Model().newerEx2555;
}

bool CFrameRateRules::PrePostOnly() const {
    return (m_kind == FRAMERATE_KIND_SENSOR || m_kind == FRAMERATE_KIND_MOTION) && Model().allIp;
}

// The fixed amounts taken off leave some pixels of the grid free: for w = 698 the four equal
// columns are 632 / 4 = 158 wide, 682 in all with the label. Column order matters, since the
// dialog uses the position as the grid column.
std::vector<FrameRateColumnSpec> CFrameRateRules::Columns(int w) const {
    using C = FrameRateColumn;
    const FrameRateColumnSpec channel{C::Channel, kChannelColumnWidth};
    if (m_kind == FRAMERATE_KIND_STREAM && ProfilesSupported()) {
        if (Model().allIp) return {channel, {C::Profile, w - 68}};
        const int each = (w - 66) / 4;
        return {channel, {C::Resolution, each}, {C::Quality, each}, {C::FrameRate, each}, {C::Profile, each}};
    }
    if (PrePostOnly()) {
        const int each = (w - 66) / 2;
        return {channel, {C::PreAlarm, each}, {C::PostAlarm, each}};
    }
    // Quality takes what is left: the others need 540, so at w = 698 it gets 138 and 20 remain
    // free. The grid has to be wider than 560 for it to show.
    if (m_kind == FRAMERATE_KIND_SENSOR || m_kind == FRAMERATE_KIND_MOTION || m_kind == FRAMERATE_KIND_TEXT)
        return {channel,
                {C::Resolution, 120},
                {C::Quality, w - 560},
                {C::FrameRate, 120},
                {C::PreAlarm, 120},
                {C::PostAlarm, 130}};
    // Also reached by the streaming kind when the recorder has no profile support.
    const int each = (w - 66) / 3;
    return {channel, {C::Resolution, each}, {C::Quality, each}, {C::FrameRate, each}};
}

// The IP-camera kind numbers its rows from 1, whatever their channel: with 16 analog channels,
// channel 16 is "IP 1". The other kinds show the channel number plus one.
std::string CFrameRateRules::RowLabel(size_t row) const {
    if (row >= m_rows.size()) return {};
    if (m_kind == FRAMERATE_KIND_IP_CAMERA) return "IP " + std::to_string(row + 1);
    const std::string number = std::to_string(m_rows[row] + 1);
    return m_kind == FRAMERATE_KIND_SENSOR || m_kind == FRAMERATE_KIND_MOTION ? number : " " + number;
}

// Field reads go through here and writes through Store, which keeps the byte order of the block in
// one place.
uint32_t CFrameRateRules::Load(const uint8_t* block, size_t at) const {
    return win::Load32(block + at, !m_facts.hostByteOrder);
}

void CFrameRateRules::Store(uint8_t* block, size_t at, uint32_t value) const {
    win::Store32(block + at, value, !m_facts.hostByteOrder);
}

// Sections start at byte 80 and take 24 * 88 = 2112 bytes each. The frame rate of channel 2 in
// section 1 is at 80 + 2112 + 176 + 8 = 2376.
size_t CFrameRateRules::RecordAt(size_t section, uint32_t channel, RecField field) const {
    return kRecConfigSectionsAt + section * kRecConfigSectionSize + channel * kRecConfigRecordSize +
           static_cast<size_t>(field);
}

// The default cases also catch columns the kind doesn't have, so callers must pass one from
// Columns(); Edit turns the label column away itself.
size_t CFrameRateRules::FieldAt(uint32_t channel, FrameRateColumn column) const {
    if (m_kind == FRAMERATE_KIND_STREAM) {
        switch (column) {
        case FrameRateColumn::Resolution: return kStreamResolutionAt + 4 * channel;
        case FrameRateColumn::Quality: return kStreamQualityAt + 4 * channel;
        case FrameRateColumn::FrameRate: return kStreamFrameRateAt + 4 * channel;
        default: return kStreamProfileAt + 4 * channel;
        }
    }
    const size_t section = RecSectionOfKind(m_kind);
    switch (column) {
    case FrameRateColumn::Resolution: return RecordAt(section, channel, RecField::Resolution);
    case FrameRateColumn::Quality: return RecordAt(section, channel, RecField::Quality);
    case FrameRateColumn::FrameRate: return RecordAt(section, channel, RecField::FrameRate);
    case FrameRateColumn::PreAlarm: return RecordAt(section, channel, RecField::PreAlarm);
    default: return RecordAt(section, channel, RecField::PostAlarm);
    }
}

// A row out of range throws through at(), whereas Edit and RowLabel return an empty result.
uint32_t CFrameRateRules::Value(const uint8_t* block, size_t row, FrameRateColumn column) const {
    return Load(block, FieldAt(m_rows.at(row), column));
}

// The IP-camera kind offers all rates at any resolution, so its edits need no clamping.
int CFrameRateRules::RateCount(uint32_t resolution) const {
    if (m_kind == FRAMERATE_KIND_STREAM) return StreamRateCount(resolution, StreamLevel());
    if (m_kind == FRAMERATE_KIND_IP_CAMERA) return kFrameRateTexts;
    return RecordRateCount(m_facts.modelType, resolution);
}

// Combines the option list, the stored index and the lock state. The IP-camera kind and the kinds
// with only alarm columns match neither branch below, so their cells stay editable.
FrameRateCell CFrameRateRules::Cell(size_t row, FrameRateColumn column, const uint8_t* block) const {
    using C = FrameRateColumn;
    const uint32_t channel = m_rows.at(row);
    FrameRateCell cell{FrameRateList::Quality, 0, Value(block, row, column), false, false};
    switch (column) {
    case C::Resolution: cell.list = FrameRateList::Resolution, cell.count = kResolutions; break;
    case C::Quality: cell.list = FrameRateList::Quality, cell.count = kQualities; break;
    case C::FrameRate:
        cell.list = m_kind == FRAMERATE_KIND_STREAM ? FrameRateList::StreamRate : FrameRateList::RecordRate;
        // Depends on the resolution stored in the same row, so this cell has to be asked for again
        // after that changes.
        cell.count = RateCount(Value(block, row, C::Resolution));
        break;
    case C::PreAlarm: cell.list = FrameRateList::PreAlarm, cell.count = kPreAlarmEntries; break;
    case C::PostAlarm:
        cell.list = FrameRateList::PostAlarm;
        cell.count = PrePostOnly() || m_facts.firmware >= 3598 ? kPostAlarmEntries : kPostAlarmShortEntries;
        break;
    case C::Profile: cell.list = FrameRateList::Profile, cell.count = kProfiles; break;
    case C::Channel: break;
    }

    const bool locked = ChannelLocked(channel);
    if (m_kind == FRAMERATE_KIND_STREAM) {
        // Outside the all-IP models the profile is the reverse of the other cells: it can be
        // edited just where the channel is given to an IP camera, and there resolution, quality
        // and rate are fixed.
        if (column == C::Profile) cell.readOnly = Model().allIp ? locked : !locked;
        else cell.readOnly = locked;
    } else if (IsRecordingKind(m_kind) && !PrePostOnly()) {
        // Rows past the analog channels are the added IP ones; they are locked like an analog
        // channel given to an IP camera.
        const bool rowLocked = channel >= m_facts.analogChannels || locked;
        const bool resolutionLocked = m_facts.resolutionLock || rowLocked;
        switch (column) {
        case C::Resolution:
            cell.readOnly = resolutionLocked;
            // The resolution is chosen in the Normal kind alone on these models, as AlignSections
            // copies it to the other sections on OK. Here it is only shown.
            if (Model().groupedResolutions && m_kind != FRAMERATE_KIND_NORMAL) cell.readOnly = cell.textOnly = true;
            break;
        case C::FrameRate: cell.readOnly = resolutionLocked; break;
        case C::Quality: cell.readOnly = rowLocked; break;
        // Where IP rows are included, the alarm times stay editable even in rows whose recording
        // settings are locked.
        case C::PreAlarm: cell.readOnly = rowLocked && !IpRowsIncluded(); break;
        case C::PostAlarm: cell.readOnly = m_facts.firmware >= 3598 && rowLocked && !IpRowsIncluded(); break;
        default: break;
        }
    }
    return cell;
}

// Stores the index as given, without checking it against the option count; the caller passes a
// selection from the cell's own list. An invalid row or the label column changes nothing and
// returns no rows.
std::vector<size_t> CFrameRateRules::Edit(uint8_t* block, size_t row, FrameRateColumn column, uint32_t value) const {
    if (row >= m_rows.size() || column == FrameRateColumn::Channel) return {};
    if (column != FrameRateColumn::Resolution || m_kind == FRAMERATE_KIND_IP_CAMERA) {
        Store(block, FieldAt(m_rows[row], column), value);
        return {row};
    }
    size_t group = 1;
    // Groups are aligned blocks of rows, not the rows after the edited one: with a group of 4,
    // editing row 6 changes rows 4 to 7. The last group may be shorter.
    if (m_kind == FRAMERATE_KIND_STREAM && !Model().newerEx2555) group = 8;
    else if (m_kind != FRAMERATE_KIND_STREAM && Model().groupedResolutions) group = 4;
    const size_t first = row / group * group;
    std::vector<size_t> changed;
    for (size_t r = first; r < first + group && r < m_rows.size(); ++r) {
        const uint32_t channel = m_rows[r];
        Store(block, FieldAt(channel, FrameRateColumn::Resolution), value);
        const size_t rateAt = FieldAt(channel, FrameRateColumn::FrameRate);
        // Keeps the rate inside the new list. If resolution 2 offers 4 rates, the last index is 3,
        // so a stored 6 becomes 3 while a stored 1 stays.
        const uint32_t last = static_cast<uint32_t>(RateCount(value) - 1);
        if (Load(block, rateAt) > last) Store(block, rateAt, last);
        changed.push_back(r);
    }
    return changed;
}

// Works on all sections, whichever recording kind was edited, because each kind's dialog holds the
// whole block.
void CFrameRateRules::AlignSections(uint8_t* block) const {
    if (!Model().groupedResolutions || m_kind == FRAMERATE_KIND_STREAM) return;
    const uint32_t analog = std::min<uint32_t>(m_facts.analogChannels, kChannelCountMax);
    for (uint32_t c = 0; c < analog; ++c) {
        const uint32_t resolution = Load(block, RecordAt(0, c, RecField::Resolution));
        const uint32_t last = static_cast<uint32_t>(RecordRateCount(m_facts.modelType, resolution) - 1);
        // Starts at 1, as section 0 is the source. Rates are only ever lowered here, never raised.
        for (size_t s = 1; s < kRecConfigSections; ++s) {
            Store(block, RecordAt(s, c, RecField::Resolution), resolution);
            const size_t rateAt = RecordAt(s, c, RecField::FrameRate);
            if (Load(block, rateAt) > last) Store(block, rateAt, last);
        }
    }
}

}  // namespace ulmen
