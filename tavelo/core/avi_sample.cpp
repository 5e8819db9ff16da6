/*
 * Splits one AVI sample into the picture data for the decoder and what the recorder stored around
 * it: time, title, zone, digest or check word. ParsePrivateSample strips a versioned header and
 * then follows the stream's level, while ParseStandardSample finds a metadata block in front of an
 * ordinary H.264, MPEG-4 or JPEG picture and puts back the bytes the block displaced. Both work
 * inside the caller's buffers and return pointers into them, so those buffers must outlive the
 * result. Digests and check words are only collected here, together with the range they cover;
 * comparing them is left to the caller.
 */
#include "tavelo/core/avi_sample.h"

#include "tavelo/core/exp_format.h"

#include <algorithm>
#include <cstring>

#include "common/frame_metadata/frame_metadata.h"
#include "common/h264_syntax/h264_syntax.h"
#include "platform/media/avi_file.h"
#include "platform/win/byte_order.h"

namespace tavelo {
namespace {

using media::AviFourCC;
namespace fm = frame_metadata;

// Indexed by header version. The sizes grow as fields are added: from version 3 a codec word at 4,
// from version 4 a data length at 8, from version 5 a zone at 12.
constexpr uint32_t kHeaderSizes[8] = {4, 4, 4, 8, 12, 40, 72, 76};
constexpr uint32_t kFrameRecordSize = 8;
// The .exp record a sample carries: its head zero-padded to 64 bytes, its
// trailer and its digest.
constexpr uint32_t kRawHeaderSize = kExpMaxRecordHeader;
constexpr uint32_t kTrailerSize = kExpTrailerSize;
constexpr uint32_t kDigestSize = kExpDigestSize;
constexpr size_t kRawLengthAt = offsetof(tagEXP_RECORD, dwLength);
constexpr uint32_t kMaxTail = 3;
// Room for a decoded record; FindAviMetadata writes into a buffer of this size.
constexpr uint32_t kMaxRecord = 164;
constexpr uint32_t kWrapperSize = 8;

// A row gives a record's type, its stored length and the places of its fields. For base64 records
// the length counts text characters, not decoded bytes.
constexpr AviRecordLayout kRecordLayouts[] = {
    {fm::kRecordTime, 4, 0, 0, 0, 0, 0, 0},        {fm::kRecordKeyFrameOld, 140, 3, 7, 8, 40, 76, 72},
    {fm::kRecordFrameOld, 24, 3, 7, 8, 0, 0, 0},   {fm::kRecordKeyFrameV4, 220, 4, 103, 92, 104, 136, 94},
    {fm::kRecordFrameV4, 120, 4, 87, 78, 0, 0, 0},
};

// Needs 8 readable bytes. Byte 6 is passed over, and byte 7 is the flag byte the parsers test.
AviPictureInfo InfoFrom(const uint8_t* words) {
    return AviPictureInfo{win::LoadLE32(words), words[4], words[5], words[7]};
}

// Only the data, its length and the check kind are taken back. Fields filled before the failure,
// such as a title or digest, remain, so the status has to be tested first.
void Malformed(AviSample* out) {
    out->status = AviSampleStatus::Malformed;
    out->data = nullptr;
    out->length = 0;
    out->check = AviCheckKind::None;
}

void TakeTitle(AviSample* out, const uint8_t* title) {
    std::memcpy(out->title, title, 32);
    // The stored title may use all 32 bytes without a terminator, so one is added behind them.
    out->title[32] = '\0';
    out->hasTitle = true;
}

void TakeZone(AviSample* out, const uint8_t* zone) {
    std::memcpy(out->zone, zone, sizeof out->zone);
    out->hasZone = true;
}

// Copies the full 64-byte head, so callers must first make sure that both source ranges lie within
// their data.
void TakeRaw(AviSample* out, const uint8_t* header, const uint8_t* trailer) {
    out->raw.dwValid = 1;
    std::memcpy(out->raw.header, header, kRawHeaderSize);
    std::memcpy(out->raw.trailer, trailer, kTrailerSize);
}

// The raw record head at `d` and the payload length L it gives: read in the
// recorder's byte order, little-endian when that does not fit `rest` bytes
// with `behind` bytes after the payload.
bool RawLength(const uint8_t* d, uint32_t rest, uint32_t behind, bool bigEndian, uint32_t* length) {
    // Tested first, because the subtraction below would wrap around for short data.
    if (rest < kRawHeaderSize + behind) return false;
    const uint32_t room = rest - kRawHeaderSize - behind;
    const uint32_t first = win::Load32(d + kRawLengthAt, bigEndian);
    if (first <= room) {
        *length = first;
        return true;
    }
    // If a length of 1000 was stored little-endian but is read big-endian, it comes out as
    // 0xE8030000, which exceeds the room; this second reading then gives 1000. A first reading
    // that fits is never questioned.
    const uint32_t little = win::LoadLE32(d + kRawLengthAt);
    if (little > room) return false;
    *length = little;
    return true;
}

// The wrapped H.264 recorders' frame: its 8-byte wrapper gives a length
// (the wrapper included) that the data must hold.
bool HoldsWrappedFrame(const uint8_t* d, uint32_t length) {
    if (length < kWrapperSize) return false;
    // The wrapper's first word holds the length shifted left by two. A word of 4032 gives 1008;
    // the mask also rounds the length down to a multiple of 4. Data longer than the wrapper says
    // is accepted.
    const uint32_t total = (win::LoadLE32(d) >> 2) & 0x3FFFFC;
    return total >= kWrapperSize && total <= length;
}

// Level-2 private samples: the plug-ins read the wrapped picture at the
// start of the data (behind the digest of key frames), so whatever else the
// record carries lies behind the picture: the check word (flag 0x08), and
// with flag 0x40 the trailer, the check word of other frames and the record
// head as stored, which give the check the record's own coverage.
bool ParseWrappedElements(uint8_t flags, bool be, uint8_t** data, uint32_t* length, AviSample* out) {
    uint8_t* d = *data;
    const uint32_t rest = *length;
    const bool key = (flags & kAviFlagDigest) != 0;
    if (key) {
        // The digest lies in front of the picture, so it is taken before the end of the data is
        // looked at.
        if (rest < kDigestSize) return false;
        std::memcpy(out->digest, d, kDigestSize);
        out->key = true;
        out->check = AviCheckKind::Digest;
    }
    const uint32_t lead = key ? kDigestSize : 0;
    if (flags & kAviFlagRawRecord) {
        // A key frame has its digest in front and so no check word between trailer and head.
        const uint32_t word = key ? 0 : 2;
        if (!key && !(flags & kAviFlagCheckWord)) return false;
        if (rest < lead + kTrailerSize + word + kRawHeaderSize) return false;
        const uint8_t* head = d + rest - kRawHeaderSize;
        const uint32_t payload = win::Load32(head + kRawLengthAt, be);
        // The stored order is picture, trailer, check word if any, head. The head sits at the very
        // end, so its length must match what is left exactly, with no second try in the other byte
        // order.
        if (payload != rest - lead - kTrailerSize - word - kRawHeaderSize) return false;
        uint8_t* picture = d + lead;
        TakeRaw(out, head, picture + payload);
        if (!key) {
            out->checkWord = win::Load16(picture + payload + kTrailerSize, be);
            out->check = AviCheckKind::CheckWord;
        }
        out->covered = picture;
        out->coveredLength = payload;
        *data = picture;
        *length = payload;
        return true;
    }
    // The word is the last two bytes: 1000 bytes give a picture of 998 and the word at 998. On key
    // frames the digest takes precedence and this flag is ignored.
    if (!key && (flags & kAviFlagCheckWord)) {
        if (rest < 2) return false;
        out->checkWord = win::Load16(d + rest - 2, be);
        out->check = AviCheckKind::CheckWord;
        *length = rest - 2;
    } else {
        *data = d + lead;
        *length = rest - lead;
    }
    // The range is set even when neither flag gave a check; out->check then stays as it was.
    out->covered = *data;
    out->coveredLength = *length;
    return true;
}

}  // namespace

const AviRecordLayout* FindAviRecordLayout(uint16_t type) {
    for (const AviRecordLayout& l : kRecordLayouts)
        if (l.type == type) return &l;
    return nullptr;
}

// Versions from 8 up give 0, which ParsePrivateSample takes as malformed.
uint32_t AviPrivateHeaderSize(uint32_t version) { return version < 8 ? kHeaderSizes[version] : 0; }

int32_t FindSliceStart(const uint8_t* data, int32_t length) {
    if (!data || length < 3) return -1;
    return zr_h264::FindH264Slice(data, length);
}

// Turns 00 00 03 01 into 00 00 01. The zero count restarts after a dropped byte, so 00 00 03 00 00
// 03 becomes four zeros. Output never overtakes input, so `out` may be the same buffer as `in`, as
// ParseStandardSample uses it.
int32_t RemoveEmulationBytes(uint8_t* out, const uint8_t* in, int32_t length) {
    int32_t written = 0, zeros = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = in[i];
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        out[written++] = b;
    }
    return written;
}

void ParsePrivateSample(const AviStreamFacts& stream, uint8_t* sample, uint32_t length, uint8_t* reversed,
                        AviSample* out) {
    *out = AviSample{};
    if (length < 4) return Malformed(out);
    const uint32_t version = win::LoadLE32(sample);
    const uint32_t header = AviPrivateHeaderSize(version);
    if (header == 0 || length < header) return Malformed(out);
    uint8_t* d = sample + header;
    uint32_t rest = length - header;
    // Versions 0 and 1 carry no frame record: everything behind the header is passed on without
    // picture info or check.
    if (version <= 1) {
        out->clearPanel = version == 1;
        out->data = d;
        out->length = rest;
        return;
    }
    // The header size checked above already guarantees that these words are present for their
    // versions.
    if (version >= 3) out->codec = int(win::LoadLE32(sample + 4));
    const uint32_t dataLength = version >= 4 ? win::LoadLE32(sample + 8) : 0;
    if (version >= 5) TakeZone(out, sample + 12);
    if (rest < kFrameRecordSize) return Malformed(out);
    out->hasInfo = true;
    out->info = InfoFrom(d);
    const uint8_t flags = d[7];
    d += kFrameRecordSize;
    rest -= kFrameRecordSize;

    const bool be = stream.BigEndian();
    const uint32_t digestSize = stream.digestSize;
    // The stream's digest area may be larger than the digest itself. The first kDigestSize bytes
    // are kept and the whole area is skipped, so the covered range starts behind it.
    auto digestThenRest = [&](uint32_t size) {
        if (size < kDigestSize || rest < size) return false;
        std::memcpy(out->digest, d, kDigestSize);
        out->key = true;
        out->check = AviCheckKind::Digest;
        d += size;
        rest -= size;
        out->covered = d;
        out->coveredLength = rest;
        return true;
    };
    // The word is read in the recorder's byte order, and the range it covers starts right behind
    // it.
    auto checkWordThenRest = [&] {
        if (rest < 2) return false;
        out->checkWord = win::Load16(d, be);
        out->check = AviCheckKind::CheckWord;
        d += 2;
        rest -= 2;
        out->covered = d;
        out->coveredLength = rest;
        return true;
    };

    switch (stream.level) {
    case 1: {
        if (flags & kAviFlagDigest) {
            if (!digestThenRest(digestSize)) return Malformed(out);
        } else if (flags & kAviFlagCheckWord) {
            if (!checkWordThenRest()) return Malformed(out);
        } else {
            // Without a digest or check word the data is passed on as it lies, neither reversed
            // nor shortened.
            break;
        }
        const uint32_t prefix = (flags & kAviFlagPal) ? 56 : 48;
        // The covered range was fixed before this step, so the check applies to the stored bytes
        // while the decoder gets the reversed copy. The count is used as bytes: 1000 leave 952
        // behind a 48-byte prefix and 944 behind the 56 bytes of the PAL flag. Here out->data
        // points into `reversed`, not into the sample.
        const uint32_t words = ExpReverseWordsInto(d, rest, reversed);
        if (words < prefix) return Malformed(out);
        d = reversed + prefix;
        rest = words - prefix;
        break;
    }
    case 2:
        if (!ParseWrappedElements(flags, be, &d, &rest, out)) return Malformed(out);
        // Runs after the check elements are off, so the wrapper is measured against the picture
        // alone.
        if (!HoldsWrappedFrame(d, rest)) return Malformed(out);
        break;
    case 3:
    case 4: {
        const bool rawRecord = (flags & kAviFlagRawRecord) != 0;
        // The raw-record flag counts only together with a check flag. By itself it changes nothing
        // and the data is taken as it lies.
        if (rawRecord && (flags & (kAviFlagDigest | kAviFlagCheckWord))) {
            // The recorder's raw record around the data, its check behind it.
            const bool digest = (flags & kAviFlagDigest) != 0;
            uint32_t l = 0;
            // The bytes behind the payload depend on the check: the trailer plus either a digest
            // or a 2-byte word. They are reserved first, so the copies below stay within the data.
            if (!RawLength(d, rest, kTrailerSize + (digest ? kDigestSize : 2), be, &l)) return Malformed(out);
            TakeRaw(out, d, d + kRawHeaderSize + l);
            const uint8_t* check = d + kRawHeaderSize + l + kTrailerSize;
            if (digest) {
                std::memcpy(out->digest, check, kDigestSize);
                out->key = true;
                out->check = AviCheckKind::Digest;
            } else {
                out->checkWord = win::Load16(check, be);
                out->check = AviCheckKind::CheckWord;
            }
            out->covered = d + kRawHeaderSize;
            out->coveredLength = l;
            d += kRawHeaderSize;
            rest -= kRawHeaderSize;
        } else if (flags & kAviFlagDigest) {
            if (!digestThenRest(digestSize)) return Malformed(out);
        } else if (flags & kAviFlagCheckWord) {
            if (!checkWordThenRest()) return Malformed(out);
        }
        // The header's length cuts off what follows the picture, such as a raw record's trailer
        // and check. A length of 0, or one not below what is left, cuts nothing. The covered range
        // is not affected.
        if (version >= 4 && dataLength != 0 && dataLength < rest) rest = dataLength;
        break;
    }
    default: return Malformed(out);
    }
    out->data = d;
    out->length = rest;
}

// Matches the block at the very start of the sample and copies its record out. `record` must hold
// kMaxRecord bytes and may be written even when the result is false; the other outputs are set
// only on success.
bool FindAviMetadata(uint32_t handler, const uint8_t* s, uint32_t n, uint16_t* type, uint8_t* record,
                     uint32_t* recordLength, uint32_t* blockBytes) {
    uint32_t tag, payload;
    uint32_t sizeByte = 0, sizeExtra = 0;
    if (handler == AviFourCC("H264")) {
        // An SEI message of payload type 5, user data. Its size byte counts the 12-byte tag, the
        // type, the length and the record, hence 16 extra; a 24-byte record needs a size of 40.
        if (n < 22 || s[4] != 5) return false;
        tag = 6;
        sizeByte = s[5];
        sizeExtra = 16;
    } else if (handler == AviFourCC("MJPG")) {
        // A comment segment right behind the start-of-image marker. JPEG segment lengths include
        // their own two bytes, so the extra is 18 and a 24-byte record needs 42. The high length
        // byte must be 0.
        if (n < 22 || s[0] != 0xFF || s[1] != 0xD8 || s[2] != 0xFF || s[3] != 0xFE || s[4] != 0) return false;
        tag = 6;
        sizeByte = s[5];
        sizeExtra = 18;
    } else if (handler == AviFourCC("FMP4")) {
        // An MPEG-4 user data start code has no size field, so sizeExtra stays 0 and the size
        // comparison below is skipped.
        if (n < 20 || s[0] != 0 || s[1] != 0 || s[2] != 1 || s[3] != 0xB2) return false;
        tag = 4;
    } else {
        return false;
    }
    payload = tag + 16;
    if (std::memcmp(s + tag, fm::kFrameMetadataOriginTag, fm::kOriginTagSize) != 0) return false;
    const uint16_t t = win::LoadLE16(s + tag + 12);
    const uint16_t len = win::LoadLE16(s + tag + 14);
    const AviRecordLayout* layout = FindAviRecordLayout(t);
    // The declared length must be exactly the table's, which also bounds the copies below: the
    // longest entry, 220, fits the text buffer with its terminator.
    if (!layout || layout->length != len) return false;
    if (sizeExtra && sizeByte != uint32_t(len) + sizeExtra) return false;
    // The block must leave picture data behind it.
    const uint32_t skip = payload + len;
    if (skip >= n) return false;
    if (fm::IsBase64Record(t)) {
        char text[256];
        std::memcpy(text, s + payload, len);
        text[len] = '\0';
        const int decoded = fm::Base64Decode(record, text, int(std::min<uint32_t>(len, kMaxRecord)));
        // Text that decodes to less than the full record is refused, since the callers read fields
        // at fixed offsets.
        if (decoded < 0 || size_t(decoded) < fm::DecodedRecordSize(t)) return false;
        *recordLength = uint32_t(decoded);
    } else {
        std::memcpy(record, s + payload, len);
        *recordLength = len;
    }
    *type = t;
    *blockBytes = skip;
    return true;
}

void ParseStandardSample(const AviStreamFacts& stream, uint8_t* sample, uint32_t length, AviSample* out) {
    *out = AviSample{};
    const uint32_t handler = stream.standardHandler;
    out->codec = handler == AviFourCC("H264") ? 6 : handler == AviFourCC("FMP4") ? 7 : 8;
    uint8_t rec[kMaxRecord] = {};
    uint16_t type = 0;
    uint32_t recLength = 0, skip = 0;
    // A sample without a metadata block is not an error: it goes to the decoder whole, with no
    // info and no check.
    if (!FindAviMetadata(handler, sample, length, &type, rec, &recLength, &skip)) {
        out->data = sample;
        out->length = length;
        return;
    }
    out->hasBlock = true;
    out->recordType = type;
    uint8_t* d = sample + skip;
    uint32_t len = length - skip;
    const bool be = stream.BigEndian();

    // The wrapped H.264 recorders: the frame's own wrapper may follow the
    // record's block, for the check to cover the frame as stored.
    const bool wrapped = stream.level == 2;
    uint8_t wrapper[fm::kWrapperBytes];
    bool carriedWrapper = false;
    if (wrapped) {
        const size_t block = fm::ReadWrapperBlock(d, len, wrapper);
        if (block) {
            carriedWrapper = true;
            d += block;
            len -= uint32_t(block);
        }
        // Recorder data is searched for a slice because the bytes up to it must stay as they are.
        // Without one the sample gets its own status and no data.
        const int32_t slice = FindSliceStart(d, int32_t(len));
        if (slice < 0) {
            out->status = AviSampleStatus::NoSlice;
            return;
        }
        const uint32_t behind = uint32_t(slice) + 4;
        if (behind > len) return Malformed(out);
        // Only what lies more than 4 bytes past the slice position is unescaped, in place, so the
        // frame can only shrink.
        len = behind + uint32_t(RemoveEmulationBytes(d + behind, d + behind, int32_t(len - behind)));
    }
    const bool keyRecord = type == fm::kRecordKeyFrameOld || type == fm::kRecordKeyFrameV4;
    const bool jpeg = handler == AviFourCC("MJPG");
    if (keyRecord) {
        out->key = true;
        const AviRecordLayout& layout = *FindAviRecordLayout(type);
        const uint8_t flags = rec[layout.flagsAt];
        // The title is valid only with the recorder-time flag, and the zone needs its own flag as
        // well.
        if (flags & kAviFlagRecorderTime) {
            if (flags & kAviFlagZone) TakeZone(out, rec + layout.zoneAt);
            TakeTitle(out, rec + layout.titleAt);
        }
        if (stream.level == 3) out->ipCamera = win::LoadLE16(rec + layout.cameraAt);
    }
    // The block took the place of the picture's start-of-image marker.
    if (jpeg && type != fm::kRecordTime) {
        // Stepping back overwrites the end of the block, which is possible because its record was
        // already copied to `rec`.
        d -= 2;
        d[0] = 0xFF;
        d[1] = 0xD8;
        len += 2;
    }
    // A carried wrapper goes back in front of the frame before the check
    // (key records of the older versions carry it among their displaced
    // bytes); there is room where the blocks lay.
    if (carriedWrapper && type != fm::kRecordKeyFrameOld) {
        d -= kWrapperSize;
        std::memcpy(d, wrapper, kWrapperSize);
        len += kWrapperSize;
    }
    // Up to three tail bytes, put behind the data for the check only; the
    // wrapped H.264 recorders' frames keep them, as their wrapper counts
    // them.
    uint32_t keptTail = 0;
    // The tail is written directly behind the data, which may end where the sample ends, so the
    // caller's buffer needs three writable bytes past `length`. The count byte sits just before
    // the tail bytes in the record.
    auto tailBehind = [&](uint32_t countAt) {
        const uint32_t tail = rec[countAt];
        if (tail > kMaxTail) return false;
        std::memcpy(d + len, rec + countAt + 1, tail);
        out->covered = d;
        out->coveredLength = len + tail;
        if (wrapped) keptTail = tail;
        return true;
    };
    switch (type) {
    case fm::kRecordKeyFrameOld: {
        const uint32_t displaced = win::LoadLE16(rec + 10);
        const uint32_t digestSize = stream.digestSize;
        // Displaced bytes start at 12 in the record, and 24 of them reach exactly to the tail
        // count at 36. They must also cover the digest area and fit into the space already passed
        // in the sample.
        if (displaced > 24 || digestSize < kDigestSize || digestSize > displaced || uint32_t(d - sample) < displaced)
            return Malformed(out);
        d -= displaced;
        std::memcpy(d, rec + 12, displaced);
        len += displaced;
        std::memcpy(out->digest, d, kDigestSize);
        // The digest leads the displaced bytes. Behind it, the remaining ones go back in front of
        // the picture and are part of the covered range.
        d += digestSize;
        len -= digestSize;
        if (!tailBehind(36)) return Malformed(out);
        out->check = AviCheckKind::Digest;
        break;
    }
    case fm::kRecordKeyFrameV4:
        if (!tailBehind(64)) return Malformed(out);
        // The record holds the raw head in its first 64 bytes, the tail count at 64, up to three
        // tail bytes, the trailer from 68 and the check from 76.
        TakeRaw(out, rec, rec + 68);
        std::memcpy(out->digest, rec + 76, kDigestSize);
        out->check = AviCheckKind::Digest;
        break;
    case fm::kRecordFrameOld:
        if (rec[7] & kAviFlagCheckWord) {
            if (!tailBehind(12)) return Malformed(out);
            out->checkWord = win::Load16(rec + 10, be);
            out->check = AviCheckKind::CheckWord;
        } else if (wrapped && !tailBehind(12)) {
            return Malformed(out);
        }
        break;
    case fm::kRecordFrameV4:
        if (rec[87] & kAviFlagCheckWord) {
            if (!tailBehind(64)) return Malformed(out);
            TakeRaw(out, rec, rec + 68);
            out->checkWord = win::Load16(rec + 76, be);
            out->check = AviCheckKind::CheckWord;
        } else if (wrapped && !tailBehind(64)) {
            return Malformed(out);
        }
        break;
    default: break;
    }
    // Added only now, since tailBehind has already counted the tail into the covered length.
    len += keptTail;
    const bool frameRecord = type != fm::kRecordTime;
    if (wrapped && frameRecord && !carriedWrapper && type != fm::kRecordKeyFrameOld) {
        // No wrapper came with the frame: one is made for the decoder, its
        // second word left as it lies.
        if (uint32_t(d - sample) < kWrapperSize) return Malformed(out);
        d -= kWrapperSize;
        // A frame of 1000 bytes gets the word 4032, which HoldsWrappedFrame reads back as 1008.
        // The covered range was set earlier and leaves this wrapper out.
        win::StoreLE32(d, (len + kWrapperSize) * 4);
        len += kWrapperSize;
    }
    // Time records are exempt, as they get no wrapper of their own above.
    if (wrapped && frameRecord && !HoldsWrappedFrame(d, len)) return Malformed(out);
    out->hasInfo = true;
    switch (type) {
    // The info sits 7 bytes before the record's flag byte: 96 for flags at 103 here, 80 for 87 in
    // the next case.
    case fm::kRecordKeyFrameV4: out->info = InfoFrom(rec + 96); break;
    case fm::kRecordFrameV4: out->info = InfoFrom(rec + 80); break;
    case fm::kRecordTime:
        // A time record holds a single 32-bit word, so the other info fields are zero and timeOnly
        // tells the caller so.
        out->info = AviPictureInfo{win::LoadLE32(rec), 0, 0, 0};
        out->timeOnly = true;
        break;
    default: out->info = InfoFrom(rec); break;
    }
    out->data = d;
    out->length = len;
}

}  // namespace tavelo
