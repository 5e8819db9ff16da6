#include "tools/tk-recorder/tk_export.h"

#include <ctime>

#include "platform/win/byte_order.h"
#include "testing/exp_writer/exp_test_writer.h"

namespace tk_recorder {

namespace {

constexpr size_t kTimeSize = 16;
constexpr size_t kRequestSize = 4 + 2 * kTimeSize + 4;
constexpr size_t kExtraWords = 5;

bool ReadTime(const uint8_t* p, int64_t* out) {
    std::tm t{};
    t.tm_year = int(win::LoadLE16(p)) - 1900;
    t.tm_mon = int(win::LoadLE16(p + 2)) - 1;
    t.tm_mday = win::LoadLE16(p + 4);
    t.tm_hour = win::LoadLE16(p + 6);
    t.tm_min = win::LoadLE16(p + 8);
    t.tm_sec = win::LoadLE16(p + 10);
    if (t.tm_year < 70 || t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 ||
        t.tm_min > 59 || t.tm_sec > 60)
        return false;
    *out = int64_t(timegm(&t));
    return true;
}

void WriteTime(uint8_t* p, int64_t seconds) {
    const std::time_t s = std::time_t(seconds);
    std::tm t{};
    gmtime_r(&s, &t);
    const int fields[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    for (int i = 0; i < 6; ++i) win::StoreLE16(p + 2 * i, uint16_t(fields[i]));
}

int LowestCamera(uint32_t mask) {
    for (int i = 0; i < 24; ++i)
        if (mask >> i & 1) return i;
    return -1;
}

}  // namespace

bool ParseExportRequest(const std::vector<uint8_t>& body, TkExportRequest* out) {
    if (body.size() < kRequestSize) return false;
    TkExportRequest r;
    r.cameraMask = win::LoadLE32(body.data());
    if (!ReadTime(body.data() + 4, &r.start) || !ReadTime(body.data() + 20, &r.end)) return false;
    r.flag = body[36];
    r.layout = body[37] == 5 ? 2 : 1;
    r.recorderTime = body[38];
    if (r.layout == 2 && body.size() < kRequestSize + 4 * kExtraWords) return false;
    *out = r;
    return true;
}

std::vector<uint8_t> BuildExportRequest(const TkExportRequest& request) {
    std::vector<uint8_t> body(kRequestSize + (request.layout == 2 ? 4 * kExtraWords : 0), 0);
    win::StoreLE32(body.data(), request.cameraMask);
    WriteTime(body.data() + 4, request.start);
    WriteTime(body.data() + 20, request.end);
    body[36] = request.flag;
    body[37] = request.layout == 2 ? 5 : 4;
    body[38] = request.recorderTime;
    return body;
}

namespace {

exp_writer::CExpTestWriter ExportWriter(const TkExport& cfg, int camera, int64_t start, int64_t end) {
    exp_writer::CExpTestWriter w(cfg.model, cfg.version);
    w.SetKeyFrameExtra(16);
    if (cfg.version >= 3) w.SetTimeZone(1, {});
    const int n = cfg.records > 0 ? cfg.records : 1;
    const int64_t span = end > start ? end - start : 0;
    for (int i = 0; i < n; ++i) {
        exp_writer::ExpWriterRecord r;
        r.type = i % 6 == 5 ? 2 : 1;
        r.frameKind = i % 6 == 0 ? 0 : 1;
        r.time = uint32_t(start + span * i / n);
        r.micros = uint32_t(i % 30) * 33333;
        r.counter = uint32_t(100 + i);
        r.channel = uint32_t(camera);
        r.payload.assign(size_t(120 + 7 * i), uint8_t(camera * 16 + i));
        w.Add(r);
    }
    return w;
}

}  // namespace

std::vector<uint8_t> BuildExportFile(const TkExport& cfg, int camera, int64_t start, int64_t end) {
    return ExportWriter(cfg, camera, start, end).Bytes();
}

std::vector<TkExportChunk> BuildExportStream(const TkExport& cfg, const TkExportRequest& request, int* endCode) {
    *endCode = 0;
    const int camera = LowestCamera(request.cameraMask);
    if (camera < 0 || cfg.fault == TkExport::Fault::NoData) return {{1, 0xFFFFFFFFu, {}}};
    std::vector<exp_writer::ExpWriterPlacement> at;
    const exp_writer::CExpTestWriter w = ExportWriter(cfg, camera, request.start, request.end);
    const auto file = w.Bytes(&at);
    const uint32_t value = uint32_t(camera);
    std::vector<TkExportChunk> out;
    out.push_back({1, value, {file.begin(), file.begin() + long(w.RecordsOffset())}});
    for (size_t i = 0; i < at.size(); ++i) {
        const size_t to = i + 1 < at.size() ? at[i + 1].header : file.size();
        out.push_back({0, value, {file.begin() + long(at[i].header), file.begin() + long(to)}});
    }
    if (cfg.fault == TkExport::Fault::Fail || cfg.fault == TkExport::Fault::Stall) {
        out.resize(std::min<size_t>(out.size(), 3));
        *endCode = cfg.fault == TkExport::Fault::Fail ? 2 : -1;
        return out;
    }
    out.push_back({16, value, {}});
    if (cfg.headRewrite) out.push_back({18, value, {file.begin(), file.begin() + long(w.RecordsOffset())}});
    out.push_back({17, value, {}});
    return out;
}

std::vector<uint8_t> ExportChunkBody(const TkExportChunk& chunk) {
    std::vector<uint8_t> body(8 + chunk.data.size());
    win::StoreLE32(body.data(), chunk.type);
    win::StoreLE32(body.data() + 4, chunk.value);
    std::copy(chunk.data.begin(), chunk.data.end(), body.begin() + 8);
    return body;
}

}  // namespace tk_recorder
