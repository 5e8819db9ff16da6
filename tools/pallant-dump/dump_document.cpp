#include "tools/pallant-dump/dump_document.h"

#include "libs/pallant/setup_document.h"

#include <cstdio>
#include <string>

namespace pallant_dump {

namespace {

std::string Digits(const int32_t* v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(v[i]) + (i + 1 < n ? "," : "");
    return s;
}

std::string Hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

void PrintCounts(std::ostream& out, const pallant::CSetupDocument& doc) {
    const pallant::DocumentCounts& c = doc.counts;
    out << "[counts]\n"
        << "dialect: " << (c.FourCamera() ? "four-camera" : "standard") << "\n"
        << "videoStandard: " << c.videoStandard << "\n"
        << "cameraCount: " << c.cameraCount << "\nsensorCount: " << c.sensorCount
        << "\nalarmCount: " << c.alarmCount << "\naudioCount: " << c.audioCount << "\n"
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

void PrintCameras(std::ostream& out, const pallant::CSetupDocument& doc) {
    const pallant::CameraSection& s = doc.cameras;
    out << "[cameras]\n"
        << "retainOn: " << s.retainOn << "\nretainDays: " << s.retainDays << "\nrecycle: " << s.recycle << "\n";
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
        for (int w = 0; w < 5; ++w) out << (w ? "," : "") << ch.color[w];
        out << " ptzSupport=" << ch.ptzSupport << " ptzAddress=" << ch.ptzAddress << " ptzDevice=" << ch.ptzDevice
            << " ptzName=\"" << ch.ptzName << "\" ptzLight=" << ch.ptzLight << " ptzAuto=" << ch.ptzAuto
            << " ptzSpeed=" << ch.ptzSpeed << " tourTime=" << ch.tourTime << "\n";
    }
    out << "ptzListCount: " << s.ptzListCount << "\n";
    for (int i = 0; i < s.ptzListCount; ++i) out << "ptz " << i << ": " << s.ptzList[i] << "\n";
}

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
    for (const auto& day : s.specialDays) out << " " << int(day[0]) << "-" << int(day[1]);
    out << "\n";
}

}  // namespace

void PrintDocument(std::ostream& out, const pallant::CSetupDocument& doc) {
    PrintCounts(out, doc);
    PrintSystem(out, doc.system);
    PrintCameras(out, doc);
    PrintSchedule(out, doc.schedule);
}

}  // namespace pallant_dump
