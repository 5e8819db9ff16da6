#pragma once
// Test-side writer of exported (.exp) files. It lays the bytes out by the
// shared layout and model table (common/exp_layout), independently of the
// export library's writer and the readers, and computes the digests, check
// words, links and head digest a recorder would store.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace exp_writer {

struct ExpWriterRecord {
    uint8_t type = 1;  // 1 video, 2 audio, anything else is skipped by readers
    uint8_t standard = 0;
    uint8_t frameKind = 0;  // 0 key frame
    uint32_t time = 0;      // seconds
    uint32_t micros = 0;    // microseconds (seconds-and-microseconds models)
    uint32_t counter = 0;   // frame counter (frame-counter models)
    uint32_t counter2 = 0;
    uint32_t channel = 0;
    uint32_t mode = 1;
    uint32_t width = 352;
    uint32_t height = 240;
    int64_t codedLength = -1;  // -1: the payload length
    std::string codec;         // 64-byte headers only
    uint16_t audioParam1 = 0;
    uint16_t audioParam2 = 0;
    std::vector<uint8_t> payload;
};

// Where the writer put one record, for tests that alter bytes.
struct ExpWriterPlacement {
    size_t header = 0;
    size_t payload = 0;
    size_t trailer = 0;  // 0 when the record has none
    size_t check = 0;    // 0 when the record has no check element
};

class CExpTestWriter {
public:
    // `model` must be one of the stored model names.
    CExpTestWriter(const std::string& model, uint32_t version);

    void SetTag(const std::string& tag, const std::vector<uint8_t>& data = {});
    void SetIpCameraNumber(uint32_t n);  // writes the "IPCH" tag
    void SetTitle(size_t channel, const std::string& title);
    void SetTimeZone(uint32_t flag, const std::array<uint8_t, 28>& words);
    void SetSecondText(const std::string& text);
    void SetFirstIpChannel(uint32_t channel);
    // Versions 3-5: the word at 32, bit n for channel n of the export.
    void SetChannelMask(uint32_t mask) { m_channelMask = mask; }
    void SetPassword(const std::string& password);
    // The info block's word at 20: bytes in front of key-frame payloads.
    void SetKeyFrameExtra(uint32_t bytes) { m_keyExtra = bytes; }
    // The stored record count; by default the number of records added.
    void SetRecordCount(uint32_t count);
    // Record `ordinal` gets a previous-link that does not continue its
    // stream's chain (its digest is still computed over what is stored).
    void BreakLinkAt(size_t ordinal);

    void Add(const ExpWriterRecord& record) { m_records.push_back(record); }

    bool BigEndian() const { return m_bigEndian; }
    uint32_t HeaderSize() const { return m_headerSize; }
    size_t RecordsOffset() const;

    // The whole file; `placements` receives where each record lies.
    std::vector<uint8_t> Bytes(std::vector<ExpWriterPlacement>* placements = nullptr) const;

private:
    void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) const;
    void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) const;
    bool HasCheckWords() const;

    std::string m_model;
    uint32_t m_version;
    bool m_bigEndian = false;
    uint32_t m_headerSize;
    int m_kind = 0;
    bool m_hasInfo = true;

    std::string m_tag;
    std::vector<uint8_t> m_tagData;
    std::vector<std::string> m_titles = std::vector<std::string>(24);
    uint32_t m_tzFlag = 0;
    std::array<uint8_t, 28> m_tz{};
    std::string m_secondText;
    uint32_t m_firstIpChannel = 0;
    uint32_t m_channelMask = 0;
    uint32_t m_keyExtra = 0;
    bool m_hasPassword = false;
    std::string m_password;
    bool m_countSet = false;
    uint32_t m_count = 0;
    std::vector<size_t> m_brokenLinks;
    std::vector<ExpWriterRecord> m_records;
};

// An H.264 access unit in the 8-byte frame wrapper of kind-4 recorders:
// the first word holds the wrapped length (whole 4-byte words) shifted
// left by 2, with bit 30 set on frames that are not key frames.
std::vector<uint8_t> WrapKind4Frame(const std::vector<uint8_t>& unit, bool key);

// CRC-16/ARC computed bit by bit.
uint16_t CrcArcBitwise(const uint8_t* data, size_t length);

}  // namespace exp_writer
