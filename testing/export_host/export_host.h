#pragma once
// The host's part of an export, for tests: the chunks a recorder sends for
// one export file (head, records, close, finish), job records, and a
// producer that offers each chunk to the export queue as the main program's
// receive path does: a heap copy per item, retries every 10 ms while the
// queue is full (6000 at most), and an immediate stop with a flush when the
// queue's add state says so.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "libs/carvell/export_lists.h"
#include "libs/carvell/export_queue.h"
#include "testing/exp_writer/exp_test_writer.h"

namespace export_host {

struct StreamChunk {
    uint32_t type;
    std::vector<uint8_t> payload;
};

// Head, one chunk per record, close and (optionally) finish of one file.
std::vector<StreamChunk> CutExport(const exp_writer::CExpTestWriter& w, bool finish = true);

carvell::tagEXPORT_LISTS Job(const std::string& server, const std::string& folder, uint32_t format, uint32_t start,
                             uint32_t dst = 2);

struct OfferResult {
    size_t offered = 0;    // items the queue took
    bool stopped = false;  // the add state stopped the stream
};

// Offers the chunks of one stream on the calling thread. `bigEndianWords`:
// the recorder sends big-endian words, so the time stamp is swapped.
// `retryMs`: the pause before offering again to a full queue (the host's
// 10 ms; 0 only yields, for measuring the consumer).
OfferResult OfferStream(carvell::CExportQueue& queue, const std::vector<StreamChunk>& chunks, uint32_t channel,
                        uint32_t ipMask = 0, bool bigEndianWords = false, int retryMs = 10);

// The same on a thread of its own, as the host's network thread.
class CStreamProducer {
public:
    CStreamProducer(carvell::CExportQueue& queue, std::vector<StreamChunk> chunks, uint32_t channel,
                    uint32_t ipMask = 0, bool bigEndianWords = false);
    ~CStreamProducer();
    OfferResult Join();

private:
    std::thread m_thread;
    OfferResult m_result;
    bool m_joined = false;
};

}  // namespace export_host
