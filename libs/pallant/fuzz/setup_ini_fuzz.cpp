// Setup INI files from recorders, read by a parser, written back and read
// again. Input: byte 0 bit 0 picks the parser kind (11/12), bits 1-2 the
// ANSI code page, bit 3 whether to save and read again (slow: every key is
// a write of the file); the rest is the file.
#include "libs/pallant/qd_parser.h"
#include "libs/pallant/qd_setup_data.h"
#include "testing/fuzz/profile_input.h"

#include "platform/win/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Four entries because the index is two bits of byte 0, so each value 0 to 3 selects a page; UTF-8
// fills the fourth place.
const char* const kCodePages[] = {"UTF-8", "CP949", "CP1252", "UTF-8"};

// Taking the array by reference keeps its length N, so the scan covers the field exactly and traps
// when no unit in it is zero.
template <size_t N>
void CheckTerminated(const char16_t (&field)[N]) {
    for (char16_t c : field)
        if (c == 0) return;
    __builtin_trap();
}

// strnlen gives N only when none of the N bytes is zero, which is the failing case here.
template <size_t N>
void CheckTerminated(const char (&field)[N]) {
    if (strnlen(field, N) == N) __builtin_trap();
}

// The limits are inclusive because these are counts, not indexes: a count equal to the maximum
// still describes a full array.
void CheckDocument(const pallant::CSetupDocument& doc) {
    const pallant::DocumentCounts& c = doc.counts;
    if (c.cameraCount < 0 || c.cameraCount > pallant::kMaxCameras || c.sensorCount < 0 ||
        c.sensorCount > pallant::kMaxSensors || c.alarmCount < 0 || c.alarmCount > pallant::kMaxAlarms ||
        c.audioCount < 0 || c.audioCount > pallant::kMaxAudio || doc.cameras.ptzListCount < 0 ||
        doc.cameras.ptzListCount > pallant::kMaxPtzList)
        __builtin_trap();
    for (const auto& ch : doc.cameras.channels) {
        CheckTerminated(ch.name);
        CheckTerminated(ch.ptzName);
    }
    for (const auto& entry : doc.cameras.ptzList) CheckTerminated(entry);
    CheckTerminated(doc.system.modelName);
}

// Protocol -1 stands for none and 0 to 14 are the codes of the PTZ table, so a value outside that
// range would have no row there.
void CheckBlock(const QD_SETUP_DATA& d) {
    for (const auto& cam : d.cameras) CheckTerminated(cam.name);
    for (const auto& hdd : d.hddInfo) CheckTerminated(hdd);
    CheckTerminated(d.modelName);
    CheckTerminated(d.timeServer);
    for (const auto& p : d.ptz)
        if (p.protocol < -1 || p.protocol > 14) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    // Byte 0 = 0x0B gives (0x0B >> 1) & 3 = 1, so CP949; its bit 0 picks kind 11 and its bit 3
    // turns on the save pass.
    if (!win::SetAnsiCodePage(kCodePages[(data[0] >> 1) & 3])) return 0;
    const int kind = (data[0] & 1) ? 11 : 12;

    const zr_fuzz::ProfileInput input("setup.ini", data + 1, size - 1);
    static const std::u16string wide = win::Utf8ToUtf16("setup.ini");
    std::unique_ptr<pallant::CQDParser> parser(dynamic_cast<pallant::CQDParser*>(CParser::CreateParser(kind)));
    auto block = std::make_unique<QD_SETUP_DATA>();
    // Load leaves the fields it does not own as they were, so the block must start from known
    // bytes.
    std::memset(block.get(), 0, sizeof(QD_SETUP_DATA));
    if (parser->Load(wide.c_str(), block.get())) {
        CheckDocument(*parser->document);
        CheckBlock(*block);
        // The second load runs only after a successful save, and reuses the same parser and block,
        // so it also covers loading over earlier contents.
        if ((data[0] & 8) && parser->Save(wide.c_str(), block.get()) && parser->Load(wide.c_str(), block.get())) {
            CheckDocument(*parser->document);
            CheckBlock(*block);
        }
    }
    return 0;
}
