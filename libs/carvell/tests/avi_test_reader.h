#pragma once
// Reads back what the AVI writer produced: header fields by offset, the
// movi chunks through the idx1 index, and ffprobe's view of the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/byte_order.h"
#include "testing/support/file_bytes.h"

namespace carvell_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::filesystem::path& path) { return testutil::ReadBytes<Bytes>(path); }

// Where a test writes its file `name`; the test removes it.
inline std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("carvell_" + std::to_string(::getpid()) + "_" + name);
}

inline uint32_t U32(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? win::LoadLE32(b.data() + at) : 0xDEADBEEF;
}
inline std::string Tag(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? std::string(b.begin() + long(at), b.begin() + long(at) + 4) : "";
}

struct Chunk {
    std::string id;
    uint32_t flags;
    uint32_t offset;
    Bytes payload;
};

// The chunks listed in idx1, checked against the chunk heads they point to.
inline bool ReadChunks(const Bytes& file, uint32_t moviPos, std::vector<Chunk>* out) {
    size_t at = moviPos + 4 + (U32(file, moviPos - 4) - 4);  // end of the movi list
    if (at & 1) ++at;
    if (Tag(file, at) != "idx1") return false;
    const uint32_t size = U32(file, at + 4);
    if (at + 8 + size != file.size()) return false;
    for (size_t e = at + 8; e + 16 <= at + 8 + size; e += 16) {
        Chunk c{Tag(file, e), U32(file, e + 4), U32(file, e + 8), {}};
        const size_t pos = moviPos + c.offset;
        const uint32_t length = U32(file, e + 12);
        if (Tag(file, pos) != c.id || U32(file, pos + 4) != length || pos + 8 + length > file.size()) return false;
        c.payload.assign(file.begin() + long(pos) + 8, file.begin() + long(pos) + 8 + length);
        out->push_back(std::move(c));
    }
    return true;
}

// Runs ffprobe with fixed arguments; empty when it is not installed.
inline std::string RunFfprobe(const std::string& args, const std::filesystem::path& file, int* status) {
    const std::string command = "ffprobe -v error " + args + " '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    if (!pipe) {
        *status = -1;
        return text;
    }
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    *status = pclose(pipe);
    return text;
}

// ffprobe's stream entries (streams.stream.N.key), counting every frame.
inline std::map<std::string, std::string> Probe(const std::filesystem::path& file, int* status) {
    const std::string text = RunFfprobe(
        "-count_frames -show_entries "
        "stream=codec_type,codec_name,nb_frames,nb_read_frames,duration,sample_rate,channels -of flat",
        file, status);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            values["error"] += line;
            continue;
        }
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        values[line.substr(0, eq)] = value;
    }
    return values;
}

inline bool HaveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

}  // namespace carvell_test
