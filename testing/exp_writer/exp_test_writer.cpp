#include "testing/exp_writer/exp_test_writer.h"

#include "common/md5/md5.h"

#include <algorithm>
#include <cstring>

namespace exp_writer {

namespace {

struct ModelRow {
    const char* name;
    int kind;
    bool bigEndian;
    uint32_t headerSize;
    bool hasInfo;
};

const ModelRow kRows[] = {
    {"TWNS255", 2, true, 48, false}, {"TK6855", 4, false, 48, true},  {"TK6857F", 4, false, 64, true},
    {"TK9855F", 2, true, 64, true},  {"TK2555", 5, true, 64, true},   {"TK9855", 2, true, 48, true},
    {"TK7555", 5, true, 64, true},   {"TPS4555", 5, false, 64, true}, {"TPM2555", 5, false, 64, true},
    {"TPW3555", 5, false, 64, true}, {"TPW9555", 5, false, 64, true}, {"QM7455", 5, true, 64, true},
    {"QM7355", 5, true, 64, true},   {"QM7855", 4, false, 48, true},
};

void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t width) {
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), width));
}

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint16_t CrcArcBitwise(const uint8_t* data, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
    }
    return crc;
}

CExpTestWriter::CExpTestWriter(const std::string& model, uint32_t version) : m_model(model), m_version(version) {
    for (const auto& row : kRows) {
        if (model == row.name) {
            m_bigEndian = row.bigEndian;
            m_headerSize = row.headerSize;
            m_kind = row.kind;
            m_hasInfo = row.hasInfo;
            return;
        }
    }
    // Unknown names are written as given, little-endian with 48-byte headers.
}

void CExpTestWriter::SetTag(const std::string& tag, const std::vector<uint8_t>& data) {
    m_tag = tag;
    m_tagData = data;
}

void CExpTestWriter::SetIpCameraNumber(uint32_t n) {
    m_tag = "IPCH";
    m_tagData.assign(4, 0);
    const bool be = m_kind == 5 && m_bigEndian;  // only kind-5 files store it in file order
    for (int i = 0; i < 4; ++i) m_tagData[i] = static_cast<uint8_t>(n >> (be ? 24 - 8 * i : 8 * i));
}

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

bool CExpTestWriter::HasCheckWords() const {
    if (!m_hasInfo) return false;
    if (m_version >= 3) return true;
    return m_version == 2 && !(m_kind == 2 && m_tag == "VERS");
}

size_t CExpTestWriter::RecordsOffset() const {
    if (!m_hasInfo) return 16;
    if (m_version <= 2) return 64;
    return m_version == 5 ? 932 : 928;
}

std::vector<uint8_t> CExpTestWriter::Bytes(std::vector<ExpWriterPlacement>* placements) const {
    std::vector<uint8_t> out(RecordsOffset(), 0);
    Put32(out, 0, m_countSet ? m_count : static_cast<uint32_t>(m_records.size()));
    PutText(out, 8, m_model, 8);

    if (m_hasInfo) {
        Put32(out, 16, m_version);
        Put32(out, 20, m_keyExtra);
        if (m_version <= 2) {
            PutText(out, 32, m_tag, 4);
            std::copy_n(m_tagData.begin(), std::min<size_t>(m_tagData.size(), 28), out.begin() + 36);
        } else {
            Put32(out, 32, m_channelMask);
            for (size_t i = 0; i < m_titles.size(); ++i) PutText(out, 36 + i * 32, m_titles[i], 31);
            Put32(out, 804, m_tzFlag);
            std::copy(m_tz.begin(), m_tz.end(), out.begin() + 808);
            PutText(out, 836, m_secondText, 12);
            Put32(out, 848, m_firstIpChannel);
            if (m_version == 5 && m_hasPassword) {
                PutLE32(out, 860, 1);
                g_md5.Digest(m_password.data(), m_password.size(), out.data() + 864);
            }
            if (m_version >= 4) g_md5.Digest(out.data(), 912, out.data() + 912);
            if (m_version == 5) Put32(out, 928, 0x5A5A0005);  // word no reader interprets
        }
    }

    const bool trailers = m_hasInfo && m_version >= 4;
    const bool words = HasCheckWords();
    uint32_t lastLink[3] = {0, 0, 0};
    uint32_t nextLink = 0x1000;
    if (placements) placements->clear();

    for (size_t n = 0; n < m_records.size(); ++n) {
        const ExpWriterRecord& r = m_records[n];
        ExpWriterPlacement place;
        std::vector<uint8_t> header(64, 0);
        Put32(header, 0, r.time);
        Put32(header, 4, r.micros);
        header[8] = r.type;
        header[9] = r.standard;
        header[10] = r.frameKind;
        Put32(header, 12, r.channel);
        Put32(header, 16, r.mode);
        Put32(header, 20, r.counter);
        Put32(header, 24, r.counter2);
        Put32(header, 28, static_cast<uint32_t>(r.payload.size()));
        Put32(header, 32, r.codedLength < 0 ? static_cast<uint32_t>(r.payload.size())
                                            : static_cast<uint32_t>(r.codedLength));
        Put32(header, 36, r.width);
        Put32(header, 40, r.height);
        if (m_headerSize == 64) {
            PutText(header, 48, r.codec, 8);
            Put16(header, 56, r.audioParam2);
            Put16(header, 58, r.audioParam1);
        }

        // Which check element follows: digest for key frames, a check word
        // for other video frames and, with trailers, for audio.
        enum { kNone, kDigest, kWord } element = kNone;
        if (r.type == 1) element = r.frameKind == 0 ? kDigest : (words ? kWord : kNone);
        else if (r.type == 2 && trailers) element = kWord;

        std::vector<uint8_t> trailer(8, 0);
        if (trailers) {
            const int stream = r.type == 1 ? 1 : (r.type == 2 ? 2 : 0);
            uint32_t previous = lastLink[stream];
            const uint32_t self = nextLink++;
            if (std::find(m_brokenLinks.begin(), m_brokenLinks.end(), n) != m_brokenLinks.end())
                previous = previous + 0x777;
            Put32(trailer, 0, previous);
            Put32(trailer, 4, self);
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
            check.resize(16);
            g_md5.Digest(covered.data(), covered.size(), check.data());
        } else if (element == kWord) {
            check.resize(2);
            Put16(check, 0, CrcArcBitwise(covered.data(), covered.size()));
        }

        place.header = out.size();
        out.insert(out.end(), header.begin(), header.begin() + m_headerSize);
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

std::vector<uint8_t> WrapKind4Frame(const std::vector<uint8_t>& unit, bool key) {
    const size_t padded = (unit.size() + 3) / 4 * 4;
    const uint32_t word = (uint32_t(padded + 8) << 2) | (key ? 0 : 0x40000000u);
    std::vector<uint8_t> out(padded + 8, 0);
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(word >> (8 * i));
    std::copy(unit.begin(), unit.end(), out.begin() + 8);
    return out;
}

}  // namespace exp_writer
