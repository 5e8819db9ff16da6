/*
 * Builds a complete video manager for a test and gives ways to feed it and look at its output.
 * MakeFrame wraps a payload in matching headers, Pipeline::Decode hands the frame to the manager,
 * and the painter counts what comes out. MemoryReader opens a picture memory from the reading
 * side, by the name kept in the Pipeline, so the manager must have created that memory first.
 */
#pragma once
// A video manager over a fresh pool, store and frame flags, with a counting
// painter, and the frames the tests feed it.
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/video_manager.h"
#include "platform/win/shared_memory.h"
#include "testing/media/test_media.h"
#include "testing/pipeline/counting_painter.h"

namespace pipelinetest {

// Names of this process's picture memories, so that tests in parallel
// processes never share one.
inline std::string MemoryName(const char* base) {
    // The process id separates parallel processes and the serial separates calls within one:
    // process 1234 could get "HollinMemMap-test-1234-2".
    static std::atomic<int> serial{0};
    return std::string(base) + "-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}

struct Frame {
    media::tagFrameHeader head{};
    media::tagFrameInfo info{};
    std::vector<uint8_t> payload;
};

inline Frame MakeFrame(uint8_t codec, uint8_t kind, uint32_t time, const std::vector<uint8_t>& payload, int width,
                       int height) {
    Frame f;
    f.head.time = time;
    f.head.codec = codec;
    f.head.kind = kind;
    // The header's length includes the fixed FRAME_MIN_LENGTH, while words[0] below holds the
    // payload size alone.
    f.head.length = uint32_t(payload.size()) + media::FRAME_MIN_LENGTH;
    f.info.words[0] = uint32_t(payload.size());
    f.info.words[1] = uint32_t(width);
    f.info.words[2] = uint32_t(height);
    f.payload = payload;
    return f;
}

// The packed I420 picture.
inline std::vector<uint8_t> Planes(const test_media::Picture& p) {
    // The planes follow each other without padding, Y then U then V: a 4x2 picture gives 8 + 2 + 2
    // = 12 bytes.
    std::vector<uint8_t> out(p.y);
    out.insert(out.end(), p.u.begin(), p.u.end());
    out.insert(out.end(), p.v.begin(), p.v.end());
    return out;
}

struct Pipeline {
    explicit Pipeline(orvik::VideoManagerOptions options = {})
        : setupName(MemoryName("ZRSetupMemMap")), hollinName(MemoryName("HollinMemMap")) {
        storetest::UseTestSettings();
        store = std::make_unique<orvik::CSiteInfo>();
        pool.Allocate();
        // The options carry bare pointers into the name strings, which are members declared before
        // the manager and therefore outlive it.
        options.setupMemoryName = setupName.c_str();
        options.hollinMemoryName = hollinName.c_str();
        manager = std::make_unique<orvik::CVideoManager>(pool, *store, flags, options);
        manager->SetPainter(&painter);
    }
    // The manager goes first, while the pool, store, flags and painter it was given still exist.
    ~Pipeline() { manager.reset(); }

    // The frame is taken by value and the manager gets the address of a local pointer, so the
    // caller's frame can be decoded again unchanged.
    win::BOOL Decode(Frame f, int ch, int work = 1, int flag = 0, uint32_t arrival = 0) {
        uint8_t* p = f.payload.data();
        return manager->DecodeFrame(work, f.head, f.info, &p, ch, flag, arrival);
    }

    std::string setupName, hollinName;
    std::unique_ptr<orvik::CSiteInfo> store;
    media::CFramePool pool;
    orvik::CFrameFlags flags;
    pipeline_doubles::CCountingPainter painter{true};
    std::unique_ptr<orvik::CVideoManager> manager;
};

// A picture memory opened read-only by name, as the setup pages and the
// e-map open it.
struct MemoryReader {
    explicit MemoryReader(const std::string& name) {
        mapping = win::OpenFileMapping(win::FILE_MAP_READ, FALSE, name.c_str());
        // A length of 0 maps the whole memory. If the name does not exist, view stays null and the
        // readers below return empty results.
        if (mapping) view = static_cast<const uint8_t*>(win::MapViewOfFile(mapping, win::FILE_MAP_READ, 0, 0, 0));
    }
    ~MemoryReader() {
        if (view) win::UnmapViewOfFile(view);
        if (mapping) win::CloseHandle(mapping);
    }
    tagSharedFrameHeader Head() const {
        tagSharedFrameHeader h{};
        if (view) std::memcpy(&h, view, sizeof h);
        return h;
    }
    std::vector<uint8_t> Pixels() const {
        // The header gives the pixel size and the pixels start at byte 16, so a dwPixelBytes of 12
        // copies bytes 16 to 27.
        const tagSharedFrameHeader h = Head();
        return view ? std::vector<uint8_t>(view + 16, view + 16 + h.dwPixelBytes) : std::vector<uint8_t>{};
    }
    win::HANDLE mapping = nullptr;
    const uint8_t* view = nullptr;
};

}  // namespace pipelinetest
