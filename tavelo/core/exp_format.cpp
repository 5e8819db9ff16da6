#include "tavelo/core/exp_format.h"

#include "common/md5/md5.h"
#include "platform/win/byte_order.h"

#include <cstring>

namespace tavelo {

namespace {

// Text field: 8-bit characters up to the first NUL, at most `width` bytes.
std::string FieldText(const uint8_t* p, size_t width) {
    size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

uint32_t LoadFile32(const uint8_t* p, bool bigEndian) { return win::Load32(p, bigEndian); }

constexpr size_t kCounterField = offsetof(tagEXP_RECORD, dwCounter);
constexpr size_t kCounter2Field = offsetof(tagEXP_RECORD, dwCounter2);

}  // namespace

ExpHeadResult ParseExpHead(const uint8_t* data, size_t size, ExpFileInfo& out) {
    out = ExpFileInfo{};
    if (!data || size < kExpHeadSize) return ExpHeadResult::ShortHead;
    out.model = FindExpModel(data + kExpModelOffset);
    if (!out.model) return ExpHeadResult::UnknownModel;
    const bool be = out.model->bigEndian;
    out.dwRecordCount = LoadFile32(data + kExpRecordCountOffset, be);

    if (!out.model->hasInfo) {
        out.dwGeneration = 0;
        out.qwRecordsOffset = ExpRecordsOffset(false, 0);
        return ExpHeadResult::Ok;
    }

    if (size < kExpHeadSize + kExpInfoSize) return ExpHeadResult::ShortInfo;
    out.dwVersion = LoadFile32(data + kExpVersionOffset, be);
    if (out.dwVersion > kExpMaxVersion) return ExpHeadResult::BadVersion;

    if (!ExpHasExtension(out.dwVersion)) {
        out.dwGeneration = 1;
        out.infoTag = FieldText(data + kExpTagOffset, sizeof(tagEXP_INFO::szTag));
        const uint8_t* tagData = data + kExpTagDataOffset;
        if (out.infoTag == "IPCH") {
            // Taken in the file's order only in kind-5 files.
            const uint32_t n = out.model->kind == EXP_MODEL_H264 ? LoadFile32(tagData, be) : win::LoadLE32(tagData);
            if (n == 1 || n == 2) out.dwIpCameraNumber = n;
        } else if (out.infoTag == "BANK") {
            out.bankText1 = FieldText(tagData, kExpBankText1Width);
            out.bankText2 = FieldText(tagData + kExpBankText1Width, kExpBankText2Width);
        }
        const bool versWithoutWords =
            out.dwVersion == 2 && out.model->kind == EXP_MODEL_MPEG4_PREFIXED && out.infoTag == "VERS";
        out.bHasCheckWords = out.dwVersion == 2 && !versWithoutWords;
        out.qwRecordsOffset = ExpRecordsOffset(true, out.dwVersion);
        return ExpHeadResult::Ok;
    }

    const size_t recordsAt = ExpRecordsOffset(true, out.dwVersion);
    if (size < recordsAt) return ExpHeadResult::ShortExtension;
    out.dwGeneration = out.dwVersion == 3 ? 2 : 3;
    out.bHasCheckWords = true;
    for (size_t i = 0; i < kExpTitleCount; ++i)
        out.titles.push_back(FieldText(data + kExpTitlesOffset + i * kExpTitleWidth, kExpTitleWidth));
    out.dwTimeZoneFlag = LoadFile32(data + kExpTimeZoneFlagOffset, be);
    out.timeZone = LoadTimeZoneWords(data + kExpTimeZoneOffset);
    out.secondText = FieldText(data + kExpSecondTextOffset, kExpSecondTextWidth);
    out.dwFirstIpChannel = LoadFile32(data + kExpFirstIpChannelOffset, be);
    if (ExpHasPassword(out.dwVersion)) {
        out.dwPasswordFlag = win::LoadLE32(data + kExpPasswordFlagOffset);
        std::memcpy(out.passwordDigest, data + kExpPasswordDigestOffset, kExpDigestSize);
    }
    if (ExpHasHeadDigest(out.dwVersion)) {
        out.bHasHeadDigest = true;
        const auto digest = g_md5.Digest(data, kExpHeadDigestOffset);
        out.bHeadDigestOk = std::memcmp(digest.data(), data + kExpHeadDigestOffset, kExpDigestSize) == 0;
    }
    out.qwRecordsOffset = recordsAt;
    return ExpHeadResult::Ok;
}

const char* ExpHeadResultText(ExpHeadResult r) {
    switch (r) {
    case ExpHeadResult::Ok: return "ok";
    case ExpHeadResult::ShortHead: return "head cut short";
    case ExpHeadResult::UnknownModel: return "unknown model";
    case ExpHeadResult::ShortInfo: return "info block cut short";
    case ExpHeadResult::BadVersion: return "version above 5";
    case ExpHeadResult::ShortExtension: return "extension cut short";
    }
    return "?";
}

bool ExpPasswordMatches(const ExpFileInfo& info, std::string_view password) {
    static const uint8_t kZero[kExpDigestSize] = {};
    if (std::memcmp(info.passwordDigest, kZero, kExpDigestSize) == 0) return false;
    const auto digest = g_md5.Digest(password.data(), password.size());
    return std::memcmp(digest.data(), info.passwordDigest, kExpDigestSize) == 0;
}

uint32_t ExpHeaderWord(const uint8_t* header, size_t offset) { return win::LoadLE32(header + offset); }

std::string ExpHeaderCodecName(const uint8_t* h) {
    return FieldText(h + offsetof(tagEXP_RECORD, szCodec), sizeof(tagEXP_RECORD::szCodec));
}

ExpTimePair ExpRecordTime(E_EXP_TIME_RULE rule, const uint8_t* header) {
    if (rule == EXP_TIME_SECONDS_MICROS && ExpHeaderType(header) == EXP_RECORD_VIDEO)
        return {ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwMicros)),
                ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwTime))};
    return {ExpHeaderWord(header, kCounterField), ExpHeaderWord(header, kCounter2Field)};
}

int ClassifyVideoStandard(uint32_t w, uint32_t h) {
    const bool full = w == 704 || w == 640 || w == 720;
    const bool half = w == 352 || w == 320 || w == 360;
    if ((full && (h == 576 || h == 288)) || (half && h == 288)) return 1;
    if ((full && (h == 480 || h == 240)) || (half && h == 240)) return 0;
    if (w != 0 && w < 2593 && h != 0 && h < 1953) return 0;
    return -1;
}

namespace {

int64_t TimeDifference(E_EXP_TIME_RULE rule, const ExpTimePair& earlier, const ExpTimePair& later,
                       uint32_t framePeriodMs, bool signedCounters) {
    if (rule == EXP_TIME_FRAME_COUNTER) {
        if (earlier.dwFirst == 0 || later.dwFirst == 0) return 0;
        const uint32_t frames = later.dwFirst - earlier.dwFirst;
        const int64_t count = signedCounters ? int64_t(static_cast<int32_t>(frames)) : int64_t(frames);
        return count * framePeriodMs;
    }
    const ExpTimePair zero{};
    if (earlier == zero || later == zero) return 0;
    const int64_t seconds = static_cast<int64_t>(later.dwSecond) - earlier.dwSecond;
    if (seconds > 10 || seconds < -10) return 0;
    const int64_t micros = static_cast<int64_t>(later.dwFirst) - earlier.dwFirst;
    return seconds * 1000 + micros / 1000;
}

}  // namespace

int64_t ExpTimeDifference(E_EXP_TIME_RULE rule, const ExpTimePair& earlier, const ExpTimePair& later,
                          uint32_t framePeriodMs) {
    return TimeDifference(rule, earlier, later, framePeriodMs, false);
}

int64_t ExpSignedTimeDifference(E_EXP_TIME_RULE rule, const ExpTimePair& earlier, const ExpTimePair& later,
                                uint32_t framePeriodMs) {
    return TimeDifference(rule, earlier, later, framePeriodMs, true);
}

void CExpHeaderNormaliser::Reset(const ExpModel* model) {
    m_pModel = model;
    m_dwFramePeriod = 33;
    m_bHasVideoCounter = false;
    m_dwVideoCounter = 0;
    m_dwAudioBase = 0;
    m_dwAudioCount = 0;
}

void CExpHeaderNormaliser::Normalise(uint8_t header[kExpMaxRecordHeader]) {
    if (!m_pModel) return;
    const E_EXP_MODEL_KIND kind = m_pModel->kind;
    const uint8_t type = ExpHeaderType(header);

    if (kind == EXP_MODEL_MPEG4_PREFIXED || kind == EXP_MODEL_H264) {
        for (size_t off : kExpRecordWords) win::StoreLE32(header + off, LoadFile32(header + off, m_pModel->bigEndian));
        if (kind == EXP_MODEL_H264 && type == EXP_RECORD_AUDIO) {
            win::StoreLE32(header + kCounterField, ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwMicros)));
            win::StoreLE32(header + kCounter2Field, ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwTime)));
        }
    } else if (kind == EXP_MODEL_H264_WRAPPED && type == EXP_RECORD_VIDEO) {
        const uint32_t counter = ExpHeaderWord(header, kCounterField);
        if (m_bHasVideoCounter && counter == m_dwVideoCounter) {
            // A repeated counter plays one frame period after the previous one.
            ++m_dwVideoCounter;
            win::StoreLE32(header + kCounterField, m_dwVideoCounter);
        } else {
            m_dwVideoCounter = counter;
        }
        m_bHasVideoCounter = true;
    } else if (kind == EXP_MODEL_H264_WRAPPED && type == EXP_RECORD_AUDIO) {
        const uint32_t step = m_dwFramePeriod == 40 ? 5 : 6;
        const uint32_t counter = ExpHeaderWord(header, kCounterField);
        if (m_dwAudioCount == 0) {
            m_dwAudioBase = counter;
            m_dwAudioCount = 1;
        } else {
            const uint32_t expected = m_dwAudioCount * step + m_dwAudioBase;
            if (counter > expected) {
                m_dwAudioBase = counter;
                m_dwAudioCount = 1;
            } else {
                win::StoreLE32(header + kCounterField, expected);
                ++m_dwAudioCount;
            }
        }
    }

    if (type == EXP_RECORD_VIDEO) {
        const int standard = ClassifyVideoStandard(ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwWidth)),
                                                   ExpHeaderWord(header, offsetof(tagEXP_RECORD, dwHeight)));
        if (standard == 1) {
            m_dwFramePeriod = 40;
            header[offsetof(tagEXP_RECORD, byStandard)] = 1;
        } else if (standard == 0) {
            m_dwFramePeriod = 33;
            header[offsetof(tagEXP_RECORD, byStandard)] = 0;
        }
    }
}

ExpCheckElement ExpCheckElementOf(const ExpFileInfo& info, uint8_t type, uint8_t frameKind) {
    if (type == EXP_RECORD_VIDEO) {
        if (frameKind == EXP_FRAME_KEY) return ExpCheckElement::Digest;
        return info.bHasCheckWords ? ExpCheckElement::CheckWord : ExpCheckElement::None;
    }
    if (type == EXP_RECORD_AUDIO && info.dwGeneration == 3 && info.bHasCheckWords) return ExpCheckElement::CheckWord;
    return ExpCheckElement::None;
}

void ExpReverseWords(std::vector<uint8_t>& data) {
    const size_t length = data.size();
    data.resize((length + 3) / 4 * 4, 0);
    ExpReverseWordsInto(data.data(), uint32_t(length), data.data());
}

uint32_t ExpReverseWordsInto(const uint8_t* in, uint32_t length, uint8_t* out) {
    const uint32_t padded = (length + 3) & ~3u;
    if (out != in) std::memcpy(out, in, length);
    std::memset(out + length, 0, padded - length);
    for (uint32_t i = 0; i < padded; i += 4) {
        std::swap(out[i], out[i + 3]);
        std::swap(out[i + 1], out[i + 2]);
    }
    return padded;
}

}  // namespace tavelo
