/*
 * Copies the parsed setup document into the flat setup block, one group of fields at a time.
 * ConvertDocumentToBlock runs the steps in order; LoadSystem goes first and sets the parser's ntsc
 * and modelVariant, so both are in place when LoadCameras asks the parser for frame budgets and
 * PTZ data. The document stores event links as flag tables, and LoadEvents reduces each to a
 * single camera or alarm number. Several steps convert signed document values to unsigned block
 * fields, so a negative value arrives as a large number.
 */
#include "libs/pallant/load_conversion.h"

#include "libs/pallant/qd_parser.h"
#include "libs/pallant/setup_defaults.h"
#include "libs/pallant/setup_document.h"
#include "libs/pallant/text_fields.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace pallant {

namespace {

// Copies at most units - 1 characters and then the terminator, so units must be at least 1; a
// longer text is cut.
void SetText(char16_t* field, size_t units, const char16_t* text) {
    size_t n = 0;
    while (text[n] && n + 1 < units) {
        field[n] = text[n];
        ++n;
    }
    field[n] = u'\0';
}

void LoadSystem(CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data) {
    const SystemSection& s = doc.system;
    ToBlock(data.timeServer, s.timeServer);
    data.timeZoneIndex = static_cast<uint32_t>(s.timeZone);
    data.gmtOffsetMinutes = parser.GmtOffsetOf(s.timeZone);
    ToBlock(data.modelName, s.modelName);
    // The address and MAC come from the network section; LoadNetwork copies the same two texts
    // into the block's network fields.
    ToBlock(data.infoIpAddress, doc.network.ip);
    ToBlock(data.infoMacAddress, doc.network.mac);
    ToBlock(data.firmwareVersion, s.fwVersion);
    ToBlock(data.osVersion, s.osVersion);
    data.languageIndex = static_cast<uint32_t>(parser.LanguageIndexOf(s.language));
    data.keyBuzzer = static_cast<uint32_t>(s.keyBuzzer);
    data.infoVideoStandard = static_cast<uint8_t>(doc.counts.videoStandard);
    // Only standard 0 counts as NTSC; any other value gives 0.
    parser.ntsc = doc.counts.videoStandard == 0 ? 1 : 0;
    // Every slot gets the placeholder first, so a disk whose text is empty in the document still
    // shows "N/A".
    for (auto& hdd : data.hddInfo) SetText(hdd, 256, u"N/A");
    // The block lists the disks in another order than the file.
    const int fromDocument[3] = {1, 2, 0};
    // Slot 0 takes document disk 1, slot 1 takes disk 2 and slot 2 takes disk 0.
    for (int i = 0; i < 3; ++i)
        if (doc.hdd[fromDocument[i]][0] != '\0') ToBlock(data.hddInfo[i], doc.hdd[fromDocument[i]]);
    // The match is exact and case-sensitive. The final branch resets the variant to 0, so a parser
    // used again for another model does not keep the earlier one.
    if (std::strcmp(s.modelName, "TK6981N") == 0) parser.modelVariant = 1;
    else if (std::strcmp(s.modelName, "TK8557") == 0) parser.modelVariant = 2;
    else parser.modelVariant = 0;
}

void LoadCameras(const CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data) {
    data.recordFpsBudget = parser.RecordFpsBudget();
    data.streamFpsBudget = parser.StreamFpsBudget();
    // Cleared for every camera first, because the loop below only switches audio on; otherwise a
    // block filled before would keep old links.
    for (CAMERA_SETUP& cam : data.cameras) {
        cam.audioOn = 0;
        cam.audioInput = 0;
    }
    // A later input overrides an earlier one on the same camera.
    for (int k = 0; k < kMaxAudio; ++k) {
        const int32_t cam = doc.audio.link[k];
        // Drops -1, which means no camera, as well as numbers that would index outside the camera
        // array.
        if (cam < 0 || cam >= kMaxCameras) continue;
        data.cameras[cam].audioOn = 1;
        // If inputs 0 and 1 both link to camera 2, that camera ends with audioInput 1.
        data.cameras[cam].audioInput = static_cast<uint32_t>(k);
    }
    // The document has one video standard for the whole recorder; the block repeats it in each
    // camera and stream entry.
    const uint8_t standard = static_cast<uint8_t>(doc.counts.videoStandard);
    for (int i = 0; i < kMaxCameras; ++i) {
        const ChannelRecord& ch = doc.cameras.channels[i];
        CAMERA_SETUP& cam = data.cameras[i];
        ToBlock(cam.name, ch.name);
        cam.recordFps = static_cast<uint32_t>(ch.recordFps);
        cam.eventFps = static_cast<uint32_t>(ch.eventFps);
        cam.resolution = static_cast<uint32_t>(ch.resolution);
        cam.quality = static_cast<uint8_t>(ch.quality);
        cam.videoStandard = standard;
        STREAM_SETUP& st = data.streams[i];
        st.fps = static_cast<uint32_t>(ch.netFps);
        st.quality = static_cast<uint8_t>(ch.netQuality);
        st.videoStandard = standard;
    }
    parser.LoadPtz(doc, data);
}

void LoadNetwork(const CSetupDocument& doc, QD_SETUP_DATA& data) {
    const NetworkSection& n = doc.network;
    data.ipMode = static_cast<uint8_t>(n.ipMode);
    ToBlock(data.ipAddress, n.ip);
    ToBlock(data.subnetMask, n.subnet);
    ToBlock(data.gateway, n.gateway);
    ToBlock(data.dnsServer, n.dns1);
    ToBlock(data.macAddress, n.mac);
    data.webPort = static_cast<uint32_t>(n.webPort);
    data.recorderPort = static_cast<uint32_t>(n.recorderPort);
    // Derived from the recorder port rather than read from the document: 9000 gives 9001.
    data.secondPort = data.recorderPort + 1;
    const DdnsSection& d = doc.ddns;
    data.ddnsOn = static_cast<uint8_t>(d.on);
    ToBlock(data.ddnsServer, d.server);
    data.ddnsServerPort = static_cast<uint32_t>(d.serverPort);
    // The block has room for one host name here, so only the first domain entry is taken.
    ToBlock(data.ddnsHostName, d.domain[0]);
    data.ddnsInterval = static_cast<uint32_t>(d.interval);
    data.centralOn = static_cast<uint8_t>(n.central.use);
    data.centralPort = n.central.port;
    ToBlock(data.centralServer, n.central.server);
}

// Records are placed by user ID, not by position in the file. A slot without a matching record
// keeps its earlier contents, and when two records name the same slot the later one wins.
void LoadUsers(const CSetupDocument& doc, QD_SETUP_DATA& data) {
    const UserSection& u = doc.users;
    // One less than the records: a file without a user record gives -1.
    data.userRecordCount = static_cast<uint32_t>(static_cast<int64_t>(u.count) - 1);
    for (int32_t r = 0; r < u.count && r < kMaxUserRecords; ++r) {
        const uint8_t* record = u.records[r];
        const std::string id = UserId(record);
        const int k = UserSlotOf(id);
        if (k < 0) continue;  // "anonymous" and others stay out of the block
        USER_SETUP& slot = data.users[k];
        // The size passed includes the string's terminator.
        AnsiToBlockText(slot.id, 64, id.c_str(), id.size() + 1);
        std::string password = UserPassword(record);
        AnsiToBlockText(slot.password, 64, password.c_str(), password.size() + 1);
        // Overwrites this temporary copy before the string releases its memory; it has to come
        // after the copy into the slot.
        SecureZero(password.data(), password.size());
        const uint32_t rights = win::LoadLE32(record + kUserRightsAt);
        const uint32_t flags = win::LoadLE32(record + kUserFlagsAt);
        // Bit j is channel j, so rights of 0x0005 allow channels 0 and 2 only.
        for (int j = 0; j < 16; ++j) slot.channelRights[j] = (rights >> j) & 1u;
        // Flags of 0x2010 have bits 13 and 4 set, which gives the setup and play rights but not
        // PTZ.
        slot.setupRight = (flags >> 13) & 1u;
        slot.playRight = (flags >> 4) & 1u;
        slot.ptzRight = (flags >> 3) & 1u;
        // Dividing by 60 drops the remainder: 150 becomes 2, and 59 becomes 0, the same as a zero
        // or negative value.
        slot.autoLogoutMinutes = u.autoLogout[r] > 0 ? static_cast<uint32_t>(u.autoLogout[r] / 60) : 0;
    }
}

void LoadSchedule(const CSetupDocument& doc, QD_SETUP_DATA& data) {
    // The length is that of the block's array, so the document's hours must have the same layout
    // and at least that size.
    std::memcpy(data.schedule, doc.schedule.hours, sizeof data.schedule);
    for (int k = 0; k < kSpecialDays; ++k) {
        // The document keeps only month and day, so the year is a constant.
        data.specialDays[k].wYear = 2011;
        data.specialDays[k].wMonth = doc.schedule.specialDays[k][0];
        data.specialDays[k].wDay = doc.schedule.specialDays[k][1];
    }
}

// The lowest entry whose flag is set, or `none`.
template <typename Flag>
int LowestSet(int count, Flag flag, int none) {
    for (int i = 0; i < count; ++i)
        if (flag(i)) return i;
    return none;
}

// The document lists, for each camera or alarm, the sources linked to it; the block wants one
// target for each source. So every search fixes source k and walks over the targets. With alarms 1
// and 3 both linked to sensor 0, sensorEvents[0].alarmOutput is 1, and the link to alarm 3 does
// not reach the block.
void LoadEvents(const CSetupDocument& doc, QD_SETUP_DATA& data) {
    const ChannelRecord* ch = doc.cameras.channels;
    const AlarmSection& alarm = doc.alarm;
    for (int k = 0; k < kMaxCameras; ++k) {
        // Sensors share the camera loop, which reaches every sensor only while kMaxSensors is no
        // larger than kMaxCameras.
        if (k < kMaxSensors) {
            SENSOR_EVENT& e = data.sensorEvents[k];
            // The camera field is a uint8_t, so "no camera" is 255, while the signed alarmOutput
            // uses -1.
            e.camera = static_cast<uint8_t>(LowestSet(
                kMaxCameras, [&](int c) { return ch[c].sensorLink[k] != 0; }, 255));
            e.type = doc.sensors.type[k];
            e.alarmOutput = LowestSet(
                kMaxAlarms, [&](int a) { return alarm.sensorLink[a][k] != 0; }, -1);
            e.alert = static_cast<uint32_t>(doc.alert.sensorLink[k]);
            // Takes just the diagonal of the table: sensor k's flag for the camera with the same
            // number.
            e.spotOut = static_cast<uint32_t>(doc.spot.sensorLink[k][k]);
        }
        LOSS_EVENT& l = data.lossEvents[k];
        l.camera = static_cast<uint8_t>(LowestSet(
            kMaxCameras, [&](int c) { return ch[c].cutlineLink[k] != 0; }, 255));
        l.alarmOutput = LowestSet(
            kMaxAlarms, [&](int a) { return alarm.cutlineLink[a][k] != 0; }, -1);
        l.alert = static_cast<uint32_t>(doc.alert.cutlineLink[k]);
        MOTION_EVENT& m = data.motionEvents[k];
        m.camera = static_cast<uint8_t>(LowestSet(
            kMaxCameras, [&](int c) { return ch[c].motionLink[k] != 0; }, 255));
        // Sensitivity belongs to camera k, the source of the motion, not to the linked camera
        // found above.
        m.sensitivity = static_cast<uint32_t>(ch[k].sensitivity);
        m.alarmOutput = LowestSet(
            kMaxAlarms, [&](int a) { return alarm.motionLink[a][k] != 0; }, -1);
        m.alert = static_cast<uint32_t>(doc.alert.motionLink[k]);
        m.spotOut = static_cast<uint32_t>(doc.spot.motionLink[k]);
    }
    // One value feeds all three durations; the durations in the alert and spot sections are not
    // consulted here.
    data.alarmDuration = data.alertDuration = data.spotDuration = static_cast<uint32_t>(alarm.duration);
    // The block's order differs from the file's: notify[1] comes from filter word 2 and notify[4]
    // from word 6.
    for (int i = 0; i < 8; ++i) data.notify[i] = doc.network.eventFilter[kNotifyFilterWords[i]];
    const NetworkSection& n = doc.network;
    data.mailOn = static_cast<uint32_t>(n.mailOn);
    data.smtpPort = static_cast<uint32_t>(n.mailPort);
    ToBlock(data.smtpServer, n.mailServer);
    ToBlock(data.smtpUser, n.mailUser);
    ToBlock(data.smtpPassword, n.mailPassword);
    data.useSsl = static_cast<uint32_t>(n.useSsl);
    ToBlock(data.mailFrom, n.mailFrom);
    ToBlock(data.mailTo1, n.mailTo);
}

}  // namespace

// Each entry must stay below kEventFilterWords. Words 4, 5, 9 and 10 are not listed, so they have
// no place in notify.
const int kNotifyFilterWords[8] = {0, 2, 1, 3, 6, 8, 11, 7};

// The position in kSlots is the block's slot number, so the order matters. The whole ID is
// compared: "USER1" gives 1, "user10" gives -1.
int UserSlotOf(const std::string& id) {
    static const char* const kSlots[4] = {"admin", "user1", "user2", "user3"};
    for (int k = 0; k < 4; ++k)
        if (strcasecmp(id.c_str(), kSlots[k]) == 0) return k;
    return -1;
}

void ConvertDocumentToBlock(CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data) {
    LoadSystem(parser, doc, data);
    LoadCameras(parser, doc, data);
    LoadNetwork(doc, data);
    LoadUsers(doc, data);
    LoadSchedule(doc, data);
    LoadEvents(doc, data);
}

}  // namespace pallant
