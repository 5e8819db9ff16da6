/*
 * Keeps the setup files a recorder hands out and takes back, and builds the reply bodies around
 * them. LoadSetupDesign turns the design named in the scenario into files, or falls back to the
 * scenario's own list, and adjusts the scenario to match a named design. CTkSetupStore holds such
 * a list under its lock: BuildReply serialises it, and TakeUpload merges in what ParseSetupUpload
 * read from the client and reports the differences through Compare. Reading and writing camera
 * names share one search for the name fields, so both see the same offsets. The IP-camera check at
 * the end needs none of this state.
 */
#include "tools/tk-recorder/tk_setup_exchange.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/recorder_model/recorder_model.h"
#include "platform/win/byte_order.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/first_design_fixture.h"
#include "libs/quorra/setup_cfg_image.h"
#include "libs/ulmen/setup_block_table.h"

namespace tk_recorder {

namespace {

namespace fs = std::filesystem;

constexpr size_t kSetupCfgSize = 64;
constexpr uint32_t kReplyRowSize = 32;
constexpr size_t kMaxUploadFiles = 8;
// The setup model word that makes a first-design recorder a Tindra one.
constexpr uint32_t kTindraSetupWord = 3595;
constexpr char kTindraDesign[] = "tindra";

struct Design {
    const char* name;
    const char* fixture;  // the setup-page fixture that writes its files
    bool ex2555;
    ByteOrder order;
};
// A Tindra recorder has no fixture of its own: it borrows the files of first-design-8 and differs
// by the word LoadSetupDesign writes at byte 4.
constexpr Design kDesigns[] = {
    {"ex2555-m5", "ex2555-m5", true, ByteOrder::Big},
    {"ex2555-m5-pc", "ex2555-m5-pc", true, ByteOrder::Little},
    {"ex2555-m9-onvif", "ex2555-m9-onvif", true, ByteOrder::Big},
    {"first-design-8", "first-design-8", false, ByteOrder::Big},
    {"first-design-16", "first-design-16", false, ByteOrder::Big},
    {"first-design-compact", "first-design-compact", false, ByteOrder::Little},
    {kTindraDesign, "first-design-8", false, ByteOrder::Big},
};

const Design* FindDesign(const std::string& name) {
    for (const Design& d : kDesigns)
        if (name == d.name) return &d;
    return nullptr;
}

void Append(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t b[4];
    win::StoreLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

std::vector<uint8_t> ScenarioContent(const TkScenario& s, const std::string& name) {
    if (name == "setup.cfg") {
        std::vector<uint8_t> cfg(kSetupCfgSize, 0);
        // The version stands in the file twice: at byte 4 always little-endian, at byte 12 in the
        // order of the model. Version 3595 (0x0E0B) gives 0B 0E 00 00 at byte 4 and, for a
        // big-endian model, 00 00 0E 0B at byte 12.
        win::StoreLE32(cfg.data() + 4, s.setupVersion);
        if (zr_model::Traits(s.model).bigEndianSetupVersion) win::StoreBE32(cfg.data() + 12, s.setupVersion);
        else win::StoreLE32(cfg.data() + 12, s.setupVersion);
        return cfg;
    }
    const std::string text = "content of " + name + "\n";
    return {text.begin(), text.end()};
}

std::vector<uint8_t> ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name field of the upload: ANSI, or UTF-16 when its second byte is 0.
bool ReadName(const uint8_t* field, std::string* out) {
    out->clear();
    // A one-letter ANSI name also looks wide here, but with zero padding behind it the result is
    // the same either way.
    const bool wide = field[0] != 0 && field[1] == 0;
    const size_t step = wide ? 2 : 1;
    // The field needs no terminator: a name may fill all 32 bytes, which is 32 ANSI or 16 UTF-16
    // characters.
    for (size_t i = 0; i + step <= kSetupFileNameSize; i += step) {
        const uint8_t ch = field[i];
        if (ch == 0) break;
        if (wide && field[i + 1] != 0) return false;
        if (ch < 0x20 || ch == '/' || ch == '\\') return false;
        out->push_back(static_cast<char>(ch));
    }
    return !out->empty() && *out != "." && *out != "..";
}

// Compares offset by offset, so an inserted byte makes what follows differ too. Bytes past the
// shorter end count as changed: {1,2,3} against {1,9,3,4} gives two changed bytes, first at 1 and
// last at 3.
TkSetupChange Compare(const std::string& name, const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
    TkSetupChange c;
    c.file = name;
    c.oldSize = before.size();
    c.newSize = after.size();
    const size_t longest = std::max(before.size(), after.size());
    for (size_t i = 0; i < longest; ++i) {
        const bool same = i < before.size() && i < after.size() && before[i] == after[i];
        if (same) continue;
        if (c.changedBytes == 0) c.firstAt = i;
        c.lastAt = i;
        ++c.changedBytes;
    }
    return c;
}

std::string NameField(const uint8_t* at, size_t size) {
    const auto* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, size));
}

}  // namespace

namespace {

struct NameFields {
    std::vector<size_t> at;  // offset of each camera's name in setup.cfg
    size_t size = 0;
};

// Where setup.cfg of the design keeps the names of the first `cameras`.
NameFields CameraNameFields(const Design& design, const std::vector<uint8_t>& b, size_t cameras) {
    NameFields f;
    if (!design.ex2555) {
        f.size = quorra::kNameFieldSize;
        const size_t at = quorra::kSetupSections[quorra::SECTION_CAMERA].offset + quorra::kNameRecordsAt;
        for (size_t c = 0; c < cameras && c < static_cast<size_t>(quorra::kSectionCameras); ++c) {
            const size_t field = at + c * quorra::kNameRecordSize;
            if (field + f.size > b.size()) return {};
            f.at.push_back(field);
        }
        return f;
    }
    f.size = ulmen::kChannelNameSize;
    const bool bigEndian = design.order == ByteOrder::Big;
    // Ex2555 files are a chain of blocks, each starting with a head that carries its size and id;
    // the walk hops from head to head until it meets the channel block. The numbers are in the
    // byte order of the design.
    for (size_t at = 0; at + ulmen::kSetupBlockHeadSize <= b.size();) {
        const uint32_t size = win::Load32(b.data() + at + ulmen::kBlockSizeAt, bigEndian);
        const uint32_t id = win::Load32(b.data() + at + ulmen::kBlockIdAt, bigEndian);
        // The size counts the head, so a smaller one is broken, and zero would keep the loop on
        // the same block for ever. The second test keeps the whole block inside the file, which
        // the field offsets below rely on.
        if (size < ulmen::kSetupBlockHeadSize || size > b.size() - at) return {};
        if (id == ulmen::SETUP_BLOCK_CHANNELS) {
            for (size_t c = 0; c < cameras && c < ulmen::kChannelCountMax; ++c) {
                const size_t field = ulmen::kBlock1ChannelNameAt + c * f.size;
                // Here a block that is too short ends the list and keeps the names found so far,
                // while the first design above gives up all of them.
                if (field + f.size > size) break;
                f.at.push_back(at + field);
            }
            return f;
        }
        at += size;
    }
    return {};
}

std::vector<uint8_t>* FindSetupCfg(std::vector<TkSetupFile>& files) {
    for (TkSetupFile& f : files)
        if (f.name == "setup.cfg") return &f.bytes;
    return nullptr;
}

// The scenario's camera names written into the design's setup.cfg, so that
// the setup pages and the camera table say the same.
void PutCameraNames(const Design& design, const TkScenario& s, std::vector<TkSetupFile>& files) {
    std::vector<uint8_t>* cfg = FindSetupCfg(files);
    if (!cfg) return;
    const NameFields fields = CameraNameFields(design, *cfg, static_cast<size_t>(std::max(s.cameras, 0)));
    for (size_t c = 0; c < fields.at.size() && c < s.camera.size(); ++c) {
        const std::string& name = s.camera[c].name;
        if (name.empty()) continue;
        // The field is cleared first so that no tail of a longer old name remains, and the copy
        // stops one byte short so that a NUL always closes it.
        std::memset(cfg->data() + fields.at[c], 0, fields.size);
        std::memcpy(cfg->data() + fields.at[c], name.data(), std::min(name.size(), fields.size - 1));
    }
}

}  // namespace

std::vector<std::string> SetupCameraNames(const TkScenario& s, const std::vector<TkSetupFile>& files) {
    const Design* design = FindDesign(s.setupDesign);
    const auto cfg =
        std::find_if(files.begin(), files.end(), [](const TkSetupFile& f) { return f.name == "setup.cfg"; });
    if (!design || cfg == files.end()) return {};
    const NameFields fields = CameraNameFields(*design, cfg->bytes, static_cast<size_t>(std::max(s.cameras, 0)));
    std::vector<std::string> names;
    // Unnamed cameras give empty strings, so the position in the list remains the camera number,
    // from 0.
    for (size_t at : fields.at) names.push_back(NameField(cfg->bytes.data() + at, fields.size));
    return names;
}

std::string DescribeSetupChange(const TkSetupChange& c) {
    std::string line = c.file + ": ";
    // A pure change of length never lands here, since Compare counts the missing bytes: 10 bytes
    // cut to 8 reads "2 of 8 bytes changed at 8..9 (was 10 bytes)".
    if (c.changedBytes == 0) return line + "unchanged (" + std::to_string(c.newSize) + " bytes)";
    line += std::to_string(c.changedBytes) + " of " + std::to_string(c.newSize) + " bytes changed at " +
            std::to_string(c.firstAt) + ".." + std::to_string(c.lastAt);
    if (c.oldSize != c.newSize) line += " (was " + std::to_string(c.oldSize) + " bytes)";
    return line;
}

bool IsSetupDesign(const std::string& name) { return FindDesign(name) != nullptr; }

// For a named design this also overwrites the recorder facts in the scenario; those change only
// after the files have been made, so a failure leaves the scenario as it was.
bool LoadSetupDesign(TkScenario& s, std::vector<TkSetupFile>* files, std::string* error) {
    files->clear();
    if (s.setupDesign.empty()) {
        *files = ScenarioSetupFiles(s);
        return true;
    }
    const Design* design = FindDesign(s.setupDesign);
    if (!design) {
        *error = "unknown setup design " + s.setupDesign;
        return false;
    }
    // The fixtures write into a folder: a private one, removed again.
    std::string pattern = (fs::temp_directory_path() / "tk-recorder-setup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        *error = "no folder for the setup files";
        return false;
    }
    const fs::path folder(pattern);
    setup_host::DeviceRecord device;
    const bool written = design->ex2555
                             ? setup_host::WriteEx2555Fixture(design->fixture, folder.string(), &device)
                             : setup_host::WriteFirstDesignFixture(design->fixture, folder.string(), &device);
    if (written) {
        // setup.cfg leads the list because files->front() is patched as setup.cfg further down.
        // Files the fixture did not write are left out.
        for (const char* name : {"setup.cfg", "ptz.protocol", "extsetupinfo.dat", "ipcamexsetup.dat"})
            if (fs::exists(folder / name)) files->push_back({name, ReadWhole(folder / name)});
    }
    std::error_code ignored;
    // Runs before the result is checked, so the folder goes on failure as well; the error_code
    // overload reports a failed removal without throwing.
    fs::remove_all(folder, ignored);
    if (!written || files->empty()) {
        *error = "the files of setup design " + s.setupDesign + " cannot be written";
        return false;
    }
    // The setup version word where the client reads it: a Tindra recorder's
    // word, an Ex2555 recorder's firmware.
    std::vector<uint8_t>& cfg = files->front().bytes;
    if (s.setupDesign == kTindraDesign && cfg.size() >= 8) win::StoreLE32(cfg.data() + 4, kTindraSetupWord);
    if (design->ex2555 && cfg.size() >= 16)
        win::Store32(cfg.data() + 12, static_cast<uint32_t>(device.firmware),
                     zr_model::Traits(device.info.dwModelIndex).bigEndianSetupVersion);
    s.model = static_cast<int>(device.info.dwModelIndex);
    s.cameras = device.info.wChannelCount;
    s.inputs = device.info.byInputCount;
    s.outputs = device.info.byOutputCount;
    s.byteOrder = design->order;
    // Has to follow the assignment of s.cameras, which limits how many names are written.
    PutCameraNames(*design, s, *files);
    return true;
}

// Collects into a local list and hands it over only when all files were read, so a refused body
// leaves the caller's list empty. Bytes after the last file are not looked at.
bool ParseSetupUpload(const std::vector<uint8_t>& body, std::vector<TkSetupFile>* files, std::string* error) {
    files->clear();
    if (body.size() < 4) {
        *error = "413 without a file count";
        return false;
    }
    const uint32_t count = win::LoadLE32(body.data());
    if (count == 0 || count > kMaxUploadFiles) {
        *error = "413 with " + std::to_string(count) + " files";
        return false;
    }
    size_t at = 4;
    std::vector<TkSetupFile> out;
    for (uint32_t i = 0; i < count; ++i) {
        // The offset never passes the end of the body, so the subtraction cannot wrap; testing the
        // remaining length also avoids a sum that a huge size could overflow.
        if (body.size() - at < kSetupFileNameSize + 4) {
            *error = "413 ends inside the head of file " + std::to_string(i + 1);
            return false;
        }
        TkSetupFile f;
        if (!ReadName(body.data() + at, &f.name)) {
            *error = "413 with a file name that cannot be taken";
            return false;
        }
        const uint32_t size = win::LoadLE32(body.data() + at + kSetupFileNameSize);
        at += kSetupFileNameSize + 4;
        if (size > body.size() - at) {
            *error = "413 ends inside " + f.name;
            return false;
        }
        // Names are compared after decoding, so the ANSI and the UTF-16 form of one name count as
        // the same, while a difference in case makes two files.
        for (const TkSetupFile& seen : out)
            if (seen.name == f.name) {
                *error = "413 names " + f.name + " twice";
                return false;
            }
        f.bytes.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                       body.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        out.push_back(std::move(f));
    }
    *files = std::move(out);
    return true;
}

void CTkSetupStore::Reset(std::vector<TkSetupFile> files) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files = std::move(files);
}

// The lock is held for the whole reply so that count and files agree. A single setup.cfg of 64
// bytes makes 4 + 32 + 4 + 64 = 104 bytes.
std::vector<uint8_t> CTkSetupStore::BuildReply() const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint8_t> out;
    Append(out, static_cast<uint32_t>(m_files.size()));
    for (const TkSetupFile& f : m_files) {
        std::vector<uint8_t> field(kSetupFileNameSize, 0);
        std::memcpy(field.data(), f.name.data(), std::min(f.name.size(), kSetupFileNameSize - 1));
        out.insert(out.end(), field.begin(), field.end());
        Append(out, static_cast<uint32_t>(f.bytes.size()));
        out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    }
    return out;
}

std::vector<TkSetupChange> CTkSetupStore::TakeUpload(const std::vector<TkSetupFile>& uploaded) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<TkSetupChange> changes;
    for (const TkSetupFile& f : uploaded) {
        auto kept =
            std::find_if(m_files.begin(), m_files.end(), [&](const TkSetupFile& k) { return k.name == f.name; });
        if (kept == m_files.end()) {
            changes.push_back(Compare(f.name, {}, f.bytes));
            m_files.push_back(f);
        } else {
            // The comparison has to come before the old bytes are overwritten.
            changes.push_back(Compare(f.name, kept->bytes, f.bytes));
            kept->bytes = f.bytes;
        }
    }
    return changes;
}

std::vector<TkSetupFile> CTkSetupStore::Files() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files;
}

std::vector<TkSetupFile> ScenarioSetupFiles(const TkScenario& s) {
    std::vector<TkSetupFile> files;
    for (const std::string& name : s.setupFiles) files.push_back({name, ScenarioContent(s, name)});
    return files;
}

std::vector<uint8_t> BuildSetupFiles(const TkScenario& s) {
    CTkSetupStore store;
    store.Reset(ScenarioSetupFiles(s));
    return store.BuildReply();
}

std::vector<uint8_t> BuildIpCamVerifyReply(const std::vector<uint8_t>& request) {
    std::string driver = "driver:?";
    const auto* text = reinterpret_cast<const char*>(request.data());
    // Skips the three u32 words before the text; min keeps a request shorter than 12 bytes from
    // starting past its end, and the text is then empty.
    const std::string body(text + std::min<size_t>(12, request.size()), text + request.size());
    const size_t at = body.find("driver:");
    if (at != std::string::npos) driver = body.substr(at, body.find_first_of("\r\n", at) - at);
    std::vector<uint8_t> out;
    Append(out, 1);
    Append(out, 1);
    Append(out, kReplyRowSize);
    std::vector<uint8_t> row(kReplyRowSize, 0);
    // 28 characters of the driver plus " ok" make 31, so the result still fits the 32-byte row
    // with a closing NUL.
    const std::string result = driver.substr(0, kReplyRowSize - 4) + " ok";
    std::memcpy(row.data(), result.data(), std::min<size_t>(result.size(), kReplyRowSize - 1));
    out.insert(out.end(), row.begin(), row.end());
    return out;
}

}  // namespace tk_recorder
