/*
 * Collects header settings and records, then lays out a complete export file in one pass when
 * Bytes is called. The constructor looks the model up to fix byte order, header size and kind, and
 * these together with the version decide which header fields, check elements and trailers are
 * written. The setters only store values, so their order against Add does not matter, and Bytes
 * changes no member and can be called again. Each record passes through the same steps: header,
 * link trailer, check over the covered bytes, then output.
 */
#include "testing/exp_writer/exp_test_writer.h"

#include "common/exp_layout/exp_layout.h"
#include "common/md5/md5.h"

#include <algorithm>
#include <cstring>

namespace exp_writer {

namespace {

using namespace zr_exp;

// Text longer than the field is cut and gets no terminator; shorter text relies on the buffer
// being zeroed already.
void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t width) {
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), width));
}

// Little-endian whatever the model, unlike Put32, which follows the file's byte order.
void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Starts from 0 and takes the low bit first, hence the reflected polynomial 0xA001. The text
// "123456789" gives 0xBB3D.
uint16_t CrcArcBitwise(const uint8_t* data, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
    }
    return crc;
}

CExpTestWriter::CExpTestWriter(const std::string& model, uint32_t version)
    : m_model(model), m_version(version), m_headerSize(kExpShortRecordHeader) {
    // Unknown names are written as given, little-endian with 48-byte headers.
    if (model.size() > kExpModelNameSize) return;
    // The lookup gets the name in a zero-padded array of the full field width, not the bare
    // string.
    uint8_t name[kExpModelNameSize] = {};
    std::memcpy(name, model.data(), model.size());
    if (const ExpModel* row = FindExpModel(name)) {
        m_bigEndian = row->bigEndian;
        m_headerSize = row->headerSize;
        m_kind = int(row->kind);
        m_hasInfo = row->hasInfo;
    }
}

void CExpTestWriter::SetTag(const std::string& tag, const std::vector<uint8_t>& data) {
    m_tag = tag;
    m_tagData = data;
}

// Replaces whatever SetTag stored, and a later SetTag replaces this. The number 5 becomes 05 00 00
// 00, or 00 00 00 05 in the big-endian case.
void CExpTestWriter::SetIpCameraNumber(uint32_t n) {
    m_tag = "IPCH";
    m_tagData.assign(4, 0);
    const bool be = m_kind == EXP_MODEL_H264 && m_bigEndian;  // only kind-5 files store it in file order
    for (int i = 0; i < 4; ++i) m_tagData[i] = static_cast<uint8_t>(n >> (be ? 24 - 8 * i : 8 * i));
}

// There are 24 titles; at() throws std::out_of_range for a channel beyond them.
void CExpTestWriter::SetTitle(size_t channel, const std::string& title) { m_titles.at(channel) = title; }

void CExpTestWriter::SetTimeZone(uint32_t flag, const std::array<uint8_t, 28>& words) {
    m_tzFlag = flag;
    m_tz = words;
}

void CExpTestWriter::SetSecondText(const std::string& text) { m_secondText = text; }
void CExpTestWriter::SetFirstIpChannel(uint32_t channel) { m_firstIpChannel = channel; }

void CExpTestWriter::SetPassword(const std::string& password) {
    m_hasPassword = true;
    m_password = password;
}

void CExpTestWriter::SetRecordCount(uint32_t count) {
    // A flag of its own, so that a stored count of 0 can be asked for too.
    m_countSet = true;
    m_count = count;
}

void CExpTestWriter::BreakLinkAt(size_t ordinal) { m_brokenLinks.push_back(ordinal); }

void CExpTestWriter::Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) const {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (m_bigEndian ? 24 - 8 * i : 8 * i));
}

void CExpTestWriter::Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) const {
    out[at] = static_cast<uint8_t>(m_bigEndian ? v >> 8 : v);
    out[at + 1] = static_cast<uint8_t>(m_bigEndian ? v : v >> 8);
}

// Tells whether video frames other than key frames get a check word. Files without the info block
// have none, versions with the extension do, and of the rest only version 2 does, unless a
// prefixed MPEG-4 file carries the "VERS" tag.
bool CExpTestWriter::HasCheckWords() const {
    if (!m_hasInfo) return false;
    if (ExpHasExtension(m_version)) return true;
    return m_version == 2 && !(m_kind == EXP_MODEL_MPEG4_PREFIXED && m_tag == "VERS");
}

size_t CExpTestWriter::RecordsOffset() const { return ExpRecordsOffset(m_hasInfo, m_version); }

std::vector<uint8_t> CExpTestWriter::Bytes(std::vector<ExpWriterPlacement>* placements) const {
    std::vector<uint8_t> out(RecordsOffset(), 0);
    Put32(out, kExpRecordCountOffset, m_countSet ? m_count : static_cast<uint32_t>(m_records.size()));
    PutText(out, kExpModelOffset, m_model, kExpModelNameSize);

    if (m_hasInfo) {
        Put32(out, kExpVersionOffset, m_version);
        Put32(out, kExpKeyFrameExtraOffset, m_keyExtra);
        // The tag and the extension exclude each other: a tag set for a version with the extension
        // never reaches the file.
        if (!ExpHasExtension(m_version)) {
            PutText(out, kExpTagOffset, m_tag, sizeof(tagEXP_INFO::szTag));
            std::copy_n(m_tagData.begin(), std::min(m_tagData.size(), kExpTagDataSize),
                        out.begin() + kExpTagDataOffset);
        } else {
            Put32(out, kExpChannelMaskOffset, m_channelMask);
            // One byte less than the width, so a long title still ends in a zero.
            for (size_t i = 0; i < m_titles.size(); ++i)
                PutText(out, kExpTitlesOffset + i * kExpTitleWidth, m_titles[i], kExpTitleWidth - 1);
            Put32(out, kExpTimeZoneFlagOffset, m_tzFlag);
            std::copy(m_tz.begin(), m_tz.end(), out.begin() + kExpTimeZoneOffset);
            PutText(out, kExpSecondTextOffset, m_secondText, kExpSecondTextWidth);
            Put32(out, kExpFirstIpChannelOffset, m_firstIpChannel);
            if (ExpHasPassword(m_version) && m_hasPassword) {
                PutLE32(out, kExpPasswordFlagOffset, 1);
                g_md5.Digest(m_password.data(), m_password.size(), out.data() + kExpPasswordDigestOffset);
            }
            // The digest covers every byte in front of its own place, so the fields there must be
            // filled in before this step.
            if (ExpHasHeadDigest(m_version))
                g_md5.Digest(out.data(), kExpHeadDigestOffset, out.data() + kExpHeadDigestOffset);
            if (ExpHasVersionWord(m_version))
                Put32(out, kExpVersionWordOffset, 0x5A5A0005);  // word no reader interprets
        }
    }

    const bool trailers = m_hasInfo && ExpHasTrailers(m_version);
    const bool words = HasCheckWords();
    // Each stream has its own chain (0 other, 1 video, 2 audio), but all draw from one counter.
    // For video, audio, video the records get 0x1000, 0x1001 and 0x1002; the third points back to
    // 0x1000 and the first two to 0.
    uint32_t lastLink[3] = {0, 0, 0};
    uint32_t nextLink = 0x1000;
    if (placements) placements->clear();

    for (size_t n = 0; n < m_records.size(); ++n) {
        const ExpWriterRecord& r = m_records[n];
        ExpWriterPlacement place;
        // Built at the largest size even for models that store less, because the check with
        // trailers covers the full size.
        std::vector<uint8_t> header(kExpMaxRecordHeader, 0);
        Put32(header, offsetof(tagEXP_RECORD, dwTime), r.time);
        Put32(header, offsetof(tagEXP_RECORD, dwMicros), r.micros);
        header[offsetof(tagEXP_RECORD, byType)] = r.type;
        header[offsetof(tagEXP_RECORD, byStandard)] = r.standard;
        header[offsetof(tagEXP_RECORD, byFrameKind)] = r.frameKind;
        Put32(header, offsetof(tagEXP_RECORD, dwChannel), r.channel);
        Put32(header, offsetof(tagEXP_RECORD, dwMode), r.mode);
        Put32(header, offsetof(tagEXP_RECORD, dwCounter), r.counter);
        Put32(header, offsetof(tagEXP_RECORD, dwCounter2), r.counter2);
        Put32(header, offsetof(tagEXP_RECORD, dwLength), static_cast<uint32_t>(r.payload.size()));
        Put32(header, offsetof(tagEXP_RECORD, dwCodedLength),
              r.codedLength < 0 ? static_cast<uint32_t>(r.payload.size()) : static_cast<uint32_t>(r.codedLength));
        Put32(header, offsetof(tagEXP_RECORD, dwWidth), r.width);
        Put32(header, offsetof(tagEXP_RECORD, dwHeight), r.height);
        // The codec name and audio parameters lie in the part that short headers do not store.
        if (m_headerSize == kExpMaxRecordHeader) {
            PutText(header, offsetof(tagEXP_RECORD, szCodec), r.codec, sizeof(tagEXP_RECORD::szCodec));
            Put16(header, offsetof(tagEXP_RECORD, wAudioParam2), r.audioParam2);
            Put16(header, offsetof(tagEXP_RECORD, wAudioParam1), r.audioParam1);
        }

        // Which check element follows: digest for key frames, a check word
        // for other video frames and, with trailers, for audio.
        enum { kNone, kDigest, kWord } element = kNone;
        if (r.type == EXP_RECORD_VIDEO) element = r.frameKind == EXP_FRAME_KEY ? kDigest : (words ? kWord : kNone);
        else if (r.type == EXP_RECORD_AUDIO && trailers) element = kWord;

        std::vector<uint8_t> trailer(kExpTrailerSize, 0);
        if (trailers) {
            const int stream = r.type == EXP_RECORD_VIDEO ? 1 : (r.type == EXP_RECORD_AUDIO ? 2 : 0);
            uint32_t previous = lastLink[stream];
            const uint32_t self = nextLink++;
            // Only this record's back link is off. Its own number still goes into lastLink, so the
            // next record of the stream links correctly.
            if (std::find(m_brokenLinks.begin(), m_brokenLinks.end(), n) != m_brokenLinks.end())
                previous = previous + 0x777;
            Put32(trailer, offsetof(tagEXP_LINKS, dwPrevious), previous);
            Put32(trailer, offsetof(tagEXP_LINKS, dwThis), self);
            lastLink[stream] = self;
        }

        std::vector<uint8_t> covered;
        if (trailers) {
            covered = header;  // the header as stored, zero-padded to 64
            covered.insert(covered.end(), r.payload.begin(), r.payload.end());
            covered.insert(covered.end(), trailer.begin(), trailer.end());
        } else {
            covered = r.payload;
        }
        std::vector<uint8_t> check;
        if (element == kDigest) {
            check.resize(kExpDigestSize);
            g_md5.Digest(covered.data(), covered.size(), check.data());
        } else if (element == kWord) {
            check.resize(kExpCheckWordSize);
            // The check word is stored in the file's byte order, while a digest is plain bytes.
            Put16(check, 0, CrcArcBitwise(covered.data(), covered.size()));
        }

        place.header = out.size();
        out.insert(out.end(), header.begin(), header.begin() + m_headerSize);
        // Without trailers the check stands between header and payload; with them it comes last,
        // after the trailer it covers. Each offset is taken just before its part is appended.
        if (!trailers) {
            if (!check.empty()) place.check = out.size();
            out.insert(out.end(), check.begin(), check.end());
            place.payload = out.size();
            out.insert(out.end(), r.payload.begin(), r.payload.end());
        } else {
            place.payload = out.size();
            out.insert(out.end(), r.payload.begin(), r.payload.end());
            place.trailer = out.size();
            out.insert(out.end(), trailer.begin(), trailer.end());
            if (!check.empty()) place.check = out.size();
            out.insert(out.end(), check.begin(), check.end());
        }
        if (placements) placements->push_back(place);
    }
    return out;
}

// Zero bytes pad the unit to whole words, and the second wrapper word stays 0. A unit of 10 bytes
// is padded to 12, so the wrapped length is 20 and the first word 0x50, or 0x40000050 when it is
// not a key frame.
std::vector<uint8_t> WrapKind4Frame(const std::vector<uint8_t>& unit, bool key) {
    const size_t padded = (unit.size() + 3) / 4 * 4;
    const uint32_t word = (uint32_t(padded + 8) << 2) | (key ? 0 : 0x40000000u);
    std::vector<uint8_t> out(padded + 8, 0);
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(word >> (8 * i));
    std::copy(unit.begin(), unit.end(), out.begin() + 8);
    return out;
}

}  // namespace exp_writer
