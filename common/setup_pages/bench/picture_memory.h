#pragma once
// The benchmarks' preview memory: a mapping of the host's full size under a
// name of this process, holding a top-down picture of a fixed pattern.
#include "common/setup_entry/setup_messages.h"
#include "platform/win/shared_memory.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

namespace setup_pages_bench {

struct PictureMemory {
    PictureMemory(const char* what, int width, int height) {
        name = std::string(what) + " " + std::to_string(getpid());
        mapping = win::CreateFileMapping(win::INVALID_HANDLE_VALUE, nullptr, win::PAGE_READWRITE, 0,
                                         static_cast<win::DWORD>(kSharedFrameMemorySize), name.c_str());
        view = static_cast<uint8_t*>(win::MapViewOfFile(mapping, win::FILE_MAP_ALL_ACCESS, 0, 0, 0));
        const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3;
        for (uint32_t i = 0; view && i < bytes; ++i) view[16 + i] = static_cast<uint8_t>(i * 31);
        const tagSharedFrameHeader head{bytes, width, -height, 0};
        if (view) std::memcpy(view, &head, sizeof head);
    }
    ~PictureMemory() {
        if (view) win::UnmapViewOfFile(view);
        if (mapping) win::CloseHandle(mapping);
    }
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    std::string name;
    win::HANDLE mapping = nullptr;
    uint8_t* view = nullptr;
};

}  // namespace setup_pages_bench
