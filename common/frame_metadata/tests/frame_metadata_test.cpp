/*
 * Checks the Base64 coders and the writing and reading of metadata blocks by building bytes in
 * memory and reading them back. BuildSample lays a block out as a stream carries it, and the frame
 * tests hand it to ParseFrameMetadata either intact or damaged. The damage cases index straight
 * into the block, so they depend on its layout: container prefix, 12 tag bytes, two type bytes,
 * then the payload length. If that layout changes, those indexes have to move with it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/frame_metadata/frame_metadata.h"

namespace frame_metadata {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Encode(const std::string& text) {
    std::string out(Base64EncodedSize(text.size()), '?');
    const size_t n = Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data());
    // The returned count sets the final length, so a coder that reports too few or too many
    // characters fails the comparison in the caller.
    out.resize(n);
    return out;
}

TEST(Base64, KnownVectorsRoundTrip) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\x00?", "//4APw=="},
    };
    for (const auto& [plain, text] : cases) {
        // A std::string made from a literal stops at the first zero, so the table entry holds only
        // FF FE, and the comparison literal is cut in the same way and still matches. The explicit
        // length of 4 restores the zero and the "?" that the expected text encodes.
        const std::string input = plain == "\xff\xfe\x00?" ? std::string("\xff\xfe\x00?", 4) : plain;
        EXPECT_EQ(Encode(input), text) << text;
        Bytes back;
        ASSERT_TRUE(Base64Decode(text.data(), text.size(), &back)) << text;
        EXPECT_EQ(std::string(back.begin(), back.end()), input) << text;
    }
}

TEST(Base64, RefusesMalformedText) {
    // The cases in order: length not a multiple of four, data after padding, a single character (6
    // bits, less than a byte), a foreign character, leading padding, and padding before the last
    // group.
    for (const std::string text : {"Zg=", "Zg=a", "Z===", "Zm9v!A==", "=AAA", "Zg==Zg=="}) {
        Bytes out;
        EXPECT_FALSE(Base64Decode(text.data(), text.size(), &out)) << text;
    }
}

TEST(FrameMetadata, TagIsElevenCharactersAndZero) {
    EXPECT_EQ(std::strlen(kFrameMetadataOriginTag), 11u);
    EXPECT_EQ(kFrameMetadataOriginTag[11], '\0');
}

// Builds a sample: container prefix, head, Base64 of `record`, then `tail`.
Bytes BuildSample(Container container, uint16_t type, const Bytes& record, const Bytes& tail) {
    std::string text(Base64EncodedSize(record.size()), '?');
    Base64Encode(record.data(), record.size(), text.data());
    Bytes sample(32);
    // The head records the length of the Base64 text, not of the record. 32 bytes are ample, as
    // the longest head checked in these tests is 22.
    const size_t head = WriteBlockHead(container, type, text.size(), sample.data());
    sample.resize(head);
    sample.insert(sample.end(), text.begin(), text.end());
    sample.insert(sample.end(), tail.begin(), tail.end());
    return sample;
}

TEST(FrameMetadata, EveryContainerAndRecordTypeRoundTrips) {
    const Container containers[] = {Container::H264, Container::Mpeg4, Container::Jpeg};
    const uint16_t types[] = {kRecordKeyFrameV4, kRecordFrameV4, kRecordKeyFrameOld, kRecordFrameOld};
    for (Container container : containers) {
        for (uint16_t type : types) {
            Bytes record(DecodedRecordSize(type));
            // Neighbouring bytes differ by 7, so a record decoded with a shift or a lost byte does
            // not compare equal.
            for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 7 + type);
            // A start code and slice bytes stand for the frame that follows; blockBytes must end
            // before them.
            const Bytes tail{0x00, 0x00, 0x01, 0x65, 0x88};
            const Bytes sample = BuildSample(container, type, record, tail);
            FrameMetadata meta;
            ASSERT_TRUE(ParseFrameMetadata(sample.data(), sample.size(), &meta)) << int(container) << " " << type;
            EXPECT_EQ(meta.container, container);
            EXPECT_EQ(meta.type, type);
            EXPECT_EQ(meta.record, record);
            EXPECT_EQ(meta.blockBytes, sample.size() - tail.size());
        }
    }
}

TEST(FrameMetadata, ContainerLengthFieldsFollowTheFormat) {
    uint8_t out[32];
    ASSERT_EQ(WriteBlockHead(Container::H264, kRecordKeyFrameV4, 220, out), 22u);
    // The NAL size byte counts the 16 bytes of tag, type and length as well as the payload: 220 +
    // 16 = 236.
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0, 0, 1, 0x16, 0x05, 236}));
    ASSERT_EQ(WriteBlockHead(Container::Jpeg, kRecordFrameV4, 120, out), 22u);
    // The JPEG segment length also counts its own two bytes: 120 + 16 + 2 = 138.
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0, 138}));
    EXPECT_EQ(out[18], 0xFC);
    EXPECT_EQ(out[19], 0xEF);
    EXPECT_EQ(out[20], 120);
    // 240 + 16 = 256 no longer fits one byte, so the writer returns 0 instead of a head.
    EXPECT_EQ(WriteBlockHead(Container::H264, kRecordFrameV4, 240, out), 0u);  // size byte overflows
}

TEST(FrameMetadata, RefusesDamagedBlocks) {
    Bytes record(16, 0x5A);
    const Bytes good = BuildSample(Container::Mpeg4, kRecordFrameOld, record, {});
    struct Case {
        const char* name;
        Bytes sample;
    };
    std::vector<Case> cases;
    cases.push_back({"cut short", Bytes(good.begin(), good.end() - 1)});
    Bytes tag = good;
    tag[5] ^= 1;
    cases.push_back({"other origin tag", tag});
    Bytes length = good;
    // The length field sits 14 bytes behind the 4-byte prefix. The 16-byte record makes 24 Base64
    // characters, so 200 points far outside the sample.
    length[4 + 14] = 200;
    cases.push_back({"length beyond sample", length});
    Bytes text = good;
    // The text starts at 20 (prefix 4 + 16), so this replaces its sixth character.
    text[25] = '*';
    cases.push_back({"bad Base64", text});
    Bytes h264 = BuildSample(Container::H264, kRecordFrameOld, record, {});
    // The true value would be 16 + 24 = 40.
    h264[5] = 10;  // NAL size byte shorter than head + payload
    cases.push_back({"NAL size too small", h264});
    Bytes jpeg = BuildSample(Container::Jpeg, kRecordFrameOld, record, {});
    jpeg[5] = 0xFF;  // segment runs past the sample
    cases.push_back({"JPEG segment too long", jpeg});
    cases.push_back({"no container", Bytes(40, 0x11)});
    for (const auto& c : cases) {
        FrameMetadata meta;
        EXPECT_FALSE(ParseFrameMetadata(c.sample.data(), c.sample.size(), &meta)) << c.name;
    }
}

TEST(FrameMetadata, RawTypesKeepTheirPayload) {
    Bytes sample(32);
    const size_t head = WriteBlockHead(Container::Mpeg4, kRecordTime, 4, sample.data());
    sample.resize(head);
    // The payload goes in as plain bytes, not Base64, and must come back unchanged.
    for (uint8_t b : {1, 2, 3, 4}) sample.push_back(b);
    FrameMetadata meta;
    ASSERT_TRUE(ParseFrameMetadata(sample.data(), sample.size(), &meta));
    EXPECT_EQ(meta.record, (Bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace frame_metadata

namespace frame_metadata {
namespace {

// The readers' lenient decoding: stops at "=" or a zero, bounds its output,
// and reports a foreign character after keeping what it wrote.
TEST(Base64Lenient, DecodesStopsAndRefuses) {
    // `bytes` is what the output must begin with even when `result` is -1. `text` stays a plain
    // pointer so that the characters behind an embedded zero remain in memory for the decoder to
    // run into.
    struct Case {
        const char* text;
        int outSize;
        int result;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"Zm9vYmFy", 16, 6, {'f', 'o', 'o', 'b', 'a', 'r'}},
        {"Zm9vYg==", 16, 4, {'f', 'o', 'o', 'b'}},
        {"Zm9vYmFy", 4, 4, {'f', 'o', 'o', 'b'}},  // bounded by the output size
        {"Zm9v\0YmFy", 16, 3, {'f', 'o', 'o'}},    // a zero ends the text
        {"Zm9", 16, 2, {'f', 'o'}},                // an unfinished group keeps its bytes
        {"Zm9v!mFy", 16, -1, {'f', 'o', 'o'}},     // foreign character: bytes so far stay
        {"", 16, 0, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[16] = {};
        EXPECT_EQ(Base64Decode(out, c.text, c.outSize), c.result) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes) << c.text;
        // The byte behind the expected ones must still be zero. With an output size of 4, this
        // shows that the fifth character of "foobar" was not written.
        EXPECT_EQ(out[c.bytes.size()], 0) << c.text;
    }
}

// The frame wrapper's own block reads back, and is not taken for anything
// but itself: another record type, a wrong size byte, a cut block.
TEST(WrapperBlock, RoundTripsAndRefusesWhatIsNotOne) {
    const uint8_t wrapper[kWrapperBytes] = {0x50, 0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    // Four foreign bytes follow the block, so the reader has to return the block's own size and
    // not that of the buffer.
    Bytes block(kWrapperBlockSize + 4, 0xAB);
    ASSERT_EQ(WriteWrapperBlock(wrapper, block.data()), kWrapperBlockSize);
    uint8_t read[kWrapperBytes] = {};
    ASSERT_EQ(ReadWrapperBlock(block.data(), block.size(), read), kWrapperBlockSize);
    EXPECT_EQ(Bytes(read, read + kWrapperBytes), Bytes(wrapper, wrapper + kWrapperBytes));
    // Decoders skip it as they skip the record's block: a NAL unit of a
    // reserved type.
    EXPECT_EQ(block[3], 0x16);

    // Works on a copy, so each refused block differs from the valid one in a single byte.
    auto altered = [&](size_t at, uint8_t value) {
        Bytes b = block;
        b[at] = value;
        return b;
    };
    const Bytes other = altered(kH264PrefixSize + 12, 0xFC);  // type 0xEFFC
    const Bytes size = altered(5, uint8_t(block[5] + 1));
    const Bytes text = altered(kWrapperBlockSize - 3, '!');
    for (const Bytes& b : {other, size, text}) EXPECT_EQ(ReadWrapperBlock(b.data(), b.size(), read), 0u);
    EXPECT_EQ(ReadWrapperBlock(block.data(), kWrapperBlockSize - 1, read), 0u);
}

}  // namespace
}  // namespace frame_metadata
