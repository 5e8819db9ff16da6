#pragma once
// The host's part of an export over the network, for tests: logs in to a
// recorder (the simulated one), asks for the export with "816", offers each
// "817" chunk to the export queue as an item and ends at "819", a stop of
// the queue, or a quiet recorder.
#include <cstdint>
#include <functional>

#include "libs/carvell/export_queue.h"
#include "tools/tk-recorder/tk_export.h"

namespace export_host {

struct RecorderExportResult {
    bool loggedIn = false;
    size_t chunks = 0;     // "817" chunks the queue took
    int endCode = -1;      // the "819" code, -1 when none came
    bool stopped = false;  // the queue's add state stopped the stream
};

// Runs on the calling thread. `bigEndianWords`: the recorder's words are
// big-endian (the time stamp of each item is swapped). `quietMs`: how long a
// silent recorder is waited for.
RecorderExportResult RunRecorderExport(int port, const tk_recorder::TkExportRequest& request,
                                       carvell::CExportQueue& queue, bool bigEndianWords, int quietMs = 3000);

}  // namespace export_host
