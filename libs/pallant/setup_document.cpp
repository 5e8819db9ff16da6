#include "libs/pallant/setup_document.h"

#include "libs/pallant/profile_file.h"

#include <string>

namespace pallant {

void CSetupDocument::ReadTexts(const ProfileFile& f) {
    f.ReadText("GLOBAL", "MODEL", model, sizeof model);
    for (int i = 0; i < 3; ++i) {
        if (counts.FourCamera()) hdd[i][0] = '\0';
        else f.ReadText("INFO", "HDD" + std::to_string(i), hdd[i], sizeof hdd[i]);
    }
}

void CSetupDocument::Read(const ProfileFile& f) {
    counts.Read(f);
    ReadTexts(f);
    ReadSystemSection(f, counts, system);
    ReadCameraSection(f, counts, cameras);
    ReadScheduleSection(f, counts, schedule);
}

void CSetupDocument::Write(ProfileFile& f) const {
    WriteSystemSection(f, counts, system);
    WriteCameraSection(f, counts, cameras);
    WriteScheduleSection(f, counts, schedule);
}

}  // namespace pallant
