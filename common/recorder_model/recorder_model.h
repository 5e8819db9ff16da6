#pragma once
// What the suite knows about each recorder model, by the model index that a
// recorder reports at log-in (DEVICE_INFO +8, 0 to 13) and that the host
// passes on to the setup pages, the playback pane and the status page.
// One row a model; callers ask a named trait, never the number. Indices
// outside the table read the row of no model (every trait off, kinds 0).
//
// A new recorder model is one row here (and, when it has a model code, its
// names in the name tables of the model-code helpers).
#include <cstddef>
#include <cstdint>

namespace zr_model {

// Trait bits of a row; the row's bool members spell them out.
enum : uint64_t {
    FIRST_DESIGN = 1ull << 0,            // first-design setup pages; updates need an administrator
    EX2555 = 1ull << 1,                  // Ex2555-series setup pages and setup.cfg layout
    NEWER_EX2555 = 1ull << 2,            // the later Ex2555 models: wider setup, UTF-8 names, long log blocks
    QD_FAMILY = 1ull << 3,               // the QD family, over the imported client
    LITTLE_ENDIAN = 1ull << 4,           // record words little-endian
    LITTLE_ENDIAN_AT_4 = 1ull << 5,      // little-endian, stream kind 4 and no smart search with 4 channels
    IP_CHANNEL_MASK = 1ull << 6,         // analog and IP channels told apart by the IP channel mask
    BIG_ENDIAN_SETUP_VERSION = 1ull << 7,  // setup.cfg's version word is big-endian
    OLDER_RATE_CODES = 1ull << 8,        // the older status form carries the older frame-rate codes
    FRAME_STREAM_FLAG = 1ull << 9,       // live frames carry the no-frame-number-check stream flag
    ALL_IP = 1ull << 10,                 // every channel is an IP camera
    NETWORK_CAMERAS = 1ull << 11,        // IP cameras counted in the channel count
    HYBRID_INPUTS = 1ull << 12,          // analog inputs that can each take an IP camera; coaxial PTZ port
    NO_IP_CAMERAS = 1ull << 13,          // no IP camera slots; the coaxial protocol is built in
    WIDE_SMART_GRID = 1ull << 14,        // smart-search grid of 12 x 8 cells
    RESOLUTION_RATES = 1ull << 15,       // fewer record rates at the larger resolutions
    GROUPED_RESOLUTIONS = 1ull << 16,    // recording resolutions set in groups of four channels
    ONVIF_WEB_CLIENT = 1ull << 17,       // the IP camera's web client is offered
    PANE_STANDARD = 1ull << 18,          // the playback pane's standard sites
    TALK_WITHOUT_AUDIO_INPUT = 1ull << 19,  // the pane offers talk without an audio input
    HOST_WRITES_EXPORT = 1ull << 20,     // the host writes the export file itself
    PARSER_TYPE_REFINES = 1ull << 21,    // the setup parser's type may name the model more closely
    SINGLE_ALARM_OUTPUT = 1ull << 22,    // one alarm output in the QD setup block
    COMPACT_SETUP = 1ull << 23,          // the compact QD setup: fewer editable features
    SCC_LISTS = 1ull << 24,              // its own PTZ protocol and motion sensitivity lists
    FIXED_SENSOR_CAMERA = 1ull << 25,    // each sensor fixed to its own camera
    OWN_RATE_TABLE = 1ull << 26,         // its own frame-rate table, cost and budget rules
    MAIL_SSL_LABEL = 1ull << 27,         // the mail dialog's TLS box reads "SSL"
};

// The facade's kinds (see the capability tables of the recorder-control facade).
enum : uint8_t {
    SETUP_NONE = 0,
    SETUP_FIRST_DESIGN = 1,  // 2 when the caller asks for the second first-design id
    SETUP_EX2555 = 3,
    SETUP_IN_MEMORY = 4,
};

enum : uint8_t {
    CHANNELS_PLAIN = 0,
    CHANNELS_NUMBERED = 1,
    CHANNELS_IP_NAMED = 2,  // IP cameras named "IP %02d" by their ordinal in the mask
};

struct RecorderModel {
    int32_t index = -1;
    const char* family = "";    // the family's model names; "" when no recorder has the index
    uint32_t familyBit = 0;     // family bits of its MODEL_CODE; 0: no code can be made
    uint8_t setupKind = 0;      // SETUP_*
    uint8_t ptzPanelKind = 0;   // 1, 2, 3; 0 none
    uint8_t logKind = 0;        // the log records' layout: 1, 2, 3, 4 (QD); 0 none
    uint8_t channelKind = 0;    // CHANNELS_*
    uint8_t smartSearchKind = 0;  // 1 "351", 2 "353", 3 "356", 0 none
    uint8_t eventSearchKind = 0;  // the event search's kind: 2 has a free end date; 0 none
    uint8_t streamKind = 0;     // stream-kind byte of the older status form
    uint8_t extraChannels = 0;  // IP channels beside the analog ones
    uint8_t logBlock = 0;       // log records in one reply of the recorder
    uint8_t updateGroup = 0;    // models whose software updates go together; 0 none

    bool firstDesign = false, ex2555 = false, newerEx2555 = false, qdFamily = false;
    bool littleEndian = false, littleEndianAt4 = false, ipChannelMask = false, bigEndianSetupVersion = false;
    bool olderRateCodes = false, frameStreamFlag = false, allIp = false, networkCameras = false;
    bool hybridInputs = false, noIpCameras = false, wideSmartGrid = false, resolutionRates = false;
    bool groupedResolutions = false, onvifWebClient = false, paneStandard = false, talkWithoutAudioInput = false;
    bool hostWritesExport = false, parserTypeRefines = false, singleAlarmOutput = false, compactSetup = false;
    bool sccLists = false, fixedSensorCamera = false, ownRateTable = false, mailSslLabel = false;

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
    // The playback pane's site class: 0 standard, 1 QD family, 100 other.
    constexpr int PaneClass() const { return paneStandard ? 0 : qdFamily ? 1 : 100; }
    // The status page's recorder class: 0 standard, 1 own time (QD family), 100 other.
    constexpr int StatusClass() const { return firstDesign || ex2555 ? 0 : qdFamily ? 1 : 100; }
};

namespace detail {

struct Kinds {
    uint8_t setup, ptz, log, channel, smart, event, stream, extra, logBlock, update;
};

constexpr RecorderModel Row(int32_t index, const char* family, uint32_t familyBit, Kinds k, uint64_t t) {
    RecorderModel m;
    m.index = index;
    m.family = family;
    m.familyBit = familyBit;
    m.setupKind = k.setup;
    m.ptzPanelKind = k.ptz;
    m.logKind = k.log;
    m.channelKind = k.channel;
    m.smartSearchKind = k.smart;
    m.eventSearchKind = k.event;
    m.streamKind = k.stream;
    m.extraChannels = k.extra;
    m.logBlock = k.logBlock;
    m.updateGroup = k.update;
    auto on = [t](uint64_t bit) { return (t & bit) != 0; };
    m.firstDesign = on(FIRST_DESIGN);
    m.ex2555 = on(EX2555);
    m.newerEx2555 = on(NEWER_EX2555);
    m.qdFamily = on(QD_FAMILY);
    m.littleEndian = on(LITTLE_ENDIAN);
    m.littleEndianAt4 = on(LITTLE_ENDIAN_AT_4);
    m.ipChannelMask = on(IP_CHANNEL_MASK);
    m.bigEndianSetupVersion = on(BIG_ENDIAN_SETUP_VERSION);
    m.olderRateCodes = on(OLDER_RATE_CODES);
    m.frameStreamFlag = on(FRAME_STREAM_FLAG);
    m.allIp = on(ALL_IP);
    m.networkCameras = on(NETWORK_CAMERAS);
    m.hybridInputs = on(HYBRID_INPUTS);
    m.noIpCameras = on(NO_IP_CAMERAS);
    m.wideSmartGrid = on(WIDE_SMART_GRID);
    m.resolutionRates = on(RESOLUTION_RATES);
    m.groupedResolutions = on(GROUPED_RESOLUTIONS);
    m.onvifWebClient = on(ONVIF_WEB_CLIENT);
    m.paneStandard = on(PANE_STANDARD);
    m.talkWithoutAudioInput = on(TALK_WITHOUT_AUDIO_INPUT);
    m.hostWritesExport = on(HOST_WRITES_EXPORT);
    m.parserTypeRefines = on(PARSER_TYPE_REFINES);
    m.singleAlarmOutput = on(SINGLE_ALARM_OUTPUT);
    m.compactSetup = on(COMPACT_SETUP);
    m.sccLists = on(SCC_LISTS);
    m.fixedSensorCamera = on(FIXED_SENSOR_CAMERA);
    m.ownRateTable = on(OWN_RATE_TABLE);
    m.mailSslLabel = on(MAIL_SSL_LABEL);
    return m;
}

// No recorder: the two unused indices of the table, and the row of no model.
constexpr RecorderModel Gap(int32_t index) { return Row(index, "", 0, {0, 0, 0, 0, 0, 0, 2, 0, 30, 0}, 0); }

constexpr uint64_t kTk25 = EX2555 | IP_CHANNEL_MASK | BIG_ENDIAN_SETUP_VERSION | OLDER_RATE_CODES |
                           FRAME_STREAM_FLAG | PANE_STANDARD;
constexpr uint64_t kTp = EX2555 | NEWER_EX2555 | LITTLE_ENDIAN;

}  // namespace detail

// Kinds:        setup ptz log chan smart event stream extra logBlock update
inline constexpr RecorderModel kRecorderModels[] = {
    detail::Row(0, "TK98XX", 2, {1, 1, 1, 0, 1, 1, 2, 0, 30, 1}, FIRST_DESIGN | PANE_STANDARD),
    detail::Row(1, "W25X", 1, {1, 1, 1, 0, 1, 1, 2, 0, 30, 1}, FIRST_DESIGN | PANE_STANDARD),
    detail::Row(2, "TK68XX", 4, {1, 1, 1, 0, 1, 1, 2, 0, 30, 2}, FIRST_DESIGN | LITTLE_ENDIAN_AT_4 | PANE_STANDARD),
    detail::Row(3, "TK25XX", 16, {3, 2, 2, 2, 2, 1, 5, 2, 30, 3}, detail::kTk25 | WIDE_SMART_GRID),
    detail::Row(4, "TK75XX", 8, {3, 2, 2, 2, 2, 1, 5, 2, 30, 3},
                detail::kTk25 | RESOLUTION_RATES | GROUPED_RESOLUTIONS),
    detail::Row(5, "TPS4XXX", 32, {3, 2, 3, 1, 3, 2, 2, 8, 100, 4},
                detail::kTp | NETWORK_CAMERAS | HYBRID_INPUTS | PANE_STANDARD),
    detail::Row(6, "TPM2XXX", 64, {3, 2, 3, 1, 3, 2, 2, 0, 100, 4},
                detail::kTp | NO_IP_CAMERAS | RESOLUTION_RATES | PANE_STANDARD),
    detail::Row(7, "TPW3XXX", 128, {3, 2, 3, 1, 0, 2, 2, 24, 100, 4},
                detail::kTp | ALL_IP | NETWORK_CAMERAS | PANE_STANDARD),
    detail::Gap(8),
    detail::Row(9, "TPW9XXX", 256, {3, 2, 3, 1, 0, 2, 2, 4, 100, 4},
                detail::kTp | ALL_IP | NETWORK_CAMERAS | ONVIF_WEB_CLIENT),
    detail::Gap(10),
    detail::Row(11, "QD", 0, {4, 3, 4, 0, 0, 0, 2, 0, 30, 11},
                QD_FAMILY | HOST_WRITES_EXPORT | SINGLE_ALARM_OUTPUT | COMPACT_SETUP | SCC_LISTS |
                    FIXED_SENSOR_CAMERA | OWN_RATE_TABLE | MAIL_SSL_LABEL),
    detail::Row(12, "QD", 0, {4, 3, 4, 0, 0, 0, 2, 0, 30, 12},
                QD_FAMILY | HOST_WRITES_EXPORT | PARSER_TYPE_REFINES | TALK_WITHOUT_AUDIO_INPUT | MAIL_SSL_LABEL),
    detail::Row(13, "QD", 0, {4, 3, 4, 0, 0, 0, 2, 0, 30, 13}, QD_FAMILY),
};
inline constexpr size_t kRecorderModelCount = sizeof(kRecorderModels) / sizeof(kRecorderModels[0]);
static_assert(kRecorderModelCount == 14);

// The row of no model: indices outside the table and the gaps.
inline constexpr RecorderModel kNoRecorderModel = detail::Gap(-1);

// The row of a model index; the row of no model for any other value.
constexpr const RecorderModel& Traits(int64_t modelIndex) {
    if (modelIndex < 0 || modelIndex >= static_cast<int64_t>(kRecorderModelCount)) return kNoRecorderModel;
    return kRecorderModels[modelIndex];
}

// The IP channels of a model beside its analog ones; none for more than 24
// channels.
constexpr uint32_t IpChannelCount(int64_t modelIndex, uint32_t channelCount) {
    return channelCount > 24 ? 0 : Traits(modelIndex).extraChannels;
}

}  // namespace zr_model
