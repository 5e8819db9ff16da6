#pragma once
// The rules every reader of exported (.exp) files applies to their layout
// (common/exp_layout): the head, info block and extension as read, record
// headers and their normalisation, time pairs and differences, and the
// check elements.
#include "common/exp_layout/exp_layout.h"
#include "common/time_zone/time_zone_words.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo {

// The stored layout and the model table are shared with the export library
// and the tests' writer.
using namespace zr_exp;

// Limits of the places payloads are read into.
constexpr uint32_t kExpMaxVideoPayload = 15178753;
constexpr uint32_t kExpMaxAudioPayload = 8000;

constexpr size_t kExpFieldPayloadLength = offsetof(tagEXP_RECORD, dwLength);

inline uint32_t FromFileOrder32(uint32_t stored, bool bigEndian) {
    return bigEndian ? __builtin_bswap32(stored) : stored;
}
inline uint16_t FromFileOrder16(uint16_t stored, bool bigEndian) {
    return bigEndian ? __builtin_bswap16(stored) : stored;
}

// ---- Head, info block and extension --------------------------------------

enum class ExpHeadResult {
    Ok,
    ShortHead,
    UnknownModel,
    ShortInfo,
    BadVersion,
    ShortExtension,
};

struct ExpFileInfo {
    const ExpModel* model = nullptr;
    uint32_t dwRecordCount = 0;
    uint32_t dwVersion = 0;
    // 0 no info block, 1 versions 0-2, 2 version 3, 3 versions 4 and 5
    // (records with trailers, checks over header, payload and trailer).
    uint32_t dwGeneration = 0;
    bool bHasCheckWords = false;
    std::string infoTag;            // versions 0-2
    uint32_t dwIpCameraNumber = 0;  // "IPCH": 1 or 2, else 0
    std::string bankText1;          // "BANK" texts, 8-bit
    std::string bankText2;
    std::vector<std::string> titles;  // versions 3-5: 24 UTF-8 titles
    uint32_t dwTimeZoneFlag = 0;
    tagTimeZoneWords timeZone{};
    std::string secondText;
    uint32_t dwFirstIpChannel = 0;
    uint32_t dwPasswordFlag = 0;
    uint8_t passwordDigest[kExpDigestSize] = {};
    bool bHasHeadDigest = false;  // versions 4 and 5
    bool bHeadDigestOk = false;
    uint64_t qwRecordsOffset = 0;

    bool BigEndian() const { return model && model->bigEndian; }
    uint32_t HeaderSize() const { return model ? model->headerSize : 0; }
    bool PasswordProtected() const { return ExpHasPassword(dwVersion) && dwPasswordFlag == 1; }
};

// Interprets the first bytes of a file (up to kExpMaxPreamble of them).
ExpHeadResult ParseExpHead(const uint8_t* data, size_t size, ExpFileInfo& out);
const char* ExpHeadResultText(ExpHeadResult r);

// True when the MD5 of the password's bytes equals the stored digest; an
// all-zero stored digest matches nothing.
bool ExpPasswordMatches(const ExpFileInfo& info, std::string_view password);

// ---- Records --------------------------------------------------------------

struct ExpTimePair {
    uint32_t dwFirst;   // frame counter, or microseconds
    uint32_t dwSecond;  // second counter word, or seconds
    bool operator==(const ExpTimePair&) const = default;
};

// Field access on a normalised 64-byte header (fields in host order).
uint32_t ExpHeaderWord(const uint8_t* header, size_t offset);
inline uint8_t ExpHeaderType(const uint8_t* h) { return h[offsetof(tagEXP_RECORD, byType)]; }
inline uint8_t ExpHeaderFrameKind(const uint8_t* h) { return h[offsetof(tagEXP_RECORD, byFrameKind)]; }
inline uint8_t ExpHeaderStandard(const uint8_t* h) { return h[offsetof(tagEXP_RECORD, byStandard)]; }
inline uint32_t ExpHeaderLength(const uint8_t* h) { return ExpHeaderWord(h, offsetof(tagEXP_RECORD, dwLength)); }
std::string ExpHeaderCodecName(const uint8_t* h);

// Time pair of a normalised header under the file's time rule.
ExpTimePair ExpRecordTime(E_EXP_TIME_RULE rule, const uint8_t* header);

// -1 unclassified, 0 NTSC-type, 1 PAL-type.
int ClassifyVideoStandard(uint32_t width, uint32_t height);

// Milliseconds from an earlier pair to a later one. Under the frame-counter
// rule the counters' difference is taken as unsigned 32 bits, so a "later"
// pair that lies behind gives a large positive delay.
int64_t ExpTimeDifference(E_EXP_TIME_RULE rule, const ExpTimePair& earlier, const ExpTimePair& later,
                          uint32_t framePeriodMs);
// The same, with the counters' difference taken as signed 32 bits: negative
// when `later` lies behind `earlier`. For comparing two clocks (a picture
// against the sound being heard), where either may lead.
int64_t ExpSignedTimeDifference(E_EXP_TIME_RULE rule, const ExpTimePair& earlier, const ExpTimePair& later,
                                uint32_t framePeriodMs);

// Rewrites stored headers into host order and applies the model kind's
// timing rules. One object per open file; it keeps the frame period.
class CExpHeaderNormaliser {
public:
    explicit CExpHeaderNormaliser(const ExpModel* model = nullptr) { Reset(model); }
    void Reset(const ExpModel* model);
    // `header` holds the header as stored, zero-padded to 64 bytes.
    void Normalise(uint8_t header[kExpMaxRecordHeader]);
    uint32_t FramePeriodMs() const { return m_dwFramePeriod; }

private:
    const ExpModel* m_pModel = nullptr;
    uint32_t m_dwFramePeriod = 33;
    bool m_bHasVideoCounter = false;
    uint32_t m_dwVideoCounter = 0;
    uint32_t m_dwAudioBase = 0;
    uint32_t m_dwAudioCount = 0;
};

// What follows a record's header or payload to check it.
enum class ExpCheckElement { None, Digest, CheckWord };

// One rule for both the forward reader and the seeking scan: key frames
// carry a digest; every other video frame (kinds 1, 2 and above) carries a
// check word when the file has them; audio carries one in versions 4 and 5.
ExpCheckElement ExpCheckElementOf(const ExpFileInfo& info, uint8_t type, uint8_t frameKind);

// Payload words of kind-2 files are stored big-endian: reverses each group
// of four bytes, padding the data with zeros to a multiple of four.
void ExpReverseWords(std::vector<uint8_t>& data);
// The same from `in` into `out` (which may be `in`, with room for the
// padding); returns the padded length.
uint32_t ExpReverseWordsInto(const uint8_t* in, uint32_t length, uint8_t* out);

}  // namespace tavelo
