#pragma once
// Export streams for the writer's tests: each chunk of a recorder's stream
// passed through the export queue and handed to a CEXTSave.
#include <cstring>
#include <string>
#include <vector>

#include "libs/carvell/export_queue.h"
#include "libs/carvell/ext_save.h"
#include "platform/win/text_codec.h"
#include "testing/export_host/export_host.h"

namespace carvell_test {

using export_host::CutExport;
using export_host::Job;
using export_host::StreamChunk;

// Offers each chunk to a queue as an item, takes it back and stores it;
// returns the last result.
inline int Feed(carvell::CEXTSave& save, const carvell::tagEXPORT_LISTS& job, const std::vector<StreamChunk>& chunks,
                uint32_t channel = 1, uint32_t ipMask = 0) {
    carvell::CExportQueue queue(16);
    int result = 0;
    for (const StreamChunk& c : chunks) {
        carvell::tagEXPORTITEM item{};
        item.dwChannel = channel;
        item.dwIpCameraMask = ipMask;
        item.dwChunkType = c.type;
        item.pData = c.payload.empty() ? nullptr : const_cast<uint8_t*>(c.payload.data());
        item.dwLength = uint32_t(c.payload.size());
        if (queue.AddItem(&item) != 0) return -1;
        carvell::tagEXPORTITEM* taken = carvell::NewExportItem();
        if (queue.GetItem(taken) != 0) return -1;
        result = save.SaveData(carvell::MakeExportChunk(job, *taken), taken->pData, taken->dwIpCameraMask);
        carvell::FreeExportItem(taken);
    }
    return result;
}

}  // namespace carvell_test
