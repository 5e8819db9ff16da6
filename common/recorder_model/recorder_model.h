#pragma once
// What the suite knows about each recorder model, by the model index that a
// recorder reports at log-in (DEVICE_INFO +8, 0 to 13) and that the host
// passes on to the setup pages, the playback pane and the status page.
// One row a model (recorder_model.cpp); callers ask a named trait, never the number. Indices
// outside the table read the row of no model (every trait off, kinds 0).
//
// A new recorder model is one row of that table (and, when it has a model code, its
// names in the name tables of the model-code helpers).
#include <cstddef>
#include <cstdint>

namespace zr_model {

// Trait bits of a row; the row's bool members spell them out.
enum : uint64_t {
    TRAIT_FIRST_DESIGN = 1ull << 0,               // first-design setup pages; updates need an administrator
    TRAIT_EX2555 = 1ull << 1,                     // Ex2555-series setup pages and setup.cfg layout
    TRAIT_NEWER_EX2555 = 1ull << 2,               // the later Ex2555 models: wider setup, UTF-8 names, long log blocks
    TRAIT_QD_FAMILY = 1ull << 3,                  // the QD family, over the imported client
    TRAIT_LITTLE_ENDIAN = 1ull << 4,              // record words little-endian
    TRAIT_LITTLE_ENDIAN_AT_4 = 1ull << 5,         // little-endian, stream kind 4 and no smart search with 4 channels
    TRAIT_IP_CHANNEL_MASK = 1ull << 6,            // analog and IP channels told apart by the IP channel mask
    TRAIT_BIG_ENDIAN_SETUP_VERSION = 1ull << 7,   // setup.cfg's version word is big-endian
    TRAIT_OLDER_RATE_CODES = 1ull << 8,           // the older status form carries the older frame-rate codes
    TRAIT_FRAME_STREAM_FLAG = 1ull << 9,          // live frames carry the no-frame-number-check stream flag
    TRAIT_ALL_IP = 1ull << 10,                    // every channel is an IP camera
    TRAIT_NETWORK_CAMERAS = 1ull << 11,           // IP cameras counted in the channel count
    TRAIT_HYBRID_INPUTS = 1ull << 12,             // analog inputs that can each take an IP camera; coaxial PTZ port
    TRAIT_NO_IP_CAMERAS = 1ull << 13,             // no IP camera slots; the coaxial protocol left out of the PTZ list
    TRAIT_WIDE_SMART_GRID = 1ull << 14,           // smart-search grid of 12 x 8 cells
    TRAIT_RESOLUTION_RATES = 1ull << 15,          // fewer record rates at the larger resolutions
    TRAIT_GROUPED_RESOLUTIONS = 1ull << 16,       // recording resolutions set in groups of four channels
    TRAIT_ONVIF_WEB_CLIENT = 1ull << 17,          // the IP camera's web client is offered
    TRAIT_PANE_STANDARD = 1ull << 18,             // the playback pane's standard sites
    TRAIT_TALK_WITHOUT_AUDIO_INPUT = 1ull << 19,  // the pane offers talk without an audio input
    TRAIT_HOST_WRITES_EXPORT = 1ull << 20,        // the host writes the export file itself
    TRAIT_SINGLE_ALARM_OUTPUT = 1ull << 21,       // one alarm output in the QD setup block
    TRAIT_COMPACT_SETUP = 1ull << 22,             // the compact QD setup: fewer editable features
    TRAIT_SCC_LISTS = 1ull << 23,                 // its own PTZ protocol, baud-rate code and motion sensitivity lists
    TRAIT_FIXED_SENSOR_CAMERA = 1ull << 24,       // each sensor fixed to its own camera
    TRAIT_OWN_RATE_TABLE = 1ull << 25,            // its own frame-rate table, cost and budget rules
    TRAIT_MAIL_SSL_LABEL = 1ull << 26,            // the mail dialog's TLS box reads "SSL"
    TRAIT_ADMIN_BY_NAME = 1ull << 27,             // the administrator is the user named "admin", not a rights bit
    TRAIT_OWN_LOG_NAMES = 1ull << 28,             // its own names of the event-log entries
};

// The facade's kinds (see the capability tables of the recorder-control facade).
enum : uint8_t {
    SETUP_NONE = 0,
    SETUP_FIRST_DESIGN = 1,  // 2 when the caller asks for the second first-design id
    SETUP_EX2555 = 3,
    SETUP_IN_MEMORY = 4,
};

struct RecorderModel {
    int32_t index = -1;
    const char* family = "";           // the family's model names; "" when no recorder has the index
    uint32_t familyBit = 0;            // family bits of its MODEL_CODE; 0: no code can be made
    uint8_t setupKind = 0;             // SETUP_*
    uint8_t ptzPanelKind = 0;          // 1, 2, 3; 0 none
    uint8_t logKind = 0;               // the log records' layout: 1, 2, 3, 4 (QD); 0 none
    uint8_t channelKind = 0;           // 2: IP cameras named "IP %02d" by their ordinal in the mask
    uint8_t smartSearchKind = 0;       // 1 "351", 2 "353", 3 "356", 0 none
    uint8_t eventSearchKind = 0;       // the event search's kind: 2 has a free end date; 0 none
    uint8_t streamKind = 0;            // stream-kind byte of the older status form
    uint8_t extraChannels = 0;         // IP channels beside the analog ones
    uint8_t logBlock = 0;              // log records in one reply of the recorder
    uint8_t updateGroup = 0;           // models whose software updates go together; 0 none
    uint8_t parserRefinesTo = 0;       // the index this model counts as when its setup parser's type names it; 0 none
    const char* updateName = nullptr;  // the name the software update shows for a model without a model code

    bool firstDesign = false, ex2555 = false, newerEx2555 = false, qdFamily = false;
    bool littleEndian = false, littleEndianAt4 = false, ipChannelMask = false, bigEndianSetupVersion = false;
    bool olderRateCodes = false, frameStreamFlag = false, allIp = false, networkCameras = false;
    bool hybridInputs = false, noIpCameras = false, wideSmartGrid = false, resolutionRates = false;
    bool groupedResolutions = false, onvifWebClient = false, paneStandard = false, talkWithoutAudioInput = false;
    bool hostWritesExport = false, singleAlarmOutput = false, compactSetup = false;
    bool sccLists = false, fixedSensorCamera = false, ownRateTable = false, mailSslLabel = false;
    bool adminByName = false, ownLogNames = false;

    // A recorder has the index (8 and 10 name none).
    constexpr bool Known() const { return family[0] != 0; }
    // Beyond the first design: every index of the table from 3 on, the
    // unused ones included.
    constexpr bool AboveFirstGroup() const { return index >= 0 && !firstDesign; }
    // Byte order of the recorder's record words.
    constexpr bool LittleEndianWith(int channels) const { return littleEndian || (littleEndianAt4 && channels == 4); }
    // The older status form's stream-kind byte.
    constexpr uint8_t StreamKindWith(int channels) const { return littleEndianAt4 && channels == 4 ? 4 : streamKind; }
    // Smart search with the channel count and the IP-channel capability (the
    // models whose kind depends on it search by it only when it is set).
    constexpr uint8_t SmartSearchKindWith(int channels, bool ipCapability) const {
        if (littleEndianAt4 && channels == 4) return 0;
        if (ipChannelMask && !ipCapability) return 0;
        return smartSearchKind;
    }
    // Where setup.cfg holds its version word.
    constexpr int SetupVersionAt() const { return ex2555 ? 12 : 4; }
};

// The table has a row for each index from 0 to this count - 1.
constexpr size_t kRecorderModelCount = 14;

// The row of a model index; the row of no model for any other value.
const RecorderModel& Traits(int64_t modelIndex);

// The IP channels of a model beside its analog ones; none for more than 24
// channels.
inline uint32_t IpChannelCount(int64_t modelIndex, int64_t channelCount) {
    return channelCount > 24 ? 0 : Traits(modelIndex).extraChannels;
}

}  // namespace zr_model
