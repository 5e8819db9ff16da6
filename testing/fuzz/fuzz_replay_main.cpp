// Replays saved inputs through a fuzz program's LLVMFuzzerTestOneInput in an
// ordinary (GCC, sanitizer) build, the way libFuzzer replays a corpus. Each
// argument is an input file or a folder of them; a fault in the parser shows
// as a sanitizer report or a trap on the input named just before it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The files named, folders opened one level deep, in name order.
bool CollectInputs(const char* arg, std::vector<fs::path>* inputs) {
    std::error_code ec;
    const fs::path path(arg);
    if (fs::is_regular_file(path, ec)) {
        inputs->push_back(path);
        return true;
    }
    if (!fs::is_directory(path, ec)) {
        std::fprintf(stderr, "replay: %s: no such file or folder\n", arg);
        return false;
    }
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(path, ec))
        if (entry.is_regular_file(ec)) found.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "replay: %s: %s\n", arg, ec.message().c_str());
        return false;
    }
    std::sort(found.begin(), found.end());
    inputs->insert(inputs->end(), found.begin(), found.end());
    return true;
}

bool ReadInput(const fs::path& path, std::vector<char>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <input file or folder>...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (!CollectInputs(argv[i], &inputs)) return 1;
    if (inputs.empty()) {
        // A corpus that went missing would otherwise pass unnoticed.
        std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    std::vector<char> bytes;
    for (const fs::path& path : inputs) {
        if (!ReadInput(path, &bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        // An exact-size copy of its own, so that a read past the input shows.
        auto* data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
        if (!data) return 1;
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        (void)LLVMFuzzerTestOneInput(data, bytes.size());
        std::free(data);
    }
    std::fprintf(stderr, "replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
