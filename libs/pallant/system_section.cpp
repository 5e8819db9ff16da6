/*
 * Maps one set of system settings onto two key dialects of the profile file, chosen by the counts.
 * Reading passes the present value as the default, so an absent integer key changes nothing.
 * Writing covers a smaller set of keys than reading, and both directions must use the same dialect
 * for a value to come back.
 */
#include "libs/pallant/system_section.h"

#include "libs/pallant/document_counts.h"
#include "libs/pallant/profile_file.h"

#include <string>

namespace pallant {

namespace {

// Only the model name moves between dialects; the caller passes the section that holds it, GLOBAL
// for four cameras and INFO otherwise.
void ReadInfoTexts(const ProfileFile& f, const std::string& modelSection, SystemSection& s) {
    f.ReadText("INFO", "Kernel_Version", s.kernelVersion, sizeof s.kernelVersion);
    f.ReadText("INFO", "App_Version", s.appVersion, sizeof s.appVersion);
    f.ReadText("INFO", "Micom_Version", s.micomVersion, sizeof s.micomVersion);
    f.ReadText("INFO", "Ramdisk_Version", s.ramdiskVersion, sizeof s.ramdiskVersion);
    f.ReadText(modelSection, "MODEL", s.modelName, sizeof s.modelName);
    f.ReadText("INFO", "OS", s.osVersion, sizeof s.osVersion);
    f.ReadText("INFO", "FW", s.fwVersion, sizeof s.fwVersion);
}

}  // namespace

void ReadSystemSection(const ProfileFile& f, const DocumentCounts& counts, SystemSection& s) {
    // These two keys have the same name and section in both dialects, so they are read before the
    // branch.
    s.keyBuzzer = f.ReadInt("GLOBAL", "KEYBUZ_ID", s.keyBuzzer);
    s.remoconId = f.ReadInt("GLOBAL", "REMOCON_ID", s.remoconId);
    if (counts.FourCamera()) {
        s.timeZone = f.ReadInt("GLOBAL", "TIME_ZONE_INDEX", s.timeZone);
        // No NTP switch is read in this dialect; the reset keeps a value from an earlier file of
        // the other dialect from lingering.
        s.ntpOn = 0;
        // Channel0 stands for all channels, because the document holds a single value. The
        // spelling is part of the key and must match the one used for writing.
        s.deinterlace = f.ReadInt("Channel0", "deinteracing", s.deinterlace);
        s.autoSwitching = f.ReadInt("Capture", "P6", s.autoSwitching);
        s.timeSync = f.ReadInt("GLOBAL", "TIME_SYNC", s.timeSync);
        s.switchingInterval = f.ReadInt("GLOBAL", "G14", s.switchingInterval);
        s.language = f.ReadInt("GLOBAL", "LANGUAGE_ID", s.language);
        f.ReadText("GLOBAL", "TIME_SERVER", s.timeServer, sizeof s.timeServer);
        ReadInfoTexts(f, "GLOBAL", s);
        s.controllerTimeout = f.ReadInt("GLOBAL", "cntl_tiimeout", s.controllerTimeout);
    } else {
        s.timeZone = f.ReadInt("TIME", "GMT", s.timeZone);
        s.ntpOn = f.ReadInt("TIME", "Use_Ntp", s.ntpOn);
        s.deinterlace = f.ReadInt("SYSTEM", "De_interlace", s.deinterlace);
        s.autoSwitching = f.ReadInt("SYSTEM", "Auto_Switching", s.autoSwitching);
        s.timeSync = f.ReadInt("TIME", "Time_Sync", s.timeSync);
        s.switchingInterval = f.ReadInt("SYSTEM", "Switching_Interval", s.switchingInterval);
        s.language = f.ReadInt("GLOBAL", "Language", s.language);
        f.ReadText("TIME", "Ntp", s.timeServer, sizeof s.timeServer);
        ReadInfoTexts(f, "INFO", s);
        s.controllerTimeout = f.ReadInt("CONTROLLER", "Timeout", s.controllerTimeout);
    }
}

void WriteSystemSection(ProfileFile& f, const DocumentCounts& counts, const SystemSection& s) {
    if (counts.FourCamera()) {
        // The single value goes to Channel0 through Channel3 and replaces any differences between
        // them: if it is 1 and Channel2 held 0, all four end as 1.
        for (int i = 0; i < 4; ++i) f.WriteInt("Channel" + std::to_string(i), "deinteracing", s.deinterlace);
        f.WriteInt("GLOBAL", "KEYBUZ_ID", s.keyBuzzer);
        f.WriteInt("Capture", "p6", s.autoSwitching);
        f.WriteInt("GLOBAL", "G14", s.switchingInterval);
        f.WriteInt("GLOBAL", "REMOCON_ID", s.remoconId);
        f.WriteInt("GLOBAL", "LANGUAGE_ID", s.language);
    } else {
        f.WriteInt("SYSTEM", "De_interlace", s.deinterlace);
        f.WriteInt("GLOBAL", "KEYBUZ_ID", s.keyBuzzer);
        f.WriteInt("SYSTEM", "Auto_Switching", s.autoSwitching);
        f.WriteInt("SYSTEM", "Switching_Interval", s.switchingInterval);
        f.WriteInt("GLOBAL", "REMOCON_ID", s.remoconId);
        // The language key is named differently in the two dialects, so a new dialect-dependent
        // setting needs its key in both branches of both functions.
        f.WriteInt("GLOBAL", "Language", s.language);
    }
}

}  // namespace pallant
