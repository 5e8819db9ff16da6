/*
 * Holds the table of recorder models, built at compile time, and looks rows up by model index. Row
 * turns the kinds and a word of trait bits into a RecorderModel, Qd adds the two values that only
 * the QD rows set, and Gap makes rows for indices without a recorder. Traits returns a reference
 * to a row, or to the row of no model, so callers need no null check. Nothing here changes at run
 * time.
 */
#include "common/recorder_model/recorder_model.h"

namespace zr_model {

namespace {

// The table fills this by position, so the member order must match the column heading above the
// rows. Swapping two members would still compile and would silently exchange their values.
struct Kinds {
    uint8_t setup, ptz, log, channel, smart, event, stream, extra, logBlock, update;
};

constexpr RecorderModel Row(int32_t index, const char* family, uint32_t familyBit, Kinds k, uint64_t t) {
    // Starts from the member defaults; updateName stays null and parserRefinesTo 0 unless Qd sets
    // them afterwards.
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
    // A new trait needs its bit, its member and a line here; without the line the member stays
    // false in every row.
    m.firstDesign = on(TRAIT_FIRST_DESIGN);
    m.ex2555 = on(TRAIT_EX2555);
    m.newerEx2555 = on(TRAIT_NEWER_EX2555);
    m.qdFamily = on(TRAIT_QD_FAMILY);
    m.littleEndian = on(TRAIT_LITTLE_ENDIAN);
    m.littleEndianAt4 = on(TRAIT_LITTLE_ENDIAN_AT_4);
    m.ipChannelMask = on(TRAIT_IP_CHANNEL_MASK);
    m.bigEndianSetupVersion = on(TRAIT_BIG_ENDIAN_SETUP_VERSION);
    m.olderRateCodes = on(TRAIT_OLDER_RATE_CODES);
    m.frameStreamFlag = on(TRAIT_FRAME_STREAM_FLAG);
    m.allIp = on(TRAIT_ALL_IP);
    m.networkCameras = on(TRAIT_NETWORK_CAMERAS);
    m.hybridInputs = on(TRAIT_HYBRID_INPUTS);
    m.noIpCameras = on(TRAIT_NO_IP_CAMERAS);
    m.wideSmartGrid = on(TRAIT_WIDE_SMART_GRID);
    m.resolutionRates = on(TRAIT_RESOLUTION_RATES);
    m.groupedResolutions = on(TRAIT_GROUPED_RESOLUTIONS);
    m.onvifWebClient = on(TRAIT_ONVIF_WEB_CLIENT);
    m.paneStandard = on(TRAIT_PANE_STANDARD);
    m.talkWithoutAudioInput = on(TRAIT_TALK_WITHOUT_AUDIO_INPUT);
    m.hostWritesExport = on(TRAIT_HOST_WRITES_EXPORT);
    m.singleAlarmOutput = on(TRAIT_SINGLE_ALARM_OUTPUT);
    m.compactSetup = on(TRAIT_COMPACT_SETUP);
    m.sccLists = on(TRAIT_SCC_LISTS);
    m.fixedSensorCamera = on(TRAIT_FIXED_SENSOR_CAMERA);
    m.ownRateTable = on(TRAIT_OWN_RATE_TABLE);
    m.mailSslLabel = on(TRAIT_MAIL_SSL_LABEL);
    m.adminByName = on(TRAIT_ADMIN_BY_NAME);
    m.ownLogNames = on(TRAIT_OWN_LOG_NAMES);
    return m;
}

// A QD-family row: the name the update shows, and the index it counts as.
constexpr RecorderModel Qd(RecorderModel m, const char* updateName, uint8_t refinesTo) {
    m.updateName = updateName;
    m.parserRefinesTo = refinesTo;
    return m;
}

// No recorder: the two unused indices of the table, and the row of no model.
constexpr RecorderModel Gap(int32_t index) { return Row(index, "", 0, {0, 0, 0, 0, 0, 0, 2, 0, 30, 0}, 0); }

// Shared by rows 3 and 4, which add their own traits. Neither little-endian bit is in it, so
// LittleEndianWith is false for both rows.
constexpr uint64_t kTk25 = TRAIT_EX2555 | TRAIT_IP_CHANNEL_MASK | TRAIT_BIG_ENDIAN_SETUP_VERSION |
                           TRAIT_OLDER_RATE_CODES | TRAIT_FRAME_STREAM_FLAG | TRAIT_PANE_STANDARD;
// Shared by rows 5, 6, 7 and 9, whose record words are little-endian for any channel count.
constexpr uint64_t kTp = TRAIT_EX2555 | TRAIT_NEWER_EX2555 | TRAIT_LITTLE_ENDIAN;

// Kinds:        setup ptz log chan smart event stream extra logBlock update
constexpr RecorderModel kRecorderModels[] = {
    Row(0, "TK98XX", 2, {1, 1, 1, 0, 1, 1, 2, 0, 30, 1}, TRAIT_FIRST_DESIGN | TRAIT_PANE_STANDARD),
    Row(1, "W25X", 1, {1, 1, 1, 0, 1, 1, 2, 0, 30, 1}, TRAIT_FIRST_DESIGN | TRAIT_PANE_STANDARD),
    Row(2, "TK68XX", 4, {1, 1, 1, 0, 1, 1, 2, 0, 30, 2},
        TRAIT_FIRST_DESIGN | TRAIT_LITTLE_ENDIAN_AT_4 | TRAIT_PANE_STANDARD),
    Row(3, "TK25XX", 16, {3, 2, 2, 2, 2, 1, 5, 2, 30, 3}, kTk25 | TRAIT_WIDE_SMART_GRID),
    Row(4, "TK75XX", 8, {3, 2, 2, 2, 2, 1, 5, 2, 30, 3}, kTk25 | TRAIT_RESOLUTION_RATES | TRAIT_GROUPED_RESOLUTIONS),
    Row(5, "TPS4XXX", 32, {3, 2, 3, 1, 3, 2, 2, 8, 100, 4},
        kTp | TRAIT_NETWORK_CAMERAS | TRAIT_HYBRID_INPUTS | TRAIT_PANE_STANDARD),
    Row(6, "TPM2XXX", 64, {3, 2, 3, 1, 3, 2, 2, 0, 100, 4},
        kTp | TRAIT_NO_IP_CAMERAS | TRAIT_RESOLUTION_RATES | TRAIT_PANE_STANDARD),
    Row(7, "TPW3XXX", 128, {3, 2, 3, 1, 0, 2, 2, 24, 100, 4},
        kTp | TRAIT_ALL_IP | TRAIT_NETWORK_CAMERAS | TRAIT_PANE_STANDARD),
    Gap(8),
    Row(9, "TPW9XXX", 256, {3, 2, 3, 1, 0, 2, 2, 4, 100, 4},
        kTp | TRAIT_ALL_IP | TRAIT_NETWORK_CAMERAS | TRAIT_ONVIF_WEB_CLIENT),
    Gap(10),
    Qd(Row(11, "QD", 0, {4, 3, 4, 0, 0, 0, 2, 0, 30, 11},
           TRAIT_QD_FAMILY | TRAIT_HOST_WRITES_EXPORT | TRAIT_SINGLE_ALARM_OUTPUT | TRAIT_COMPACT_SETUP |
               TRAIT_SCC_LISTS | TRAIT_FIXED_SENSOR_CAMERA | TRAIT_OWN_RATE_TABLE | TRAIT_MAIL_SSL_LABEL |
               TRAIT_ADMIN_BY_NAME | TRAIT_OWN_LOG_NAMES),
       "TK8557", 0),
    Qd(Row(12, "QD", 0, {4, 3, 4, 0, 0, 0, 2, 0, 30, 12},
           TRAIT_QD_FAMILY | TRAIT_HOST_WRITES_EXPORT | TRAIT_TALK_WITHOUT_AUDIO_INPUT | TRAIT_MAIL_SSL_LABEL),
       "TK1581", 13),
    Qd(Row(13, "QD", 0, {4, 3, 4, 0, 0, 0, 2, 0, 30, 13}, TRAIT_QD_FAMILY), "TK6981", 0),
};
// Ties the table's length to the count that Traits uses as its bound, so a new row must raise the
// count too. The order is not checked: a row has to stand at the position of its index, because
// the lookup goes by position.
static_assert(sizeof(kRecorderModels) / sizeof(kRecorderModels[0]) == kRecorderModelCount);

// The row of no model: indices outside the table and the gaps.
constexpr RecorderModel kNoRecorderModel = Gap(-1);

}  // namespace

const RecorderModel& Traits(int64_t modelIndex) {
    // The test is made on the full 64-bit value before indexing: -1 and 14 give the row of no
    // model, while 8 passes and gives its gap row.
    if (modelIndex < 0 || modelIndex >= static_cast<int64_t>(kRecorderModelCount)) return kNoRecorderModel;
    // The table has static storage, so the reference stays valid and callers may keep it.
    return kRecorderModels[modelIndex];
}

}  // namespace zr_model
