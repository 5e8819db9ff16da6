/*
 * Turns a loaded setup document into plain text on the caller's stream, one bracketed section
 * after another, mostly as "name: value" lines. PrintDocument at the end drives the file-local
 * printers, which only read the document and share no state of their own. The counts held in the
 * document decide how many cameras, sensors, alarm outputs and audio inputs are listed, so a
 * printer that needs more than its own section takes the whole document. The mail and DDNS
 * passwords go out through Hidden, which tells only whether one is set.
 */
#include "tools/pallant-dump/dump_document.h"

#include "libs/pallant/setup_document.h"

#include "platform/win/byte_order.h"

#include <cstdio>
#include <string>

namespace pallant_dump {

namespace {

// Joins the first n values with commas and no trailing one, so {1, 0, 1} with n = 3 gives "1,0,1".
// An n of zero gives an empty string. The array's length is unknown here, so the caller must keep
// n within it.
std::string Digits(const int32_t* v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(v[i]) + (i + 1 < n ? "," : "");
    return s;
}

// Pads to eight uppercase digits, so 0x1F becomes 0000001F and every mask has the same width.
std::string Hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// The counts shown here also bound the lists further down: a cameraCount of 4 means channels 0 to
// 3 in the cameras section.
void PrintCounts(std::ostream& out, const pallant::CSetupDocument& doc) {
    const pallant::DocumentCounts& c = doc.counts;
    out << "[counts]\n"
        << "dialect: " << (c.FourCamera() ? "four-camera" : "standard") << "\n"
        << "videoStandard: " << c.videoStandard << "\n"
        << "cameraCount: " << c.cameraCount << "\nsensorCount: " << c.sensorCount << "\nalarmCount: " << c.alarmCount
        << "\naudioCount: " << c.audioCount << "\n"
        << "model: " << doc.model << "\n";
    for (int i = 0; i < 3; ++i) out << "hdd" << i << ": " << doc.hdd[i] << "\n";
}

void PrintSystem(std::ostream& out, const pallant::SystemSection& s) {
    out << "[system]\n"
        << "timeZone: " << s.timeZone << "\nntpOn: " << s.ntpOn << "\ndeinterlace: " << s.deinterlace
        << "\nkeyBuzzer: " << s.keyBuzzer << "\nautoSwitching: " << s.autoSwitching << "\ntimeSync: " << s.timeSync
        << "\nswitchingInterval: " << s.switchingInterval << "\nremoconId: " << s.remoconId
        << "\nlanguage: " << s.language << "\ntimeServer: " << s.timeServer << "\nkernelVersion: " << s.kernelVersion
        << "\nappVersion: " << s.appVersion << "\nmicomVersion: " << s.micomVersion
        << "\nramdiskVersion: " << s.ramdiskVersion << "\nmodelName: " << s.modelName << "\nosVersion: " << s.osVersion
        << "\nfwVersion: " << s.fwVersion << "\ncontrollerTimeout: " << s.controllerTimeout << "\n";
}

// Takes the whole document because the number of channels to print is kept in the counts, not in
// the camera section.
void PrintCameras(std::ostream& out, const pallant::CSetupDocument& doc) {
    const pallant::CameraSection& s = doc.cameras;
    out << "[cameras]\n"
        << "retainOn: " << s.retainOn << "\nretainDays: " << s.retainDays << "\nrecycle: " << s.recycle << "\n";
    // n limits both the channels printed and the values in each channel's link lists. Nothing else
    // stops the loop, so the count must not exceed the channels array.
    const int n = doc.counts.cameraCount;
    for (int i = 0; i < n; ++i) {
        const pallant::ChannelRecord& ch = s.channels[i];
        out << "channel " << i << ": name=\"" << ch.name << "\" active=" << ch.active << " resolution=" << ch.resolution
            << " quality=" << ch.quality << " netQuality=" << ch.netQuality << " preAlarm=" << ch.preAlarm
            << " postAlarm=" << ch.postAlarm << " recordFps=" << ch.recordFps << " eventFps=" << ch.eventFps
            << " sensitivity=" << ch.sensitivity << " netFps=" << ch.netFps << "\n"
            << "  motionLink=" << Digits(ch.motionLink, n) << " sensorLink=" << Digits(ch.sensorLink, n)
            << " cutlineLink=" << Digits(ch.cutlineLink, n) << "\n"
            << "  color=";
        // The comma goes before each value but the first, so five values get four commas. The line
        // stays open for the ptz fields that follow.
        for (int w = 0; w < 5; ++w) out << (w ? "," : "") << ch.color[w];
        out << " ptzSupport=" << ch.ptzSupport << " ptzAddress=" << ch.ptzAddress << " ptzDevice=" << ch.ptzDevice
            << " ptzName=\"" << ch.ptzName << "\" ptzLight=" << ch.ptzLight << " ptzAuto=" << ch.ptzAuto
            << " ptzSpeed=" << ch.ptzSpeed << " tourTime=" << ch.tourTime << "\n";
    }
    out << "ptzListCount: " << s.ptzListCount << "\n";
    // This list has its own count, separate from the cameras, and its labels start at 0: "ptz 1"
    // is the second entry.
    for (int i = 0; i < s.ptzListCount; ++i) out << "ptz " << i << ": " << s.ptzList[i] << "\n";
}

// Each day is one line: the hours are separated by spaces, and the five words of an hour are
// joined by slashes in a fixed order. A reader of the output tells them apart by position alone.
void PrintSchedule(std::ostream& out, const pallant::ScheduleSection& s) {
    out << "[schedule]\n";
    for (int d = 0; d < pallant::kScheduleDays; ++d) {
        out << "day " << d << ":";
        for (const SCHEDULE_HOUR& h : s.hours[d])
            out << " " << Hex32(h.continuousMask) << "/" << Hex32(h.motionMask) << "/" << Hex32(h.sensorMask) << "/"
                << Hex32(h.word3) << "/" << Hex32(h.word4);
        out << "\n";
    }
    out << "specialDays:";
    // The int casts make the pair print as numbers, since a char-sized value would go out as a
    // character. A day holding 12 and 25 prints as 12-25.
    for (const auto& day : s.specialDays) out << " " << int(day[0]) << "-" << int(day[1]);
    out << "\n";
}

// An empty password prints as nothing and a set one as <hidden>, so the output reveals neither its
// text nor its length. The first character is read at once, so the pointer must not be null.
std::string Hidden(const char* secret) { return secret[0] ? "<hidden>" : ""; }

// Each list is as long as the count of what it links to, not of what owns it. With 2 alarm
// outputs, 4 sensors and 16 cameras, "use" has 2 values, while each output has 4 sensor links and
// 16 motion links.
void PrintEvents(std::ostream& out, const pallant::CSetupDocument& doc) {
    const pallant::DocumentCounts& c = doc.counts;
    out << "[alarm]\nuse: " << Digits(doc.alarm.use, c.alarmCount) << "\nduration: " << doc.alarm.duration << "\n";
    for (int a = 0; a < c.alarmCount; ++a)
        out << "output " << a << ": sensorLink=" << Digits(doc.alarm.sensorLink[a], c.sensorCount)
            << " motionLink=" << Digits(doc.alarm.motionLink[a], c.cameraCount)
            << " cutlineLink=" << Digits(doc.alarm.cutlineLink[a], c.cameraCount) << "\n";
    // The alert has a single row of links, unlike the alarm with one row per output.
    out << "[alert]\nsensorLink: " << Digits(doc.alert.sensorLink, c.sensorCount)
        << "\nmotionLink: " << Digits(doc.alert.motionLink, c.cameraCount)
        << "\ncutlineLink: " << Digits(doc.alert.cutlineLink, c.cameraCount) << "\n";
    out << "[sensors]\n";
    for (int k = 0; k < c.sensorCount; ++k)
        out << "sensor " << k << ": use=" << doc.sensors.use[k] << " type=" << int(doc.sensors.type[k]) << "\n";
    out << "[audio]\n";
    for (int k = 0; k < c.audioCount; ++k)
        out << "input " << k << ": use=" << doc.audio.use[k] << " link=" << doc.audio.link[k] << "\n";
    out << "[spot]\nduration: " << doc.spot.duration << "\nmotionLink: " << Digits(doc.spot.motionLink, c.cameraCount)
        << "\n";
}

// Covers two sections, network and ddns, which is why it takes the document and not just a
// NetworkSection.
void PrintNetwork(std::ostream& out, const pallant::CSetupDocument& doc) {
    const pallant::NetworkSection& n = doc.network;
    out << "[network]\n"
        << "serverType: " << n.serverType << "\nnetworkQuality: " << n.networkQuality << "\nbandwidth: " << n.bandwidth
        << "\nrecorderPort: " << n.recorderPort << "\nwebPort: " << n.webPort << "\ntimeout: " << n.timeout
        << "\nsecureWeb: " << n.secureWeb << "\ndns1: " << n.dns1 << "\ndns2: " << n.dns2 << "\nmailOn: " << n.mailOn
        << "\nmailAuth: " << n.mailAuth << "\nmailPort: " << n.mailPort << "\nmailFrom: " << n.mailFrom
        << "\nmailTo: " << n.mailTo << "\nmailSubject: " << n.mailSubject << "\nmailServer: " << n.mailServer
        << "\nmailUser: " << n.mailUser << "\nmailPassword: " << Hidden(n.mailPassword) << "\nuseSsl: " << n.useSsl
        << "\ncentral: use=" << n.central.use << " port=" << n.central.port << " server=" << n.central.server
        << "\neventFilter:";
    // These words print in decimal, unlike the schedule masks and user flags, which go through
    // Hex32.
    for (uint32_t w : n.eventFilter) out << " " << w;
    out << "\nipMode: " << n.ipMode << "\nip: " << n.ip << "\nsubnet: " << n.subnet << "\ngateway: " << n.gateway
        << "\nmac: " << n.mac << "\n";
    const pallant::DdnsSection& d = doc.ddns;
    out << "[ddns]\non: " << d.on << "\nserver: " << d.server << "\nserverPort: " << d.serverPort
        << "\ninterval: " << d.interval << "\ndomain1: " << d.domain[0] << "\nmyPass: " << Hidden(d.myPass) << "\n";
}

void PrintUsers(std::ostream& out, const pallant::UserSection& u) {
    out << "[users]\ncount: " << u.count << "\n";
    // The count is read from the document and can be larger than the record array, so the second
    // test stops at kMaxUserRecords. The count line above still shows the unclamped number.
    // LoadLE32 picks the flags and rights out of the record at fixed offsets as little-endian
    // values, and autoLogout is a separate array under the same index.
    for (int r = 0; r < u.count && r < pallant::kMaxUserRecords; ++r)
        out << "user " << r << ": id=" << pallant::UserId(u.records[r])
            << " flags=" << Hex32(win::LoadLE32(u.records[r] + pallant::kUserFlagsAt))
            << " rights=" << Hex32(win::LoadLE32(u.records[r] + pallant::kUserRightsAt))
            << " autoLogout=" << u.autoLogout[r] << "\n";
}

}  // namespace

// The order of the calls is the order of the output. Every printer ends its last line, so the next
// header starts on a new one.
void PrintDocument(std::ostream& out, const pallant::CSetupDocument& doc) {
    PrintCounts(out, doc);
    PrintSystem(out, doc.system);
    PrintCameras(out, doc);
    PrintSchedule(out, doc.schedule);
    PrintEvents(out, doc);
    PrintNetwork(out, doc);
    PrintUsers(out, doc.users);
}

}  // namespace pallant_dump
