/*
 * Assembles AVI files, and the samples carried in them, as byte vectors in memory. Streams and
 * chunks are first collected in order; Build then lays them out front to back, writing zero for
 * sizes it can't know yet and patching them afterwards. The little-endian and big-endian writers
 * all end in PutBytes, which grows the vector as needed, so a header can be filled by offset in
 * any order. The sample builders are independent of the file builder: their results are passed to
 * AddChunk as payloads.
 */
#include "testing/avi_fixture/avi_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "common/frame_metadata/frame_metadata.h"
#include "common/md5/md5.h"
#include "testing/exp_writer/exp_test_writer.h"

namespace avi_fixture {

namespace {

// Only lengthens, with zeros. Bytes already present stay, which lets a field be patched in the
// middle of a finished buffer.
void Grow(Bytes& b, size_t end) {
    if (b.size() < end) b.resize(end, 0);
}

void Tag(Bytes& b, uint32_t id) { Put32(b, b.size(), id); }
void Tag(Bytes& b, const char (&s)[5]) { Tag(b, FourCC(s)); }
void U32(Bytes& b, uint32_t v) { Put32(b, b.size(), v); }

// A chunk with its pad byte.
void AppendChunk(Bytes& out, uint32_t id, const Bytes& data) {
    Tag(out, id);
    U32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // The size written above leaves the pad byte out: 5 data bytes give a size of 5 but take 14
    // bytes in all.
    if (data.size() & 1) out.push_back(0);
}

// Gives the body of a LIST chunk. The caller wraps it with AppendChunk, so the size written there
// counts the four type bytes too.
Bytes List(const char (&type)[5], const Bytes& content) {
    Bytes b;
    Tag(b, type);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

// Two decimal digits and the suffix: stream 12 with "wb" gives "12wb". Numbers up to 99 fit this
// form.
uint32_t StreamChunkId(size_t stream, const char (&suffix)[3]) {
    const char s[5] = {char('0' + stream / 10), char('0' + stream % 10), suffix[0], suffix[1], 0};
    return FourCC(s);
}

// The `bytes` low bytes of `v` at `at`, least significant first unless
// `bigEndian`.
void PutInteger(Bytes& b, size_t at, uint32_t v, size_t bytes, bool bigEndian) {
    // The value 0x1234 in two bytes becomes 34 12, or 12 34 when big-endian, where the first byte
    // is shifted down by 8 and the last by 0.
    Bytes encoded(bytes);
    for (size_t i = 0; i < bytes; ++i) encoded[i] = uint8_t(v >> (8 * (bigEndian ? bytes - 1 - i : i)));
    PutBytes(b, at, encoded);
}

}  // namespace

void Put16(Bytes& b, size_t at, uint16_t v) { PutInteger(b, at, v, 2, false); }
void Put32(Bytes& b, size_t at, uint32_t v) { PutInteger(b, at, v, 4, false); }
void PutBE16(Bytes& b, size_t at, uint16_t v) { PutInteger(b, at, v, 2, true); }
void PutBE32(Bytes& b, size_t at, uint32_t v) { PutInteger(b, at, v, 4, true); }

void PutBytes(Bytes& b, size_t at, const Bytes& v) {
    // Grown before the copy, because growing may move the storage and the iterator must point into
    // the new one. A gap in front of the offset is filled with zeros.
    Grow(b, at + v.size());
    std::copy(v.begin(), v.end(), b.begin() + long(at));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

StreamSpec VideoStream(uint32_t handler, int width, int height, uint32_t scale, uint32_t rate) {
    StreamSpec s;
    s.type = FourCC("vids");
    s.handler = handler;
    s.scale = scale;
    s.rate = rate;
    Bytes& f = s.format;
    Put32(f, 0, 40);
    Put32(f, 4, uint32_t(width));
    Put32(f, 8, uint32_t(height));
    Put16(f, 12, 1);
    Put16(f, 14, 24);
    Put32(f, 16, handler);
    // Three bytes a pixel, in line with the 24 bits above and without row padding: 320 by 240
    // gives 230400.
    Put32(f, 20, uint32_t(width * height * 3));
    Grow(f, 40);
    return s;
}

StreamSpec AudioStream(uint16_t tag, uint32_t samplesPerSec, uint32_t bytesPerSec, uint16_t blockAlign, uint16_t bits) {
    StreamSpec s;
    s.type = FourCC("auds");
    s.handler = tag;
    // Rate divided by scale is the number of blocks a second: 16000 bytes a second in blocks of 2
    // make 8000. The sample size set below makes Build count blocks instead of chunks for the
    // stream length.
    s.scale = blockAlign;
    s.rate = bytesPerSec;
    s.sampleSize = blockAlign;
    Bytes& f = s.format;
    Put16(f, 0, tag);
    Put16(f, 2, 1);
    Put32(f, 4, samplesPerSec);
    Put32(f, 8, bytesPerSec);
    Put16(f, 12, blockAlign);
    Put16(f, 14, bits);
    // No extra format bytes follow, so the format ends here at 18 bytes.
    Put16(f, 16, 0);
    return s;
}

// The returned index is what AddChunk expects, and it becomes the number in the chunk ids.
size_t CAviFixture::AddStream(const StreamSpec& spec) {
    m_streams.push_back(spec);
    return m_streams.size() - 1;
}

void CAviFixture::AddFileChunk(uint32_t id, const Bytes& data) { m_fileChunks.emplace_back(id, data); }

// The stream index is not checked. A chunk for an unknown stream is still written, as "wb", but
// adds to no stream's length.
void CAviFixture::AddChunk(size_t stream, const Bytes& payload, bool key) {
    m_chunks.push_back({stream, payload, key});
}

Bytes CAviFixture::Build(Layout* layout) const {
    // One total over all the video streams together, for the main header.
    uint32_t videoChunks = 0;
    for (const Chunk& c : m_chunks)
        if (c.stream < m_streams.size() && m_streams[c.stream].type == FourCC("vids")) ++videoChunks;

    Bytes hdrl;
    Bytes avih;
    // Microseconds for one picture, 1001/30000 of a second rounded up. It stays the same whatever
    // rate the streams have.
    Put32(avih, 0, 33367);
    Put32(avih, 12, 0x10);
    Put32(avih, 16, videoChunks);
    Put32(avih, 24, uint32_t(m_streams.size()));
    Put32(avih, 28, 0x100000);
    // The picture size comes from the first video stream whose format has at least 12 bytes;
    // without one both fields stay zero. Three bytes of each value are read, enough for sizes
    // below 16777216.
    for (const StreamSpec& s : m_streams) {
        if (s.type == FourCC("vids") && s.format.size() >= 12) {
            Put32(avih, 32, s.format[4] | uint32_t(s.format[5]) << 8 | uint32_t(s.format[6]) << 16);
            Put32(avih, 36, s.format[8] | uint32_t(s.format[9]) << 8 | uint32_t(s.format[10]) << 16);
            break;
        }
    }
    Grow(avih, 56);
    AppendChunk(hdrl, FourCC("avih"), avih);
    for (size_t i = 0; i < m_streams.size(); ++i) {
        const StreamSpec& s = m_streams[i];
        // With a sample size, each chunk adds its whole samples: 1000 bytes at size 2 add 500, and
        // a remainder is dropped chunk by chunk. With size 0 each chunk counts as one.
        uint32_t length = 0;
        for (const Chunk& c : m_chunks)
            if (c.stream == i) length += s.sampleSize ? uint32_t(c.payload.size() / s.sampleSize) : 1;
        Bytes strh;
        Put32(strh, 0, s.type);
        Put32(strh, 4, s.handler);
        Put32(strh, 20, s.scale);
        Put32(strh, 24, s.rate);
        Put32(strh, 28, s.start);
        Put32(strh, 32, length);
        Put32(strh, 36, 0x100000);
        Put32(strh, 40, 0xFFFFFFFF);
        Put32(strh, 44, s.sampleSize);
        Grow(strh, 56);
        Bytes strl;
        AppendChunk(strl, FourCC("strh"), strh);
        AppendChunk(strl, FourCC("strf"), s.format);
        AppendChunk(hdrl, FourCC("LIST"), List("strl", strl));
    }

    Bytes out;
    Tag(out, "RIFF");
    // Holds the place of the file size until everything behind it is written.
    U32(out, 0);
    Tag(out, "AVI ");
    AppendChunk(out, FourCC("LIST"), List("hdrl", hdrl));
    for (const auto& [id, data] : m_fileChunks) AppendChunk(out, id, data);

    // The movi list is written straight into the output, not through AppendChunk, so that the
    // positions noted below are already final file offsets.
    const size_t moviList = out.size();
    Tag(out, "LIST");
    U32(out, 0);
    const size_t movi = out.size();
    Tag(out, "movi");
    Bytes index;
    std::vector<size_t> payloads;
    for (const Chunk& c : m_chunks) {
        const bool video = c.stream < m_streams.size() && m_streams[c.stream].type == FourCC("vids");
        const uint32_t id = StreamChunkId(c.stream, video ? (c.key ? "db" : "dc") : "wb");
        const size_t head = out.size();
        AppendChunk(out, id, c.payload);
        payloads.push_back(head + 8);
        // With "movi" at 500 the first chunk head is at 504: its index entry says 4 when counted
        // from "movi" and 504 when counted from the file start.
        const size_t base = m_index == IndexForm::FromFileStart ? 0 : movi;
        Put32(index, index.size(), id);
        Put32(index, index.size(), c.key ? 0x10 : 0);
        Put32(index, index.size(), uint32_t(head - base));
        Put32(index, index.size(), uint32_t(c.payload.size()));
    }
    // The list size counts from the "movi" tag, pad bytes included, but not the list's own 8-byte
    // head. It must be taken before the index is appended.
    Put32(out, moviList + 4, uint32_t(out.size() - movi));
    size_t idx1 = 0;
    if (m_index != IndexForm::None) {
        idx1 = out.size();
        AppendChunk(out, FourCC("idx1"), index);
    }
    // The RIFF size leaves out the tag and the size field itself, 8 bytes.
    Put32(out, 4, uint32_t(out.size() - 8));
    if (layout) {
        layout->movi = movi;
        layout->idx1 = idx1;
        layout->chunks = std::move(payloads);
    }
    return out;
}

bool CAviFixture::Write(const std::filesystem::path& path, Layout* layout) const {
    // Built first, so the layout is filled in even when the file then can't be opened or written,
    // in which case the result is false.
    const Bytes bytes = Build(layout);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

// ---- Exported samples -----------------------------------------------------------------

Bytes FrameRecordBytes(const FrameRecord& r) {
    // The time fills bytes 0 to 3, so the four single bytes land at 4 to 7.
    Bytes b;
    Put32(b, 0, r.time);
    b.push_back(r.camera);
    b.push_back(r.mode);
    b.push_back(r.spare);
    b.push_back(r.flags);
    return b;
}

size_t PrivateHeaderSize(uint32_t version) {
    static constexpr size_t kSizes[8] = {4, 4, 4, 8, 12, 40, 72, 76};
    // Versions from 8 on get the size of version 7.
    return version < 8 ? kSizes[version] : 76;
}

// Each field is written from its version on, and the final resize fits the result to the size
// asked for. Version 7 at 72 bytes thus loses its last field, which starts at 72.
Bytes PrivateHeaderBytes(const PrivateHeader& h, size_t size) {
    Bytes b;
    Put32(b, 0, h.version);
    if (h.version >= 3) Put32(b, 4, h.codec);
    if (h.version >= 4) Put32(b, 8, h.dataLength);
    if (h.version >= 5) PutBytes(b, 12, Bytes(h.zone.begin(), h.zone.end()));
    if (h.version >= 6) {
        Bytes title(32, 0);
        // At most 31 bytes are copied, so the last of the 32 stays zero and ends the title.
        std::copy_n(h.title.begin(), std::min<size_t>(h.title.size(), 31), title.begin());
        PutBytes(b, 40, title);
    }
    if (h.version >= 7) Put32(b, 72, h.ipCamera);
    b.resize(size, 0);
    return b;
}

Bytes PrivateSample(const PrivateHeader& h, const FrameRecord& record, const Bytes& body) {
    Bytes b = PrivateHeaderBytes(h, PrivateHeaderSize(h.version));
    // In versions 0 and 1 the body follows the 4-byte header directly.
    if (h.version >= 2) {
        const Bytes r = FrameRecordBytes(record);
        b.insert(b.end(), r.begin(), r.end());
    }
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes FrameRecordBytes(const FrameRecord& r, size_t size, const Bytes& extension) {
    Bytes b = FrameRecordBytes(r);
    b.insert(b.end(), extension.begin(), extension.end());
    // Never shorter than the 8-byte record. A size of 24 leaves room for 16 extension bytes; more
    // are cut, fewer are followed by zeros.
    b.resize(std::max<size_t>(size, 8), 0);
    return b;
}

Bytes Tkv3Sample(const PrivateHeader& header, size_t headerSize, const FrameRecord& record, size_t recordSize,
                 const Bytes& picture) {
    Bytes b = PrivateHeaderBytes(header, headerSize);
    // Version 1 already has a record here, unlike in PrivateSample, and both sizes are the
    // caller's choice instead of following from the version.
    if (header.version != 0) {
        const Bytes r = FrameRecordBytes(record, recordSize);
        b.insert(b.end(), r.begin(), r.end());
    }
    b.insert(b.end(), picture.begin(), picture.end());
    return b;
}

Bytes Tkv2Wrapped(const Bytes& units, uint32_t counter) {
    Bytes b;
    // The length counts whole words: the units are padded with zero bytes.
    const uint32_t total = uint32_t(units.size() + 8 + 3) & ~3u;
    // Shifting the byte count left by 2 equals shifting the word count by 4. With 13 bytes of
    // units the total is 24, or 6 words, stored as 96. The mask keeps 20 bits of word count.
    Put32(b, 0, (total & 0x3FFFFC) << 2);
    Put32(b, 4, counter & 0xFFFFFF);
    b.insert(b.end(), units.begin(), units.end());
    b.resize(total, 0);
    return b;
}

Bytes Tkv2Sample(uint32_t firstWord, const FrameRecord& record, const Bytes& data) {
    Bytes b;
    Put32(b, 0, firstWord);
    if (firstWord != 0) {
        // No extension is passed, so the 16 bytes added by the flag are zeros.
        const Bytes r = FrameRecordBytes(record, (record.flags & 0x02) ? 24 : 8);
        b.insert(b.end(), r.begin(), r.end());
    }
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Tkv1Group(uint8_t standard, uint8_t checkValue, uint8_t checkCount, const std::vector<Tkv1SubPicture>& pictures) {
    // The code is a power of two: 4 or more pictures give 2, two or three give 1. Every picture
    // passed is written all the same.
    const uint8_t countCode = pictures.size() >= 4 ? 2 : pictures.size() >= 2 ? 1 : 0;
    Bytes b = {standard, countCode, checkValue, checkCount};
    for (const Tkv1SubPicture& p : pictures) {
        // Aligns the start of each sub-picture: with 5 data bytes the first runs from 4 to 17 and
        // the next starts at 20. The stored length stays 5, without the padding.
        b.resize((b.size() + 3) & ~size_t(3), 0);
        const size_t at = b.size();
        Put32(b, at, uint32_t(p.data.size()));
        Put16(b, at + 4, p.sequence);
        Put16(b, at + 6, p.reference);
        b.insert(b.end(), p.data.begin(), p.data.end());
    }
    b.resize((b.size() + 3) & ~size_t(3), 0);
    return b;
}

Bytes Tkv1FrameData(uint8_t recordFlags, const Bytes& group) {
    const bool pal = (recordFlags & 0x01) != 0;
    Bytes skipped, words;
    // Flag 0x02 wins when both are set. The skipped bytes are kept apart because they are not
    // word-reversed, while the zeros put before the group in the other case are; they are whole
    // words, so the group keeps its word alignment.
    if (recordFlags & 0x02) {
        skipped.assign(pal ? 72 : 64, 0);
        words = group;
    } else if (recordFlags & 0x08) {
        skipped.assign(2, 0);
        words = Concat({Bytes(pal ? 56 : 48, 0), group});
    } else {
        return group;
    }
    // Stored as big-endian words: each group of four bytes reversed.
    for (size_t i = 0; i + 4 <= words.size(); i += 4)
        std::reverse(words.begin() + long(i), words.begin() + long(i) + 4);
    // Fewer than 4 bytes left at the end would keep their order; a group from Tkv1Group is whole
    // words and leaves none.
    return Concat({skipped, words});
}

Bytes Tkv1Sample(uint32_t flagsWord, const FrameRecord& record, const Bytes& frameData) {
    Bytes b;
    Put32(b, 0, flagsWord);
    // This tests the sample's own word, not the record's flags. The caller must give Tkv1FrameData
    // the same flags as the record for the two to agree.
    if (flagsWord & 0x02) {
        const Bytes r = FrameRecordBytes(record);
        b.insert(b.end(), r.begin(), r.end());
    }
    b.insert(b.end(), frameData.begin(), frameData.end());
    return b;
}

Bytes MetadataSample(Container container, uint16_t type, const Bytes& record, const Bytes& picture) {
    Bytes payload;
    // Covers the types 0xEFF0 to 0xEFFF.
    if ((type & 0xFFF0) == 0xEFF0) {
        std::string text(frame_metadata::Base64EncodedSize(record.size()), '\0');
        frame_metadata::Base64Encode(record.data(), record.size(), text.data());
        payload.assign(text.begin(), text.end());
    } else {
        payload = record;
    }
    Bytes b;
    switch (container) {
    // The length is a single byte, so payloads of up to 239 bytes are stored in full and longer
    // ones keep only the low 8 bits.
    case Container::H264: b = {0x00, 0x00, 0x01, 0x16, 0x05, uint8_t(payload.size() + 16)}; break;
    case Container::Mpeg4: b = {0x00, 0x00, 0x01, 0xB2}; break;
    case Container::Jpeg:
        b = {0xFF, 0xD8, 0xFF, 0xFE};
        // The segment length counts its own two bytes, hence 18 where the H.264 form adds 16.
        PutBE16(b, 4, uint16_t(payload.size() + 18));
        break;
    }
    b.insert(b.end(), frame_metadata::kFrameMetadataOriginTag,
             frame_metadata::kFrameMetadataOriginTag + frame_metadata::kOriginTagSize);
    Put16(b, b.size(), type);
    Put16(b, b.size(), uint16_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    // Both marker bytes must be there; an empty picture, or one that starts differently, is
    // appended whole.
    const bool dropSoi =
        container == Container::Jpeg && picture.size() >= 2 && picture[0] == 0xFF && picture[1] == 0xD8;
    b.insert(b.end(), picture.begin() + (dropSoi ? 2 : 0), picture.end());
    return b;
}

std::array<uint8_t, 16> Md5Of(std::initializer_list<Bytes> parts) {
    MD5_CTX ctx;
    CMD5::Init(ctx);
    // Feeding the parts in order gives the digest of their concatenation, however the bytes are
    // divided.
    for (const Bytes& p : parts) CMD5::Update(ctx, p.data(), p.size());
    std::array<uint8_t, 16> out{};
    CMD5::Final(out.data(), ctx);
    return out;
}

uint16_t CrcArcOf(std::initializer_list<Bytes> parts) {
    const Bytes all = Concat(parts);
    return exp_writer::CrcArcBitwise(all.data(), all.size());
}

}  // namespace avi_fixture
