/*
 * Turns a test writer's file into the chunk sequence of an export and feeds it to the export
 * queue. CutExport slices the serialized bytes at the record placements; OfferStream copies one
 * chunk at a time into an item and repeats the offer until the queue takes it, is stopped or the
 * attempts run out. CStreamProducer runs the same loop on its own thread, and Join gives its
 * result.
 */
#include "testing/export_host/export_host.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

namespace export_host {

std::vector<StreamChunk> CutExport(const exp_writer::CExpTestWriter& w, bool finish) {
    std::vector<exp_writer::ExpWriterPlacement> at;
    const std::vector<uint8_t> bytes = w.Bytes(&at);
    std::vector<StreamChunk> out;
    const size_t records = w.RecordsOffset();
    out.push_back({carvell::EXPORT_CHUNK_FILE_START, {bytes.begin(), bytes.begin() + long(records)}});
    for (size_t i = 0; i < at.size(); ++i) {
        // A record's chunk runs up to the next record's header and the last one to the end of the
        // file: headers at 100 and 180 in 250 bytes give chunks of 80 and 70.
        const size_t end = i + 1 < at.size() ? at[i + 1].header : bytes.size();
        out.push_back({carvell::EXPORT_CHUNK_DATA, {bytes.begin() + long(at[i].header), bytes.begin() + long(end)}});
    }
    out.push_back({carvell::EXPORT_CHUNK_FILE_CLOSE, {}});
    if (finish) out.push_back({carvell::EXPORT_CHUNK_FINISHED, {}});
    return out;
}

carvell::tagEXPORT_LISTS Job(const std::string& server, const std::string& folder, uint32_t format, uint32_t start,
                             uint32_t dst) {
    carvell::tagEXPORT_LISTS job;
    std::memset(&job, 0, sizeof job);
    const std::u16string s = win::Utf8ToUtf16(server), f = win::Utf8ToUtf16(folder);
    // Lengths are in UTF-16 units, two bytes each. Names over 31 and 259 units are cut, and the
    // zeroed record leaves the rest of each field 0.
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

OfferResult OfferStream(carvell::CExportQueue& queue, const std::vector<StreamChunk>& chunks, uint32_t channel,
                        uint32_t ipMask, bool bigEndianWords, int retryMs) {
    OfferResult r;
    for (const StreamChunk& c : chunks) {
        carvell::tagEXPORTITEM item{};
        item.dwChannel = channel;
        item.dwIpCameraMask = ipMask;
        item.dwChunkType = c.type;
        item.dwLength = uint32_t(c.payload.size());
        if (!c.payload.empty()) {
            item.pData = new uint8_t[c.payload.size()];
            std::memcpy(item.pData, c.payload.data(), c.payload.size());
        }
        // The first payload word serves as the time stamp whatever the chunk type; a shorter
        // payload leaves it 0. Bytes 00 00 01 00 read as 256 in big-endian order, 65536 otherwise.
        if (c.payload.size() >= 4) item.dwTimeStamp = win::Load32(c.payload.data(), bigEndianWords);
        bool taken = false;
        // At 10 ms a pause, 6000 attempts are about a minute per chunk; with `retryMs` 0 there is
        // no limit.
        for (int attempt = 0; (retryMs == 0 || attempt < 6000) && !taken; ++attempt) {
            if (queue.GetStatusQueueAdd() == carvell::EXPQU_STOPPED) break;
            taken = queue.AddItem(&item) == 0;
            if (taken) break;
            if (retryMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(retryMs));
            else std::this_thread::yield();
        }
        // The buffer is freed whether or not the item was taken, so AddItem must not keep pData.
        delete[] item.pData;
        if (!taken) {
            // Reading the state again tells a stop from exhausted attempts, which return with
            // `stopped` false.
            if (queue.GetStatusQueueAdd() == carvell::EXPQU_STOPPED) {
                queue.flush();
                r.stopped = true;
            }
            return r;
        }
        ++r.offered;
    }
    return r;
}

CStreamProducer::CStreamProducer(carvell::CExportQueue& queue, std::vector<StreamChunk> chunks, uint32_t channel,
                                 uint32_t ipMask, bool bigEndianWords)
    : m_thread([this, &queue, chunks = std::move(chunks), channel, ipMask, bigEndianWords] {
          m_result = OfferStream(queue, chunks, channel, ipMask, bigEndianWords);
      }) {}

CStreamProducer::~CStreamProducer() { Join(); }

OfferResult CStreamProducer::Join() {
    if (!m_joined && m_thread.joinable()) m_thread.join();
    m_joined = true;
    return m_result;
}

}  // namespace export_host
