#pragma once
// Builds small ZRXDB stores for tests and tools, the way a recorder lays them
// out: header files with their box ring, data boxes with framed payloads and
// the boxes' index files, and the multi-part marker file.
#include <cstdint>
#include <string>
#include <vector>

namespace store_writer {

struct Frame {
    uint32_t sec = 0;
    uint32_t usec = 0;
    int32_t channel = 0;
    uint16_t recordKind = 1;  // 1 video, 2 audio
    uint8_t frameKind = 0;    // 0 key frame, 1 other, 2 not delivered
    uint16_t frameType = 1;
    uint32_t payload = 64;    // payload bytes written
    std::string codec = "H264";
    uint8_t media = 1;
    // Damage for fault fixtures.
    bool badMarker = false;
    int64_t lengthField = -1;   // length written in the header, when not the payload's
    int64_t indexChannel = -1;  // channel written in the index, when not the frame's
    int64_t indexSec = -1;      // time written in the index, when not the frame's
};

struct Box {
    uint32_t fileNumber = 0;
    std::vector<Frame> frames;
    uint16_t disk = 1;
    size_t part = 0;          // which root holds the box's files
    bool writeFiles = true;
    int64_t channelMask = -1; // written mask, when not the frames' channels
};

struct Partition {
    std::vector<Box> ring;    // ring slots 0..N-1
    uint32_t newest = 0;
    uint32_t oldest = 0;
    uint8_t dataFlag = 1;
    int64_t boxCount = -1;    // written box count, when not the ring's size
};

struct Scene {
    std::string model = "TK4016";
    bool bigEndian = false;   // little-endian stores carry the "LIT" tag
    uint16_t version = 2;
    uint16_t indexVersion = 3;
    bool hasContinuous = true;
    bool hasEvent = false;
    Partition continuous;
    Partition event;
};

// Writes the scene: header files under roots[0], each box's files under roots[box.part].
bool WriteStore(const std::vector<std::string>& roots, const Scene& scene, std::string* error = nullptr);

struct MultiPart {
    bool bigTag = false;
    uint32_t partCount = 1;
    char code[4] = {'0', '0', '1', '6'};
    std::string setName = "BACKUP";
    uint32_t setNumber = 1;
    uint32_t channels = 16;
};
bool WriteMultiPartInfo(const std::string& folder, const MultiPart& info);

// The payload bytes written for a frame.
std::vector<uint8_t> PayloadOf(const Frame& f);

// count frames from (sec, 0), stepUsec apart, cycling through the channels.
std::vector<Frame> Run(uint32_t sec, uint32_t count, uint32_t stepUsec, const std::vector<int32_t>& channels,
                       uint32_t payload = 64);

}  // namespace store_writer
