#pragma once
// A scratch folder for one test, removed afterwards.
#include "testing/store/store_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dornik_test {

class TempStore {
public:
    TempStore() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dornik-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        char* p = ::mkdtemp(buf.data());
        m_Path = p ? p : "";
    }
    ~TempStore() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }
    std::string Sub(const std::string& name) const { return m_Path + "/" + name; }

    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void Truncate(const std::string& path, uint64_t size) { std::filesystem::resize_file(path, size); }

private:
    std::string m_Path;
};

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
