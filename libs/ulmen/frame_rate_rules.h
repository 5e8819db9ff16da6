#pragma once
// What the recording and streaming configuration dialog shows and how its
// edits change the block, without widgets: the columns and rows of each
// kind, which option list each cell offers and whether it is read-only, and
// the group edits with their frame-rate clamping.
//
// The recording kinds edit REC_CONFIG_BLOCK (block 4, 10,640 bytes): five
// sections of 24 REC_CONFIG_RECORDs of 88 bytes; the streaming kind edits
// STREAM_CONFIG_BLOCK (block 31, 720 bytes): one u32 array per field. Both
// are held whole, head included; numbers in the recorder's byte order.
#include "common/recorder_model/recorder_model.h"
#include "libs/ulmen/setup_block_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ulmen {

enum FrameRateKind : int {
    FRAMERATE_KIND_STREAM = 0,
    FRAMERATE_KIND_NORMAL = 1,
    FRAMERATE_KIND_SENSOR = 2,
    FRAMERATE_KIND_MOTION = 3,
    FRAMERATE_KIND_TEXT = 4,
    FRAMERATE_KIND_INSTANT_PANIC = 5,
    FRAMERATE_KIND_IP_CAMERA = 6,
};

constexpr size_t kRecConfigBlockSize = 10640;
constexpr size_t kStreamConfigBlockSize = 720;
constexpr size_t kRecConfigSections = 5;  // 0 Normal, 1 Sensor, 2 Motion, 3 Instant/Panic, 4 Text
constexpr size_t kRecConfigRecordSize = 88;
constexpr size_t kRecConfigSectionsAt = kSetupBlockHeadSize + 68;
constexpr size_t kRecConfigSectionSize = kRecConfigRecordSize * kChannelCountMax;
constexpr size_t kStreamResolutionAt = kSetupBlockHeadSize + 68;
constexpr size_t kStreamQualityAt = kSetupBlockHeadSize + 164;
constexpr size_t kStreamFrameRateAt = kSetupBlockHeadSize + 260;
constexpr size_t kStreamProfileAt = kSetupBlockHeadSize + 548;
static_assert(kRecConfigSectionsAt + kRecConfigSections * kRecConfigSectionSize == kRecConfigBlockSize);
static_assert(kStreamProfileAt + 4 * kChannelCountMax + 64 == kStreamConfigBlockSize);

// The fields of a REC_CONFIG_RECORD, by their offset in it.
enum class RecField : size_t { Resolution = 0, Quality = 4, FrameRate = 8, PreAlarm = 12, PostAlarm = 16 };

// The record section a recording kind edits.
size_t RecSectionOfKind(int kind);

// The option lists of the cells.
enum class FrameRateList {
    Resolution,  // three, by the video standard
    Quality,     // five
    RecordRate,  // recording frame rates
    StreamRate,  // streaming frame rates
    PreAlarm,    // eight
    PostAlarm,   // seventeen, or the first ten
    Profile,     // two
};

// The recording frame rates offered at a resolution: on model types 4 and 6
// 7, 6 and 4 for resolutions 0, 1 and 2, else (and for the IP-camera kind) 7.
int RecordRateCount(uint32_t modelType, uint32_t resolution);
// The streaming frame rates at a resolution and stream level.
int StreamRateCount(uint32_t resolution, int streamLevel);
// The frame-rate texts (the lists of fewer entries are their beginnings).
const char* const* FrameRateTexts(bool pal);
constexpr int kFrameRateTexts = 7;
constexpr int kPostAlarmEntries = 17;
constexpr int kPostAlarmShortEntries = 10;  // firmware before 3598: up to 10 minutes

// What the dialog knows of the recorder, fixed when it opens.
struct FrameRateFacts {
    uint32_t modelType = 0;
    uint32_t firmware = 0;
    bool pal = false;  // the video-standard word is 1
    bool hostByteOrder = false;
    uint32_t analogChannels = 0;
    uint32_t ipChannels = 0;
    bool extendedStream = false;  // stream level 1
    bool resolutionLock = false;
    std::array<uint32_t, kChannelCountMax> ipEnabled{};  // set: the channel is given to an IP camera
};

enum class FrameRateColumn { Channel, Resolution, Quality, FrameRate, PreAlarm, PostAlarm, Profile };

struct FrameRateColumnSpec {
    FrameRateColumn column;
    int width;
};

// One cell of a data row (not the label).
struct FrameRateCell {
    FrameRateList list;
    int count;       // entries offered
    uint32_t value;  // stored index; beyond `count` nothing is chosen
    bool readOnly;
    bool textOnly;  // a read-only text (the resolution's name) instead of a list
};

class CFrameRateRules {
public:
    CFrameRateRules(int kind, const FrameRateFacts& facts);

    int Kind() const { return m_kind; }
    const FrameRateFacts& Facts() const { return m_facts; }
    // Firmware 3604 on a model-5 recorder: the recording kinds list the IP channels too.
    bool IpRowsIncluded() const;
    // 0, 1 with the extended-stream flag, 2 from firmware 3608 on model types from 5.
    int StreamLevel() const;
    // Firmware 3605 on model types 5, 7 and 9.
    bool ProfilesSupported() const;
    // The channel is given to an IP camera (counted from firmware 3601 on model types from 5).
    bool ChannelLocked(uint32_t channel) const;

    // The columns, the channel label first, for a grid `gridWidth` wide.
    std::vector<FrameRateColumnSpec> Columns(int gridWidth) const;
    // The channel (record) of each row, at most 24.
    const std::vector<uint32_t>& RowChannels() const { return m_rows; }
    // " %d", "%d" or "IP %d" with its number.
    std::string RowLabel(size_t row) const;
    FrameRateCell Cell(size_t row, FrameRateColumn column, const uint8_t* block) const;

    // The stored index of a field of a row.
    uint32_t Value(const uint8_t* block, size_t row, FrameRateColumn column) const;
    // A user's choice `value` for a cell; the rows whose cells changed.
    std::vector<size_t> Edit(uint8_t* block, size_t row, FrameRateColumn column, uint32_t value) const;
    // OK on model type 4: sections 1 to 4 of every analog channel take the
    // resolution of section 0 and clamp their frame rates.
    void AlignSections(uint8_t* block) const;

private:
    uint32_t Load(const uint8_t* block, size_t at) const;
    void Store(uint8_t* block, size_t at, uint32_t value) const;
    size_t FieldAt(uint32_t channel, FrameRateColumn column) const;
    size_t RecordAt(size_t section, uint32_t channel, RecField field) const;
    int RateCount(uint32_t resolution) const;
    const zr_model::RecorderModel& Model() const { return zr_model::Traits(m_facts.modelType); }
    bool PrePostOnly() const;

    int m_kind;
    FrameRateFacts m_facts;
    std::vector<uint32_t> m_rows;
};

}  // namespace ulmen
