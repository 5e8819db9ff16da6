/*
 * Works out which frame rates a camera may take while the cameras together stay within one budget.
 * Costs are counted in half frames, so that rates such as 7.5 stay whole numbers, and the budget
 * is doubled to match. Both rule classes need Setup and filled records first; they then pick a
 * rate table by video standard and model, sum the stored costs and compare. An offer is a count of
 * leading table entries plus the one to select. A choice that breaks the budget is undone, and the
 * caller gets the entry to show instead.
 */
#include "libs/sallow/frame_rate_rules.h"

#include <algorithm>

#include "common/recorder_model/recorder_model.h"

namespace sallow {

namespace {

// Ascending order matters here and in the tables below: offers are prefixes, and the search for
// the nearest lower rate keeps the last match.
constexpr RateEntry kNtscFine[] = {
    {0, "None"}, {1, "1"},   {2, "2"},   {3, "3"},   {4, "4"},   {5, "5"},   {6, "6"},   {7, "7"},
    {8, "8"},    {9, "9"},   {10, "10"}, {11, "11"}, {12, "12"}, {13, "13"}, {14, "14"}, {15, "15"},
    {16, "16"},  {17, "17"}, {18, "18"}, {19, "19"}, {20, "20"}, {21, "21"}, {22, "22"}, {23, "23"},
    {24, "24"},  {25, "25"}, {26, "26"}, {27, "27"}, {28, "28"}, {29, "29"}, {30, "30"},
};
constexpr std::span<const RateEntry> kPalFine{kNtscFine, 26};
// Fractional rates are stored without their half: 7 stands for 7.5, and in the 25-frame table 8
// for 8.5 and 12 for 12.5.
constexpr RateEntry kNtscCoarse[] = {{0, "None"}, {1, "1"}, {5, "5"}, {7, "7.5"}, {10, "10"}, {15, "15"}, {30, "30"}};
constexpr RateEntry kPalCoarse[] = {{0, "None"}, {1, "1"}, {5, "5"}, {8, "8.5"}, {12, "12.5"}, {25, "25"}};
static_assert(std::size(kNtscFine) == 31);

constexpr const char* kResolutionTexts[kResolutionCount][2] = {
    {"CIF(352x240)", "CIF(352x288)"},
    {"HALF-D1(704x240)", "HALF-D1(704x288)"},
    {"D1(704x480)", "D1(704x576)"},
};

// The number alone does not settle it, since 7 is a plain rate in kNtscFine; HalfFrames therefore
// takes a flag.
bool HalfFrameRate(uint32_t value) { return value == 7 || value == 8 || value == 12; }

// The frames of a rate in half frames.
int64_t HalfFrames(uint32_t value, bool halfRates) {
    // With the flag a 7 counts 2 * 7 + 1 = 15 half frames, without it 14.
    return 2 * int64_t{value} + (halfRates && HalfFrameRate(value) ? 1 : 0);
}

// The last entry at or below `value` (entry 0 is "None").
int IndexAtOrBelow(std::span<const RateEntry> table, uint32_t value) {
    // Starts at "None", so there is always a result. In kPalCoarse a value of 10 gives entry 3,
    // the 8.
    int index = 0;
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].value <= value) index = static_cast<int>(k);
    return index;
}

int ClampedChannels(uint32_t channels) { return static_cast<int>(std::min<uint32_t>(channels, 16)); }

}  // namespace

std::span<const RateEntry> RateTable(bool pal, int set) {
    if (set == 0) return pal ? kPalFine : std::span<const RateEntry>(kNtscFine);
    return pal ? std::span<const RateEntry>(kPalCoarse) : std::span<const RateEntry>(kNtscCoarse);
}

int RateIndexOf(std::span<const RateEntry> table, uint32_t value) {
    for (size_t k = 0; k < table.size(); ++k)
        if (table[k].value == value) return static_cast<int>(k);
    // Only exact values match: 25 is not in kNtscCoarse and gives -1.
    return -1;
}

// Factors follow the picture area: 704x240 has twice and 704x480 four times the pixels of 352x240.
// An unknown code costs nothing.
uint32_t ResolutionFactor(uint32_t code) {
    switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    default: return 0;
    }
}

const char* ResolutionText(uint32_t code, bool pal) {
    return code >= 1 && code <= kResolutionCount ? kResolutionTexts[code - 1][pal ? 1 : 0] : "";
}

// ---- recording ------------------------------------------------------------

void CRecordRateRules::Setup(uint32_t modelCode, bool eventMode, uint32_t budget, uint32_t channels) {
    m_nModel = modelCode;
    m_bEvent = eventMode;
    m_nBudget = budget;
    m_nChannels = static_cast<uint32_t>(ClampedChannels(channels));
}

std::span<const RateEntry> CRecordRateRules::TableOf(int row) const {
    // The row is not checked here; callers must have it within 0 to 15.
    return RateTable(IsPalStandard(m_cameras[static_cast<size_t>(row)].videoStandard), RateSetOf(m_nModel));
}

int64_t CRecordRateRules::Cost(uint32_t resolution, uint32_t value) const {
    // A D1 camera at 7.5 frames costs 15 * 4 = 60 half frames.
    return HalfFrames(value, !zr_model::Traits(m_nModel).ownRateTable) * ResolutionFactor(resolution);
}

int64_t CRecordRateRules::Total() const {
    int64_t total = 0;
    // The event rate is what counts in both modes, over the connected channels only.
    for (uint32_t c = 0; c < m_nChannels; ++c) total += Cost(m_cameras[c].resolution, m_cameras[c].eventFps);
    return total;
}

int64_t CRecordRateRules::Remaining(int row, uint32_t value) const {
    const CAMERA_SETUP& camera = m_cameras[static_cast<size_t>(row)];
    // Swaps the row's own cost for that of the candidate. With a budget of 30 (60 half frames),
    // others at 40 and a CIF candidate of 10 frames (20), 0 is left, which still fits. The signed
    // type lets an excess show as negative.
    return 2 * int64_t{m_nBudget} -
           (Total() - Cost(camera.resolution, camera.eventFps) + Cost(camera.resolution, value));
}

RateOffer CRecordRateRules::Allowed(int row, bool lower) {
    if (row < 0 || row >= 16) return {};
    CAMERA_SETUP& camera = m_cameras[static_cast<size_t>(row)];
    const std::span<const RateEntry> table = TableOf(row);
    // What the other cameras take, once for the walk (Remaining without the sum per entry).
    const int64_t left = 2 * int64_t{m_nBudget} - (Total() - Cost(camera.resolution, camera.eventFps));
    int count = 0;
    while (count < static_cast<int>(table.size())) {
        const uint32_t value = table[static_cast<size_t>(count)].value;
        // Outside event mode the event rate is a second ceiling. In event mode, with 30 half
        // frames left and a CIF camera on kNtscCoarse, 15 costs 30 and fits while 30 costs 60, so
        // six entries are offered.
        if (left - Cost(camera.resolution, value) < 0 || (!m_bEvent && value > camera.eventFps)) break;
        ++count;
    }
    // The stored rates are left alone in this case, so nothing is selected unless the stored rate
    // is "None".
    if (count == 0) {
        count = 1;  // the other cameras alone exceed the budget
    } else if (lower) {
        const uint32_t largest = table[static_cast<size_t>(count - 1)].value;
        camera.eventFps = std::min(camera.eventFps, largest);
        camera.recordFps = std::min(camera.recordFps, largest);
    }
    const int selected = RateIndexOf(table, m_bEvent ? camera.eventFps : camera.recordFps);
    // A stored rate beyond the offered prefix is reported as no selection.
    return RateOffer{count, selected < count ? selected : -1};
}

RateOffer CRecordRateRules::ChangeResolution(int row, uint32_t code) {
    if (row < 0 || row >= 16) return {};
    m_cameras[static_cast<size_t>(row)].resolution = code;
    RateOffer offer = Allowed(row, true);
    if (zr_model::Traits(m_nModel).ownRateTable && code >= 1 && code <= kResolutionCount) {
        // Splits the budget over four cameras, halving for each step in resolution just as the
        // factor doubles. A budget of 120 gives 30, 15 or 7 frames for codes 1, 2 and 3. The range
        // check above keeps the shift within 0 to 2.
        const uint32_t rate = (m_nBudget >> (code - 1)) / 4;
        for (size_t c = 0; c < 4; ++c) {
            m_cameras[c].resolution = code;
            m_cameras[c].recordFps = rate;
            m_cameras[c].eventFps = rate;
        }
        // The first offer is out of date after the split. Passing false keeps the four rates equal
        // instead of lowering this one.
        offer = Allowed(row, false);
    }
    return offer;
}

int CRecordRateRules::ChooseRate(int row, int index) {
    if (row < 0 || row >= 16) return -1;
    CAMERA_SETUP& camera = m_cameras[static_cast<size_t>(row)];
    const std::span<const RateEntry> table = TableOf(row);
    if (index < 0 || index >= static_cast<int>(table.size()))
        return RateIndexOf(table, m_bEvent ? camera.eventFps : camera.recordFps);
    const uint32_t previousNormal = camera.recordFps, previousEvent = camera.eventFps;
    if (!m_bEvent) {
        const int e = IndexAtOrBelow(table, camera.eventFps);
        int chosen;
        // The normal rate is capped at the event rate's entry. Picking "None" while an event rate
        // is set never stores None: it moves to entry 1, or from entry 1 up to the event rate.
        // With an event rate of 15, a stored 10 becomes 1 and a stored 1 becomes 15.
        if (index > 0) chosen = std::min(index, e);
        else if (e == 0) chosen = 0;
        else chosen = RateIndexOf(table, previousNormal) == 1 ? e : 1;
        camera.recordFps = table[static_cast<size_t>(chosen)].value;
        if (Remaining(row, camera.recordFps) < 0) {
            camera.recordFps = previousNormal;
            return RateIndexOf(table, previousNormal);
        }
        return chosen;
    }
    const int n = IndexAtOrBelow(table, camera.recordFps);
    // The normal rate follows the event choice: a stored 5 drops to 1 when 1 is chosen, and "None"
    // rises to the table's first real rate once an event rate is set.
    if (n > 0) camera.recordFps = table[static_cast<size_t>(std::min(index, n))].value;
    else camera.recordFps = index > 0 ? table[1].value : 0;
    const uint32_t chosen = table[static_cast<size_t>(index)].value;
    if (Remaining(row, chosen) < 0) {
        // The normal rate was already adjusted above, so a refused event rate must restore it too.
        camera.recordFps = previousNormal;
        camera.eventFps = previousEvent;
        return RateIndexOf(table, previousEvent);
    }
    camera.eventFps = chosen;
    return index;
}

// ---- streaming ------------------------------------------------------------

void CStreamRateRules::Setup(uint32_t modelCode, uint32_t budget, uint32_t channels) {
    m_nModel = modelCode;
    m_nBudget = budget;
    m_nChannels = static_cast<uint32_t>(ClampedChannels(channels));
}

std::span<const RateEntry> CStreamRateRules::TableOf(int row) const {
    return RateTable(IsPalStandard(m_streams[static_cast<size_t>(row)].videoStandard), RateSetOf(m_nModel));
}

// Resolution plays no part: a stream's cost depends on its rate alone.
int64_t CStreamRateRules::Cost(uint32_t value) { return HalfFrames(value, true); }

int64_t CStreamRateRules::Total() const {
    int64_t total = 0;
    for (uint32_t c = 0; c < m_nChannels; ++c) total += Cost(m_streams[c].fps);
    return total;
}

RateOffer CStreamRateRules::Offer(int row) const {
    if (row < 0 || row >= 16) return {};
    const uint32_t stored = m_streams[static_cast<size_t>(row)].fps;
    const std::span<const RateEntry> table = TableOf(row);
    const int64_t others = Total() - Cost(stored);
    int count = 0;
    while (count < static_cast<int>(table.size()) &&
           2 * int64_t{m_nBudget} - (others + Cost(table[static_cast<size_t>(count)].value)) >= 0)
        ++count;
    count = std::max(count, 1);  // "None" at least, as the recording page
    // A stored rate above the offer is shown as the largest offered one, while the record keeps
    // its value. With 40 half frames left on kNtscCoarse, a stored 30 (60) shows as 15 (30).
    const int selected = RateIndexOf(table, std::min(stored, table[static_cast<size_t>(count - 1)].value));
    return RateOffer{count, selected};
}

int CStreamRateRules::ChooseRate(int row, int index) {
    if (row < 0 || row >= 16) return -1;
    STREAM_SETUP& stream = m_streams[static_cast<size_t>(row)];
    const std::span<const RateEntry> table = TableOf(row);
    const uint32_t previous = stream.fps;
    if (index < 0 || index >= static_cast<int>(table.size())) return RateIndexOf(table, previous);
    // Written before the check so that Total includes it; the old rate is put back if the sum goes
    // over.
    stream.fps = table[static_cast<size_t>(index)].value;
    if (2 * int64_t{m_nBudget} - Total() < 0) {
        stream.fps = previous;
        return RateIndexOf(table, previous);
    }
    return index;
}

}  // namespace sallow
