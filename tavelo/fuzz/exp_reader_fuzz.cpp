// Exported (.exp) files. The first byte picks a raw file or one of a few
// well-formed files from the test writer; the second says whether the file
// ends where the input does. The rest is XORed over the well-formed file (and
// appended past its end), so that the fuzzer starts from valid structure.
#include "tavelo/core/exp_reader.h"

#include "testing/exp_writer/exp_test_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Model {
    const char* name;
    uint32_t version;
};
constexpr Model kModels[] = {{"TWNS255", 0}, {"TK9855", 1}, {"TK6855", 2}, {"TK6857F", 3},
                             {"QM7855", 4},  {"TK7555", 5}, {"QM7355", 2}};
constexpr size_t kModelCount = sizeof kModels / sizeof kModels[0];

std::vector<uint8_t> WellFormed(size_t which) {
    exp_writer::CExpTestWriter w(kModels[which].name, kModels[which].version);
    exp_writer::ExpWriterRecord key;
    key.time = 1700000000;
    key.payload.assign(64, 0x11);
    key.codedLength = 60;
    exp_writer::ExpWriterRecord other = key;
    other.frameKind = 1;
    other.counter = 1;
    other.payload.assign(21, 0x22);
    other.codedLength = -1;
    exp_writer::ExpWriterRecord audio;
    audio.type = 2;
    audio.time = 1700000000;
    audio.payload.assign(32, 0x33);
    exp_writer::ExpWriterRecord misc;
    misc.type = 7;
    misc.payload.assign(8, 0x44);
    w.Add(key);
    w.Add(audio);
    w.Add(other);
    w.Add(misc);
    return w.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 20) return 0;
    static std::vector<uint8_t> bases[kModelCount];
    const size_t which = data[0] % (kModelCount + 1);
    const bool cut = data[1] & 1;
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;

    std::vector<uint8_t> file;
    if (which == kModelCount) {
        file.assign(rest, rest + restSize);
    } else {
        if (bases[which].empty()) bases[which] = WellFormed(which);
        file = bases[which];
        if (restSize > file.size()) file.resize(restSize, 0);
        for (size_t i = 0; i < restSize; ++i) file[i] ^= rest[i];
        if (cut) file.resize(restSize);
    }

    tavelo::CExpMemorySource source(std::move(file));
    tavelo::CExpReader reader(source);
    if (reader.Open() != tavelo::ExpHeadResult::Ok) return 0;
    (void)reader.FramePeriodMs();
    for (int pass = 0; pass < 2; ++pass) {
        reader.Walk([&](const tavelo::ExpRecord& rec, tavelo::ExpCheckResult check) {
            (void)tavelo::ExpDamageText(rec.damage);
            (void)tavelo::ExpCheckResultText(check);
            (void)rec.LinkPrevious(true);
            (void)rec.LinkThis(false);
            if (rec.payload.size() > source.Size()) __builtin_trap();  // never more than the file holds
        });
        if (!reader.Rewind()) break;
    }
    return 0;
}
