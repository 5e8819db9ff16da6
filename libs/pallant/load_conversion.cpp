#include "libs/pallant/load_conversion.h"

#include "libs/pallant/qd_parser.h"
#include "libs/pallant/setup_document.h"
#include "libs/pallant/text_fields.h"

#include <cstring>

namespace pallant {

namespace {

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
    ToBlock(data.firmwareVersion, s.fwVersion);
    ToBlock(data.osVersion, s.osVersion);
    data.languageIndex = static_cast<uint32_t>(parser.LanguageIndexOf(s.language));
    data.keyBuzzer = static_cast<uint32_t>(s.keyBuzzer);
    data.infoVideoStandard = static_cast<uint8_t>(doc.counts.videoStandard);
    parser.ntsc = doc.counts.videoStandard == 0 ? 1 : 0;
    for (auto& hdd : data.hddInfo) SetText(hdd, 256, u"N/A");
    // The block lists the disks in another order than the file.
    const int fromDocument[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
        if (doc.hdd[fromDocument[i]][0] != '\0') ToBlock(data.hddInfo[i], doc.hdd[fromDocument[i]]);
    if (std::strcmp(s.modelName, "TK6981N") == 0) parser.modelVariant = 1;
    else if (std::strcmp(s.modelName, "TK8557") == 0) parser.modelVariant = 2;
    else parser.modelVariant = 0;
}

void LoadCameras(const CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data) {
    data.recordFpsBudget = parser.RecordFpsBudget();
    data.streamFpsBudget = parser.StreamFpsBudget();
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

void LoadSchedule(const CSetupDocument& doc, QD_SETUP_DATA& data) {
    std::memcpy(data.schedule, doc.schedule.hours, sizeof data.schedule);
    for (int k = 0; k < kSpecialDays; ++k) {
        data.specialDays[k].wYear = 2011;
        data.specialDays[k].wMonth = doc.schedule.specialDays[k][0];
        data.specialDays[k].wDay = doc.schedule.specialDays[k][1];
    }
}

}  // namespace

void ConvertDocumentToBlock(CQDParser& parser, const CSetupDocument& doc, QD_SETUP_DATA& data) {
    LoadSystem(parser, doc, data);
    LoadCameras(parser, doc, data);
    LoadSchedule(doc, data);
}

}  // namespace pallant
