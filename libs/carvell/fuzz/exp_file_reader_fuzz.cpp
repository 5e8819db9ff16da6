// Export files as the AVI conversion reads them: head, blocks, pre-scan of
// every record, then each record read, checked and made into a source frame.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "libs/carvell/exp_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/carvell_exp_fuzz_" + std::to_string(::getpid()) + ".exp";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static std::unique_ptr<uint8_t[]> buffer(new uint8_t[carvell::kExpReadBufferSize]);
    carvell::CExpFileReader reader;
    if (reader.Open(path)) {
        carvell::tagAviCameraInfo camera{};
        reader.GetCameraInfo(&camera);
        uint8_t zone[28];
        reader.GetTimeZoneRecord(zone);
        while (reader.PreScan()) {
        }
        carvell::tagAviSourceFrame frame;
        while (reader.ReadNext(buffer.get())) {
            reader.MakeSourceFrame(&frame, buffer.get());
            if (frame.length < 0 || frame.data < buffer.get() + carvell::kExpReadOffset ||
                frame.data + frame.length > buffer.get() + carvell::kExpReadBufferSize)
                __builtin_trap();
        }
    }
    reader.Close();
    std::remove(path.c_str());
    return 0;
}
