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

}  // namespace dornik_test
