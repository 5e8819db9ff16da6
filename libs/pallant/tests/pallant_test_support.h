#pragma once
// Shared helpers of the parser tests: fixture files copied into a scratch
// folder, the lines and keys of a file, and an encoder of profile
// structures written here independently of the platform's.
#include "libs/pallant/profile_file.h"
#include "libs/pallant/qd_setup_data.h"
#include "libs/pallant/setup_document.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pallant_test {

inline std::string FixturePath(const std::string& name) {
    return std::string(ZR_SOURCE_DIR) + "/testing/data/pallant/" + name;
}

inline std::string Fixture(const std::string& name) { return testutil::ReadBytes(FixturePath(name)); }

// A scratch folder holding one setup file.
class SetupFile {
public:
    explicit SetupFile(const std::string& text, const std::string& name = "remotesetup.ini_0")
        : m_path(m_folder / name) {
        testutil::WriteBytes(m_path, text);
    }
    const std::string& path() const { return m_path; }
    std::u16string wide() const { return win::Utf8ToUtf16(m_path); }
    std::string Text() const { return testutil::ReadBytes(m_path); }
    void Replace(const std::string& text) const { testutil::WriteBytes(m_path, text); }
    const testutil::TempFolder& folder() const { return m_folder; }

private:
    testutil::TempFolder m_folder{"pallant-test"};
    std::string m_path;
};

// The text with one key's value replaced (the first line "key=" after
// "[section]"); the text unchanged when there is none.
inline std::string WithValue(std::string text, const std::string& section, const std::string& key,
                             const std::string& value) {
    const size_t s = text.find("[" + section + "]");
    if (s == std::string::npos) return text;
    const size_t k = text.find("\n" + key + "=", s);
    if (k == std::string::npos) return text;
    const size_t start = k + 1 + key.size() + 1;
    const size_t end = text.find_first_of("\r\n", start);
    return text.replace(start, end - start, value);
}

// Every "[section] key" of a file, in file order, with its value.
struct KeyLine {
    std::string section;
    std::string key;
    std::string value;
};

inline std::vector<KeyLine> Keys(const std::string& text) {
    std::vector<KeyLine> keys;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) keys.push_back({section, line.substr(0, eq), line.substr(eq + 1)});
    }
    return keys;
}

inline std::string ValueOf(const std::string& text, const std::string& section, const std::string& key) {
    for (const KeyLine& k : Keys(text))
        if (k.section == section && k.key == key) return k.value;
    return "<missing>";
}

// A profile structure: its bytes in hex and a sum-of-bytes checksum byte.
inline std::string EncodeStruct(const std::vector<uint8_t>& bytes) {
    std::string out;
    char hex[3];
    unsigned sum = 0;
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        out += hex;
        sum += b;
    }
    std::snprintf(hex, sizeof hex, "%02X", sum & 0xFF);
    return out + hex;
}

inline std::vector<uint8_t> DecodeStruct(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    if (!bytes.empty()) bytes.pop_back();  // the checksum
    return bytes;
}

// A document after reading `text` (over `doc` when given).
inline std::unique_ptr<pallant::CSetupDocument> ReadDocument(const std::string& text,
                                                             std::unique_ptr<pallant::CSetupDocument> doc = nullptr) {
    if (!doc) doc = std::make_unique<pallant::CSetupDocument>();
    SetupFile file(text);
    doc->Read(pallant::ProfileFile(file.wide()));
    return doc;
}

// A recorder's 92-byte user record.
inline std::vector<uint8_t> UserRecord(const std::string& id, const std::string& password, uint32_t flags = 0,
                                       uint32_t rights = 0, bool bigEndian = true) {
    std::vector<uint8_t> r(92, 0);
    std::copy(id.begin(), id.end(), r.begin());
    std::copy(password.begin(), password.end(), r.begin() + 33);
    for (int b = 0; b < 4; ++b) {
        const int shift = bigEndian ? 24 - 8 * b : 8 * b;
        r[68 + b] = static_cast<uint8_t>(flags >> shift);
        r[72 + b] = static_cast<uint8_t>(rights >> shift);
    }
    return r;
}

inline std::unique_ptr<QD_SETUP_DATA> NewBlock() {
    auto block = std::make_unique<QD_SETUP_DATA>();
    std::memset(block.get(), 0, sizeof(QD_SETUP_DATA));
    return block;
}

}  // namespace pallant_test
