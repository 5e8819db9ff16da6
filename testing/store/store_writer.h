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
    uint32_t payload = 64;      // payload bytes written
    std::vector<uint8_t> lead;  // the payload's first bytes, when given (the rest as generated)
    std::string codec = "H264";
    uint8_t media = 1;
    uint8_t groupFlag = 0;
    uint8_t linkedAudio = 0;  // channel of the audio recorded with this camera
    uint32_t sequence1 = 0;
    uint32_t sequence2 = 0;
    int64_t storedSize = -1;  // stored size field, when not the payload's
    uint32_t width = 704;
    uint32_t height = 480;
    uint32_t word44 = 0;
    uint16_t audioWord1 = 0;
    uint16_t audioWord2 = 0;
    // Damage for fault fixtures.
    bool badMarker = false;
    int64_t lengthField = -1;   // length written in the header, when not the payload's
    int64_t indexChannel = -1;  // channel written in the index, when not the frame's
    int64_t indexSec = -1;      // time written in the index, when not the frame's
};

// A 40-byte G.726 piece (8 kHz, 16-bit) on audio channel 5, `usecAfter`
// after the picture `video`, as a camera's linked audio is recorded.
Frame LinkedAudioAfter(const Frame& video, uint32_t usecAfter);

// An event the recorder logged while filling a box: kind bits 1 alarm
// input, 2 motion, 4 ATM/POS text.
struct Event {
    uint32_t sec = 0;
    uint32_t usec = 0;
    uint32_t channel = 0;
    uint32_t kinds = 2;
};

// A transaction line of a cash machine or point-of-sale terminal.
struct Text {
    uint32_t sec = 0;
    uint32_t usec = 0;
    uint32_t channel = 0;
    uint32_t word12 = 0;
    std::string text;        // at most 128 bytes are written, NUL-padded
    bool fillField = false;  // fill all 128 bytes with the text repeated (no NUL)
};

// The motion analysis of one picture: a level and flags per grid cell.
struct Motion {
    uint32_t sec = 0;
    uint32_t usec = 0;
    int32_t channel = 0;
    uint16_t recordKind = 1;
    int8_t present = 1;
    uint8_t levels[99] = {};
    uint8_t flags[99] = {};
};

struct Box {
    uint32_t fileNumber = 0;
    std::vector<Frame> frames;
    std::vector<Event> events;
    std::vector<Text> texts;
    std::vector<Motion> motions;
    bool writeEvents = true;  // the .evt file (empty when there are no events)
    bool writeMotion = true;  // the .smt file
    bool writeTexts = false;  // a .pos file even without text records
    uint16_t textVersion = 3;
    int64_t eventCount = -1;  // counts written in the headers, when not the records'
    int64_t textCount = -1;
    int64_t motionCount = -1;
    uint16_t disk = 1;
    size_t part = 0;  // which root holds the box's files
    bool writeFiles = true;
    int64_t channelMask = -1;  // written mask, when not the frames' channels
};

struct Partition {
    std::vector<Box> ring;  // ring slots 0..N-1
    uint32_t newest = 0;
    uint32_t oldest = 0;
    uint8_t dataFlag = 1;
    int64_t boxCount = -1;  // written box count, when not the ring's size
};

struct Scene {
    std::string model = "TK4016";
    bool bigEndian = false;  // little-endian stores carry the "LIT" tag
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

// Time-table files: per store kind and UTC date, 1,440 minutes of a channel
// mask and one recording byte per channel.
class TimeTables {
public:
    // Marks the minutes of [fromUtc, toUtc) as recorded by channel with value;
    // without setMask only the recording byte is set.
    void Mark(uint32_t kind, uint32_t fromUtc, uint32_t toUtc, int channel, uint8_t value = 1, bool setMask = true);
    // Writes root/timetable/<folder>/YYYYMMDD.tlm; shortBy bytes are cut off every file.
    bool Write(const std::string& root, bool bigEndian, uint32_t shortBy = 0) const;

private:
    struct Minute {
        uint32_t mask = 0;
        uint8_t bytes[24] = {};
    };
    // (kind, yyyymmdd) -> 1,440 minutes
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::vector<Minute>>> m_Files;
    std::vector<Minute>& Day(uint32_t kind, uint32_t date);
};

// The payload bytes written for a frame.
std::vector<uint8_t> PayloadOf(const Frame& f);

// count frames from (sec, 0), stepUsec apart, cycling through the channels.
std::vector<Frame> Run(uint32_t sec, uint32_t count, uint32_t stepUsec, const std::vector<int32_t>& channels,
                       uint32_t payload = 64);

}  // namespace store_writer
