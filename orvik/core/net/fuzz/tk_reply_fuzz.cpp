// Reply bodies from the network through the handlers of their codes (the
// input's layout: tk_reply_rig.h). One rig serves the whole run.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "orvik/core/net/fuzz/tk_reply_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tkfuzz::TkReplyRig* rig = [] {
        // Setup files land in a folder of the fuzz run's own.
        const auto folder = std::filesystem::temp_directory_path() / "zr-tk-reply-fuzz";
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return new tkfuzz::TkReplyRig;
    }();
    rig->Run(data, size);
    return 0;
}
