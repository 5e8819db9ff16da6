/*
 * Builds the chunk record for one item of an export job and supplies the window message number
 * registered under the export message name. The item gives the length, type and channel; the job
 * gives the rest.
 */
#include <cstring>

#include "libs/carvell/export_lists.h"
#include "platform/win/registered_message.h"

namespace carvell {

_tagExportChunk MakeExportChunk(const tagEXPORT_LISTS& job, const tagEXPORTITEM& item) {
    _tagExportChunk c;
    std::memset(&c, 0, sizeof c);
    c.dwLength = item.dwLength;
    c.dwChunkType = item.dwChunkType;
    c.dwChannel = item.dwChannel;
    c.dwStartTime = job.dwStartTime;
    std::memcpy(c.szDestFolder, job.szDestFolder, sizeof c.szDestFolder);
    c.szDestFolder[259] = 0;
    c.dwFormat = job.dwFormat;
    c.dwDstChoice = job.dwDstChoice;
    // Path characters become underscores, so "A/B:1" is stored as "A_B_1". The earlier memset
    // leaves the tail zero, and the last unit is forced to zero for a name that fills the field.
    for (size_t i = 0; i < 32 && job.szServerName[i]; ++i) {
        const char16_t ch = job.szServerName[i];
        const bool bad = ch == u'\\' || ch == u'/' || ch == u':' || ch == u'*' || ch == u'?' || ch == u'"' ||
                         ch == u'<' || ch == u'>';
        c.szServerName[i] = bad ? u'_' : ch;
    }
    c.szServerName[31] = 0;
    c.dwChannelMask = job.dwChannelMask;
    return c;
}

win::UINT ExportThreadMessage() {
    static const win::UINT number = win::RegisterWindowMessage(kExportMessageName);
    return number;
}

}  // namespace carvell
