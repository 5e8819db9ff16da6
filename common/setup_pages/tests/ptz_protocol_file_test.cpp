/*
 * Checks how a stored PTZ protocol file is read and how its records become the entries of a
 * selection list. Image builds raw bytes, File loads them into a CPtzProtocolFile, and the fill
 * functions turn that object into names. The tests work upwards from the bytes: size and count
 * order, then single names, then the mapping between record numbers and list positions, which
 * drift apart once a record is left out.
 */
#include "common/setup_pages/ptz_protocol_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using setup_pages::CProtocolList;
using setup_pages::CPtzProtocolFile;
using setup_pages::FillProtocolList;
using setup_pages::FillQuorraProtocolList;
using setup_pages::kNoProtocol;

// A file image with `count` stored in the given order and the names in their records.
std::vector<uint8_t> Image(uint32_t count, bool bigEndian, const std::vector<std::string>& names) {
    // Record i starts at 4 + 24 * i, so 100 records end at byte 2404. The zero fill makes every
    // record without a name read as empty.
    std::vector<uint8_t> b(setup_pages::kPtzProtocolFileSize, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(bigEndian ? count >> (24 - 8 * i) : count >> (8 * i));
    // A name of 24 characters or more fills its record and leaves no NUL, which the name test
    // relies on.
    for (size_t i = 0; i < names.size(); ++i)
        std::memcpy(b.data() + 4 + 24 * i, names[i].data(), std::min<size_t>(24, names[i].size()));
    return b;
}

CPtzProtocolFile File(const std::vector<uint8_t>& image) {
    CPtzProtocolFile f;
    EXPECT_TRUE(f.SetImage(image.data(), image.size()));
    return f;
}

TEST(PtzProtocolFile, TakesOnlyWholeFilesAndReadsTheCountInTheRecordersOrder) {
    const auto big = Image(5, true, {});
    EXPECT_EQ(big[3], 5);  // 00 00 00 05
    EXPECT_EQ(File(big).Count(false), 5u);
    const auto little = Image(5, false, {});
    EXPECT_EQ(little[0], 5);  // 05 00 00 00
    EXPECT_EQ(File(little).Count(true), 5u);

    // The vector behind this image is a temporary, gone by the next statement, so the later Count
    // reads what f itself holds.
    CPtzProtocolFile f = File(Image(3, true, {"A", "B", "C"}));
    const std::vector<uint8_t> shorter(2403, 0);
    EXPECT_FALSE(f.SetImage(shorter.data(), shorter.size()));
    EXPECT_FALSE(f.SetImage(nullptr, 2404));
    EXPECT_EQ(f.Count(false), 3u);  // the image stayed

    // The stored count is not trusted as a loop bound: 101 and 0xFFFFFFFF both come down to the
    // 100 records the file has room for.
    struct Case {
        uint32_t count;
        size_t records;
    } counts[] = {{0, 0}, {3, 3}, {100, 100}, {101, 100}, {0xFFFFFFFF, 100}};
    for (const Case& c : counts) EXPECT_EQ(File(Image(c.count, true, {})).RecordCount(false), c.records) << c.count;
}

TEST(PtzProtocolFile, NamesStopAtTheirNulOrTheirRecord) {
    const std::string full(24, 'N');
    CPtzProtocolFile f = File(Image(3, true, {"PELCO-D", full, "X"}));
    EXPECT_EQ(f.Name(0), "PELCO-D");
    EXPECT_EQ(f.Name(1), full);  // no NUL: the 24 bytes and not one more
    EXPECT_EQ(f.Name(2), "X");
    EXPECT_EQ(f.Name(100), "");
    EXPECT_EQ(f.WideName(0), u"PELCO-D");
}

TEST(PtzProtocolFile, TheCoaxialProtocolIsLeftOutOnModelType6Only) {
    const auto image = Image(3, true, {"PELCO-D", "PELCO_C", "PELCO-P"});
    const CPtzProtocolFile file = File(image);

    const CProtocolList six = FillProtocolList(file, false, 6);
    EXPECT_EQ(six.names, (std::vector<std::u16string>{u"PELCO-D", u"PELCO-P"}));
    EXPECT_EQ(six.leftOut, 1);
    struct Case {
        uint32_t record;
        int index;
    } loads[] = {{0, 0}, {1, 0}, {2, 1}, {3, -1}, {kNoProtocol, -1}};
    // Records after the left-out one move up by one, so record 2 is entry 1. The left-out record 1
    // itself selects the entry before it, 0. Record 3 lies past the count and selects nothing.
    for (const Case& c : loads) EXPECT_EQ(six.ListIndexOfRecord(c.record), c.index) << c.record;
    EXPECT_EQ(six.RecordOfListIndex(0), 0u);
    EXPECT_EQ(six.RecordOfListIndex(1), 2u);
    EXPECT_EQ(six.RecordOfListIndex(-1), kNoProtocol);

    for (uint32_t model : {3u, 5u, 7u, 9u}) {
        const CProtocolList other = FillProtocolList(file, false, model);
        EXPECT_EQ(other.names, (std::vector<std::u16string>{u"PELCO-D", u"PELCO_C", u"PELCO-P"})) << model;
        EXPECT_EQ(other.leftOut, -1);
        for (uint32_t r = 0; r < 3; ++r) {
            EXPECT_EQ(other.ListIndexOfRecord(r), static_cast<int>(r));
            EXPECT_EQ(other.RecordOfListIndex(static_cast<int>(r)), r);
        }
    }
    // This list takes no model and keeps PELCO_C, so here a position is also the record number.
    EXPECT_EQ(FillQuorraProtocolList(file, false), (std::vector<std::u16string>{u"PELCO-D", u"PELCO_C", u"PELCO-P"}));
    // In the PC's order the count bytes read 0x03000000: all 100 records, the empty ones too.
    EXPECT_EQ(FillQuorraProtocolList(file, true).size(), 100u);

    // Left out at record 0: its own record shows no selection.
    const CProtocolList first = FillProtocolList(File(Image(2, true, {"PELCO_C", "PELCO-D"})), false, 6);
    EXPECT_EQ(first.ListIndexOfRecord(0), -1);
    EXPECT_EQ(first.ListIndexOfRecord(1), 0);
    EXPECT_EQ(first.RecordOfListIndex(0), 1u);
    // "pelco_c" is another name: compared byte for byte.
    EXPECT_EQ(FillProtocolList(File(Image(1, true, {"pelco_c"})), false, 6).names.size(), 1u);
    // An empty file lists nothing and shows no selection.
    const CProtocolList empty = FillProtocolList(File(Image(0, true, {})), false, 6);
    EXPECT_TRUE(empty.names.empty());
    EXPECT_EQ(empty.ListIndexOfRecord(0), -1);
}

}  // namespace
