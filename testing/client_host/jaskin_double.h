#pragma once
// The recording double of the multi-window library: CJaskin as
// libs/jaskin/jaskin.h declares it. Its window handle is a recording
// message target; every call is kept in order with copies of what it was
// handed. The record outlives the objects (one per process, reset between
// tests).
#include <string>
#include <vector>

#include "libs/jaskin/jaskin.h"
#include "testing/support/recording_target.h"

namespace hosted_doubles {

struct JaskinVideoCall {
    int index, width, height, recorded;
    long time;
    uint8_t firstByte;
};

struct JaskinRecord {
    int constructed = 0, created = 0, destroyed = 0;
    std::u16string languageFile;
    win::UINT templateId = 0;
    std::vector<int> shows;  // ShowWindow commands
    std::vector<int> osdMenus;
    std::vector<tagMWindowInfo> infos;
    std::vector<std::pair<int, tagOSDInfo>> osds;
    std::vector<JaskinVideoCall> videos;
    std::vector<std::pair<int, int>> displayMaps;
    win::HWND window = 0;  // of the live object, 0 when none
};

JaskinRecord& Jaskin();
void ResetJaskin();

}  // namespace hosted_doubles
