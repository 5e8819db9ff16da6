/*
 * Carries edited settings from the flat block into the setup document through six helpers that run
 * in turn over the same pair of objects. Several values change form on the way: an event's single
 * camera or alarm number becomes a set of 0/1 flags, channel rights become bits, and minutes
 * become seconds. The camera and event steps both write to the channel records. User records are
 * edited in place, so they must already be in the document.
 */
#include "libs/pallant/save_conversion.h"

#include "libs/pallant/load_conversion.h"
#include "libs/pallant/qd_parser.h"
#include "libs/pallant/setup_defaults.h"
#include "libs/pallant/setup_document.h"
#include "libs/pallant/text_fields.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <string>

namespace pallant {

namespace {

int32_t Flag(uint32_t v) { return static_cast<int32_t>(v); }

void SaveSystem(const CQDParser& parser, const QD_SETUP_DATA& data, CSetupDocument& doc) {
    const int32_t index = static_cast<int32_t>(data.languageIndex);
    // An index outside 0 to 13 leaves the document's language as it was.
    if (index >= 0 && index < 14) doc.system.language = parser.LanguageCodeOf(index);
    doc.system.keyBuzzer = static_cast<int32_t>(data.keyBuzzer);
}

void SaveCameras(const CQDParser& parser, const QD_SETUP_DATA& data, CSetupDocument& doc) {
    AudioSection& audio = doc.audio;
    for (int k = 0; k < kMaxAudio; ++k) {
        // Clearing every input first means that one whose camera was switched off ends up
        // unlinked, with -1, instead of keeping its old link.
        audio.use[k] = 0;
        audio.link[k] = -1;
    }
    // A later camera overrides an earlier one on the same input.
    for (int c = 0; c < kMaxCameras; ++c) {
        const CAMERA_SETUP& cam = data.cameras[c];
        // The bound also protects the array writes below. With cameras 2 and 5 both on input 1,
        // link[1] ends as 5.
        if (cam.audioOn == 0 || cam.audioInput > 3) continue;
        audio.use[cam.audioInput] = 1;
        audio.link[cam.audioInput] = c;
    }
    for (int c = 0; c < kMaxCameras; ++c) {
        const CAMERA_SETUP& cam = data.cameras[c];
        ChannelRecord& ch = doc.cameras.channels[c];
        FromBlock(ch.name, cam.name);
        ch.recordFps = static_cast<int32_t>(cam.recordFps);
        ch.eventFps = static_cast<int32_t>(cam.eventFps);
        // Activity follows the event rate alone: recordFps 0 with eventFps 5 still gives an active
        // channel.
        ch.active = cam.eventFps != 0 ? 1 : 0;
        ch.quality = cam.quality;
        ch.resolution = static_cast<int32_t>(cam.resolution);
        ch.netFps = static_cast<int32_t>(data.streams[c].fps);
        ch.netQuality = data.streams[c].quality;
    }
    parser.SavePtz(data, doc);
}

void SaveDdns(const QD_SETUP_DATA& data, CSetupDocument& doc) {
    doc.ddns.on = data.ddnsOn;
    FromBlock(doc.ddns.domain[0], data.ddnsHostName);
}

// Every record whose ID names a slot takes that slot's password, rights and
// log-out time, wherever it stands in the file; IDs never change.
void SaveUsers(const QD_SETUP_DATA& data, CSetupDocument& doc) {
    UserSection& u = doc.users;
    for (int32_t r = 0; r < u.count && r < kMaxUserRecords; ++r) {
        uint8_t* record = u.records[r];
        const int k = UserSlotOf(UserId(record));
        // A record without a slot keeps its password, rights, flags and log-out time.
        if (k < 0) continue;
        const USER_SETUP& slot = data.users[k];
        char password[kUserPasswordSize];
        FromBlock(password, slot.password);
        SetUserPassword(record, password);
        // Wipes the clear-text copy on the stack once the record has been updated.
        SecureZero(password, sizeof password);
        // The mask is rebuilt from zero, so rights that were withdrawn disappear; channels 0 and 2
        // alone give 0x5.
        uint32_t rights = 0;
        for (int j = 0; j < 16; ++j)
            if (slot.channelRights[j] != 0) rights |= 1u << j;
        win::StoreLE32(record + kUserRightsAt, rights);
        // Only bits 13, 4 and 3 may change, so the word is loaded first and its other bits
        // survive. For example, 0x2010 with setup off, play on and PTZ on becomes 0x0018.
        uint32_t flags = win::LoadLE32(record + kUserFlagsAt);
        const struct {
            int bit;
            uint32_t on;
        } bits[] = {{13, slot.setupRight}, {4, slot.playRight}, {3, slot.ptzRight}};
        for (const auto& b : bits) flags = b.on ? (flags | (1u << b.bit)) : (flags & ~(1u << b.bit));
        win::StoreLE32(record + kUserFlagsAt, flags);
        u.autoLogout[r] = static_cast<int32_t>(slot.autoLogoutMinutes * 60u);
    }
}

void SaveSchedule(const QD_SETUP_DATA& data, CSetupDocument& doc) {
    // A raw copy sized by the document's array, so both sides must keep the same hour layout and
    // the same day and hour order.
    std::memcpy(doc.schedule.hours, data.schedule, sizeof doc.schedule.hours);
    for (int k = 0; k < kSpecialDays; ++k) {
        doc.schedule.specialDays[k][0] = static_cast<uint8_t>(data.specialDays[k].wMonth);
        doc.schedule.specialDays[k][1] = static_cast<uint8_t>(data.specialDays[k].wDay);
    }
}

void SaveEvents(const QD_SETUP_DATA& data, CSetupDocument& doc) {
    ChannelRecord* ch = doc.cameras.channels;
    AlarmSection& alarm = doc.alarm;
    // Each event names one camera and one alarm output, while the document holds a flag for every
    // pairing. Motion event 3 on camera 5 sets ch[5].motionLink[3] to 1 and clears motionLink[3]
    // on the other channels; a number that matches no camera clears them all. Sensor fields are
    // touched only while k is below kMaxSensors.
    for (int k = 0; k < kMaxCameras; ++k) {
        const bool sensor = k < kMaxSensors;
        const MOTION_EVENT& m = data.motionEvents[k];
        const LOSS_EVENT& l = data.lossEvents[k];
        for (int c = 0; c < kMaxCameras; ++c) {
            if (sensor) ch[c].sensorLink[k] = data.sensorEvents[k].camera == c ? 1 : 0;
            ch[c].motionLink[k] = m.camera == c ? 1 : 0;
            ch[c].cutlineLink[k] = l.camera == c ? 1 : 0;
        }
        // Sensitivity belongs to channel k itself, not to the camera the event links to.
        ch[k].sensitivity = static_cast<int32_t>(m.sensitivity);
        for (int a = 0; a < kMaxAlarms; ++a) {
            if (sensor) alarm.sensorLink[a][k] = data.sensorEvents[k].alarmOutput == a ? 1 : 0;
            alarm.motionLink[a][k] = m.alarmOutput == a ? 1 : 0;
            alarm.cutlineLink[a][k] = l.alarmOutput == a ? 1 : 0;
        }
        if (sensor) {
            const SENSOR_EVENT& e = data.sensorEvents[k];
            doc.sensors.type[k] = e.type;
            doc.alert.sensorLink[k] = Flag(e.alert);
            doc.spot.sensorLink[k][k] = Flag(e.spotOut);
        }
        doc.alert.motionLink[k] = Flag(m.alert);
        doc.alert.cutlineLink[k] = Flag(l.alert);
        doc.spot.motionLink[k] = Flag(m.spotOut);
    }
    alarm.duration = static_cast<int32_t>(data.alarmDuration);
    doc.alert.duration = static_cast<int32_t>(data.alertDuration);
    doc.spot.duration = static_cast<int32_t>(data.spotDuration);
    // The eight notify values go to the filter words named by the index table; other words stay
    // untouched.
    for (int i = 0; i < 8; ++i) doc.network.eventFilter[kNotifyFilterWords[i]] = data.notify[i];
    NetworkSection& n = doc.network;
    n.mailOn = static_cast<int32_t>(data.mailOn);
    n.mailPort = static_cast<int32_t>(data.smtpPort);
    FromBlock(n.mailServer, data.smtpServer);
    FromBlock(n.mailUser, data.smtpUser);
    FromBlock(n.mailPassword, data.smtpPassword);
    n.useSsl = static_cast<int32_t>(data.useSsl);
    FromBlock(n.mailFrom, data.mailFrom);
    FromBlock(n.mailTo, data.mailTo1);
}

}  // namespace

// Users are matched against records the document already has and none are added, so a user count
// of 0 saves no user settings.
void ConvertBlockToDocument(const CQDParser& parser, const QD_SETUP_DATA& data, CSetupDocument& doc) {
    SaveSystem(parser, data, doc);
    SaveCameras(parser, data, doc);
    SaveDdns(data, doc);
    SaveUsers(data, doc);
    SaveSchedule(data, doc);
    SaveEvents(data, doc);
}

}  // namespace pallant
