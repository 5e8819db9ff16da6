/*
 * Drives the reading and writing of the whole setup by handing the profile file to one function
 * per section. The counts are shared by nearly all of them, since they select the key dialect.
 */
#include "libs/pallant/setup_document.h"

#include "libs/pallant/profile_file.h"

#include <string>

namespace pallant {

void CSetupDocument::ReadTexts(const ProfileFile& f) {
    f.ReadText("GLOBAL", "MODEL", model, sizeof model);
    for (int i = 0; i < 3; ++i) {
        // The four-camera dialect reads no disk texts, so old ones are cleared rather than left
        // from a previous file.
        if (counts.FourCamera()) hdd[i][0] = '\0';
        else f.ReadText("INFO", "HDD" + std::to_string(i), hdd[i], sizeof hdd[i]);
    }
}

void CSetupDocument::Read(const ProfileFile& f) {
    // Must come first: the later steps pick their keys by these counts.
    counts.Read(f);
    ReadTexts(f);
    ReadSystemSection(f, counts, system);
    ReadCameraSection(f, counts, cameras);
    ReadScheduleSection(f, counts, schedule);
    ReadAlarmSection(f, counts, alarm);
    ReadAlertSection(f, counts, alert);
    ReadSensorSection(f, counts, sensors);
    ReadAudioSection(f, counts, audio);
    ReadSpotSection(f, counts, spot);
    ReadNetworkSection(f, counts, network);
    // Fills further fields of the same network section.
    ReadAddressKeys(f, counts, network);
    ReadDdnsSection(f, ddns);
    ReadUserSection(f, counts, users);
}

void CSetupDocument::Write(ProfileFile& f) const {
    WriteSystemSection(f, counts, system);
    WriteCameraSection(f, counts, cameras);
    WriteScheduleSection(f, counts, schedule);
    WriteAlarmSection(f, counts, alarm);
    WriteAlertSection(f, counts, alert);
    WriteSensorSection(f, counts, sensors);
    WriteAudioSection(f, counts, audio);
    WriteSpotSection(f, counts, spot);
    WriteNetworkSection(f, counts, network);
    WriteDdnsSection(f, ddns);
    WriteUserSection(f, counts, users);
}

}  // namespace pallant
