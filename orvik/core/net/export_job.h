#pragma once
// The fields of an export job of the export library that the facade reads
// and writes: the host fills one from its job record for each call.
#include <cstdint>
#include <string>

namespace orvik {

struct EXPORT_JOB {
    uint32_t dwCameraMask = 0;  // bit n = camera n
    uint32_t dwStartTime = 0;   // seconds since 1970
    uint32_t dwEndTime = 0;
    uint32_t dwExtra[5] = {};        // sent with the second "816" layout
    uint32_t dwFlagWords[2] = {};    // both 1: the second layout
    std::u16string strExportFolder;  // wide text
    std::u16string strTargetPath;    // written by MakeAviFileNames
    uint32_t dwOption = 0;           // the export dialog's option box; QD sites: AVI writer mode 9
};

}  // namespace orvik
