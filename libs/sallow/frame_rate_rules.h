#pragma once
// The frame-rate budget of a QD-family recorder, without widgets: the rate
// tables, what each camera's row may offer so that the sum of all cameras'
// rates (weighted by resolution when recording) stays within the budget the
// recorder reports, and how a user's choice changes a camera's rates. Costs
// are counted in half frames so that 7.5, 8.5 and 12.5 stay exact.
#include "common/recorder_model/recorder_model.h"
#include "libs/pallant/qd_setup_data.h"

#include <array>
#include <cstdint>
#include <span>

namespace sallow {

struct RateEntry {
    uint32_t value;
    const char* text;
};

// The rates of a video standard (the 25-frame one when `pal`) in a table set
// (0 for a model with its own rate table, else 1).
std::span<const RateEntry> RateTable(bool pal, int set);
inline int RateSetOf(uint32_t modelCode) { return zr_model::Traits(modelCode).ownRateTable ? 0 : 1; }
constexpr bool IsPalStandard(uint8_t videoStandard) { return videoStandard == 1; }
// The entry of `value`, -1 when the table has none.
int RateIndexOf(std::span<const RateEntry> table, uint32_t value);

// Resolution codes 1 (CIF), 2 (half D1) and 3 (D1): their cost factor (0 for
// any other code) and their texts.
constexpr int kResolutionCount = 3;
uint32_t ResolutionFactor(uint32_t code);
const char* ResolutionText(uint32_t code, bool pal);

// What a row's frame-rate list offers: the first `count` entries of the
// table, `selected` the entry to show (-1: none).
struct RateOffer {
    int count = 0;
    int selected = -1;
};

// The rules the recording page edits its copy of the cameras by. A row's
// normal value is its recordFps, its event value its eventFps; the total
// counts every row's event value.
class CRecordRateRules {
public:
    void Setup(uint32_t modelCode, bool eventMode, uint32_t budget, uint32_t channels);
    std::array<CAMERA_SETUP, 16>& Cameras() { return m_cameras; }
    const std::array<CAMERA_SETUP, 16>& Cameras() const { return m_cameras; }
    uint32_t Channels() const { return m_nChannels; }
    bool EventMode() const { return m_bEvent; }
    std::span<const RateEntry> TableOf(int row) const;

    // In half frames: a camera's cost at a rate, the total, and what is
    // left of the budget with row `row` at `value`.
    int64_t Cost(uint32_t resolution, uint32_t value) const;
    int64_t Total() const;
    int64_t Remaining(int row, uint32_t value) const;

    // The row's allowed rates; with `lower` its values above the largest
    // offered come down to it. When not even "None" fits, "None" alone is
    // offered and nothing is lowered.
    RateOffer Allowed(int row, bool lower);
    // A new resolution for the row (on model code 11 also for cameras 1-4,
    // their rates set from the budget); the row's offer afterwards.
    RateOffer ChangeResolution(int row, uint32_t code);
    // The user chose entry `index` of the row's list; the entry the list
    // shows afterwards (the previous one when the choice was refused).
    int ChooseRate(int row, int index);

private:
    std::array<CAMERA_SETUP, 16> m_cameras{};
    uint32_t m_nModel = 0;
    bool m_bEvent = false;
    uint32_t m_nBudget = 0;
    uint32_t m_nChannels = 0;
};

// The rules of the streaming page over its copy of the streams: the total
// counts each stream's rate, 7, 8 and 12 as 7.5, 8.5 and 12.5.
class CStreamRateRules {
public:
    void Setup(uint32_t modelCode, uint32_t budget, uint32_t channels);
    std::array<STREAM_SETUP, 16>& Streams() { return m_streams; }
    const std::array<STREAM_SETUP, 16>& Streams() const { return m_streams; }
    uint32_t Channels() const { return m_nChannels; }
    std::span<const RateEntry> TableOf(int row) const;

    static int64_t Cost(uint32_t value);
    int64_t Total() const;
    // The rates the row may offer, selecting the lower of its value and the
    // largest offered (its value itself is not changed).
    RateOffer Offer(int row) const;
    // The user chose entry `index`; refused when the total then exceeds the
    // budget. The entry the list shows afterwards.
    int ChooseRate(int row, int index);

private:
    std::array<STREAM_SETUP, 16> m_streams{};
    uint32_t m_nModel = 0;
    uint32_t m_nBudget = 0;
    uint32_t m_nChannels = 0;
};

}  // namespace sallow
