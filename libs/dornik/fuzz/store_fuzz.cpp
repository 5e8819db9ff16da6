// Stores copied to backup media: one file of a small well-formed store is
// damaged and the store is opened and walked the way the player does. Input:
// byte order (bit 0), which file, flags (bit 0: the file ends where the
// input does; bits 1 and 2 both: read a month of day flags), a 24-bit offset;
// the rest is XORed over the file from that offset (appended past its end).
// The month's 31 day tables cost more than the rest of the walk together,
// so one input in four reads them.
#include "libs/dornik/dornik.h"
#include "testing/fuzz/fuzz_folder.h"
#include "testing/store/store_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr uint32_t T0 = 1690000000;

struct StoreFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

struct Base {
    std::string root;
    std::vector<StoreFile> files;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Base MakeBase(bool bigEndian) {
    Base b;
    b.root = zr_fuzz::FuzzSubfolder(bigEndian ? "be" : "le");
    store_writer::Scene s;
    s.bigEndian = bigEndian;
    s.hasEvent = true;
    store_writer::Box box;
    box.fileNumber = 1;
    for (uint32_t i = 0; i < 12; ++i) {
        store_writer::Frame f;
        f.sec = T0 + i / 4;
        f.usec = (i % 4) * 250000;
        f.channel = int32_t(i % 2);
        f.frameKind = i % 6 < 2 ? 0 : 1;
        f.payload = 16 + i;
        f.sequence1 = i / 2;
        f.linkedAudio = 0;
        box.frames.push_back(f);
        if (i % 4 == 0) {
            store_writer::Frame a = f;
            a.recordKind = 2;
            a.codec = "PCMU";
            a.payload = 32;
            box.frames.push_back(a);
        }
    }
    s.continuous.ring = {box};
    store_writer::Box event = box;
    event.fileNumber = 2;
    event.frames.resize(3);
    s.event.ring = {event};
    if (!store_writer::WriteStore({b.root}, s)) std::abort();
    for (const auto& e : fs::recursive_directory_iterator(b.root))
        if (e.is_regular_file()) b.files.push_back({e.path().string(), ReadBytes(e.path().string())});
    if (b.files.empty()) std::abort();
    // In name order: a folder lists its files in an order of the file system's own, and an
    // input must pick the same file wherever the store is written.
    std::sort(b.files.begin(), b.files.end(), [](const StoreFile& x, const StoreFile& y) { return x.path < y.path; });
    return b;
}

void Walk(CDornik& d, bool month) {
    char model[CDornik::kModelNameSize];
    (void)d.GetModelName(model, sizeof model);
    (void)d.GetModelType();
    static uint8_t table[CDornik::kTimeTableSize];
    const int32_t day = int32_t(T0 - T0 % 86400);
    (void)d.GetTimeTableInfo(&day, table, sizeof table);
    uint8_t days[CDornik::kDayFlagsSize];
    if (month) (void)d.GetDayInfo(&day, days, sizeof days);
    uint8_t head[24];
    static uint8_t out[1 << 16];
    for (uint32_t direction : {1u, 2u}) {
        int32_t time = int32_t(direction == 1 ? T0 - 10 : T0 + 10);
        int r = d.GetData(0, &time, 0xFFFFFF, 0, 0, 0, head, sizeof head, out, sizeof out);
        for (int guard = 0; r == 0 && guard < 64; ++guard) {
            r = d.GetData(direction, &time, 0xFFFFFF, 0, guard % 3, 0, head, sizeof head, out, sizeof out);
            while (d.GetAudioData(0, head, sizeof head, out, sizeof out) == 1) {
            }
        }
    }
    (void)d.CheckAudioData();
    (void)d.GetAudioQueueSize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > 1 << 18) return 0;
    static Base bases[2] = {MakeBase(false), MakeBase(true)};
    Base& base = bases[data[0] & 1];
    const StoreFile& target = base.files[data[1] % base.files.size()];
    const size_t at = (data[3] | size_t(data[4]) << 8 | size_t(data[5]) << 16) % (target.bytes.size() + 1);
    const uint8_t* rest = data + 6;
    const size_t restSize = size - 6;

    std::vector<uint8_t> bytes = target.bytes;
    if (at + restSize > bytes.size()) bytes.resize(at + restSize, 0);
    for (size_t i = 0; i < restSize; ++i) bytes[at + i] ^= rest[i];
    if (data[2] & 1) bytes.resize(at + restSize);
    WriteBytes(target.path, bytes);

    CDornik d;
    if (d.OpenDB(base.root.c_str()) == 1) {
        Walk(d, (data[2] & 6) == 6);
        d.CloseDB();
    }
    WriteBytes(target.path, target.bytes);
    return 0;
}
