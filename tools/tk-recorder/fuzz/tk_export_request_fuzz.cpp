// The simulated recorder's reading of an "816" export request, and the
// export stream it answers a readable one with.
#include "tools/tk-recorder/tk_export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::vector<uint8_t> body(data, data + size);
    tk_recorder::TkExportRequest request;
    if (!tk_recorder::ParseExportRequest(body, &request)) return 0;
    if (tk_recorder::BuildExportRequest(request).size() > body.size()) __builtin_trap();
    tk_recorder::TkExport cfg;
    cfg.records = 3;
    cfg.model = "TPS4555";
    int end = 0;
    // A recorder that keeps export passwords, so the request's password words count.
    cfg = tk_recorder::ExportOfRecorder(cfg, tk_recorder::kCapabilityExportPassword);
    for (const auto& chunk : tk_recorder::BuildExportStream(cfg, {}, request, &end))
        if (tk_recorder::ExportChunkBody(chunk).size() != chunk.data.size() + 8) __builtin_trap();
    return 0;
}
