#pragma once
// Scratch stores for the store tests: folders, boxes and known frames.
#include "testing/store/store_writer.h"
#include "testing/support/temp_folder.h"

#include <string>
#include <vector>

namespace dornik_test {

// A box of one second of frames at sec on the given channels.
inline store_writer::Box BoxAt(uint32_t file, uint32_t sec, uint32_t count, std::vector<int32_t> channels = {0},
                               uint32_t stepUsec = 100000) {
    store_writer::Box b;
    b.fileNumber = file;
    b.frames = store_writer::Run(sec, count, stepUsec, channels);
    return b;
}

// A frame whose every delivered word is known: 250 ms past sec, media byte 9,
// sequence words 77 and 88, 352 x 288, word 44 0x1234.
inline store_writer::Frame KnownFrame(uint32_t sec, int32_t channel, const std::string& codec, uint16_t frameType,
                                      uint32_t payload, int64_t storedSize) {
    store_writer::Frame f;
    f.sec = sec;
    f.usec = 250000;
    f.channel = channel;
    f.codec = codec;
    f.frameType = frameType;
    f.payload = payload;
    f.storedSize = storedSize;
    f.media = 9;
    f.sequence1 = 77;
    f.sequence2 = 88;
    f.width = 352;
    f.height = 288;
    f.word44 = 0x1234;
    return f;
}

}  // namespace dornik_test
