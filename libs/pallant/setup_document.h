#pragma once
// CSetupDocument: the in-memory image of a QD recorder's setup INI file,
// the middle layer between the file and QD_SETUP_DATA. It lives as long as
// its parser and never reverts to its defaults: every read takes the value a
// field holds as its default, so a key missing from a file keeps the value
// of the previous read. The key dialect (four-camera when cameraCount is 4)
// is chosen anew for every section at every read and write.
#include "libs/pallant/camera_section.h"
#include "libs/pallant/ddns_section.h"
#include "libs/pallant/document_counts.h"
#include "libs/pallant/event_sections.h"
#include "libs/pallant/network_section.h"
#include "libs/pallant/schedule_section.h"
#include "libs/pallant/system_section.h"
#include "libs/pallant/user_section.h"

namespace pallant {

class ProfileFile;

class CSetupDocument {
public:
    // Reads every section, the counts first.
    void Read(const ProfileFile& file);
    // Writes every section the recorder takes back, updating the file's
    // keys in place; the counts, texts, information, time and address keys
    // are never written.
    void Write(ProfileFile& file) const;

    DocumentCounts counts;
    char model[256] = "";
    char hdd[3][256] = {};

    SystemSection system;
    CameraSection cameras;
    ScheduleSection schedule;
    AlarmSection alarm;
    AlertSection alert;
    SensorSection sensors;
    AudioSection audio;
    SpotSection spot;
    UserSection users;
    NetworkSection network;
    DdnsSection ddns;

private:
    void ReadTexts(const ProfileFile& file);
};

}  // namespace pallant
