#pragma once
// Export streams for the writer's tests: a test-writer file cut into the
// chunks a recorder sends (head, one chunk per record, close, finish), each
// passed through the export queue and handed to a CEXTSave.
#include <cstring>
#include <string>
#include <vector>

#include "libs/carvell/export_queue.h"
#include "libs/carvell/ext_save.h"
#include "platform/win/text_codec.h"
#include "testing/exp_writer/exp_test_writer.h"

namespace carvell_test {

struct StreamChunk {
    uint32_t type;
    std::vector<uint8_t> payload;
};

// Head, records, close and finish of one file's bytes.
inline std::vector<StreamChunk> CutExport(const exp_writer::CExpTestWriter& w, bool finish = true) {
    std::vector<exp_writer::ExpWriterPlacement> at;
    const std::vector<uint8_t> bytes = w.Bytes(&at);
    std::vector<StreamChunk> out;
    const size_t records = w.RecordsOffset();
    out.push_back({carvell::EXPORT_CHUNK_FILE_START, {bytes.begin(), bytes.begin() + long(records)}});
    for (size_t i = 0; i < at.size(); ++i) {
        const size_t end = i + 1 < at.size() ? at[i + 1].header : bytes.size();
        out.push_back({carvell::EXPORT_CHUNK_DATA, {bytes.begin() + long(at[i].header), bytes.begin() + long(end)}});
    }
    out.push_back({carvell::EXPORT_CHUNK_FILE_CLOSE, {}});
    if (finish) out.push_back({carvell::EXPORT_CHUNK_FINISHED, {}});
    return out;
}

inline carvell::tagEXPORT_LISTS Job(const std::string& server, const std::string& folder, uint32_t format,
                                    uint32_t start, uint32_t dst = 2) {
    carvell::tagEXPORT_LISTS job;
    std::memset(&job, 0, sizeof job);
    const std::u16string s = win::Utf8ToUtf16(server), f = win::Utf8ToUtf16(folder);
    std::memcpy(job.szServerName, s.data(), std::min<size_t>(s.size(), 31) * 2);
    std::memcpy(job.szDestFolder, f.data(), std::min<size_t>(f.size(), 259) * 2);
    job.dwChannelMask = 1;
    job.dwStartTime = start;
    job.dwEndTime = start + 60;
    job.dwFormat = format;
    job.dwDstChoice = dst;
    job.dwStatus = carvell::EXPORT_STATUS_READY;
    job.nProgress = -1;
    return job;
}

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
