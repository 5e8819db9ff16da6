#include "tavelo/core/exp_reader.h"

#include "platform/win/byte_order.h"

#include <cstring>

namespace tavelo {

uint32_t ExpRecord::LinkPrevious(bool bigEndian) const {
    return win::Load32(trailer + offsetof(tagEXP_LINKS, dwPrevious), bigEndian);
}
uint32_t ExpRecord::LinkThis(bool bigEndian) const {
    return win::Load32(trailer + offsetof(tagEXP_LINKS, dwThis), bigEndian);
}

const char* ExpDamageText(ExpDamage d) {
    switch (d) {
    case ExpDamage::None: return "none";
    case ExpDamage::PayloadCutShort: return "payload cut short";
    case ExpDamage::PayloadTooLarge: return "payload too large";
    case ExpDamage::CodedLengthTooLarge: return "picture length exceeds payload";
    case ExpDamage::TrailerCutShort: return "trailer cut short";
    case ExpDamage::CheckCutShort: return "check element cut short";
    case ExpDamage::ReadError: return "read error";
    }
    return "?";
}

bool IsCutShort(ExpDamage d) {
    return d == ExpDamage::PayloadCutShort || d == ExpDamage::TrailerCutShort || d == ExpDamage::CheckCutShort;
}

ExpHeadResult CExpReader::Open() {
    m_dwOrdinal = 0;
    m_bStopped = false;
    m_bEndedInHeader = false;
    ResetLinks();
    uint8_t preamble[kExpMaxPreamble] = {};
    size_t got = 0;
    if (m_source.Seek(0)) got = m_source.Read(preamble, sizeof preamble);
    const ExpHeadResult r = ParseExpHead(preamble, got, m_info);
    if (r != ExpHeadResult::Ok) return r;
    m_normaliser.Reset(m_info.model);
    if (!m_source.Seek(m_info.qwRecordsOffset)) return ExpHeadResult::ShortHead;
    return r;
}

bool CExpReader::Rewind() {
    ResetLinks();
    m_bEndedInHeader = false;
    m_normaliser.Reset(m_info.model);
    m_dwOrdinal = 0;
    m_bStopped = false;
    return m_info.model && m_source.Seek(m_info.qwRecordsOffset);
}

bool CExpReader::SeekRecord(uint64_t position) {
    m_bStopped = false;
    m_bEndedInHeader = false;
    return m_info.model && position >= m_info.qwRecordsOffset && m_source.Seek(position);
}

ExpReadResult CExpReader::ReadRecord(ExpRecord& rec) {
    // The payload's storage is kept for the next record.
    std::vector<uint8_t> storage = std::move(rec.payload);
    storage.clear();
    rec = ExpRecord{};
    rec.payload = std::move(storage);
    if (!m_info.model || m_bStopped) return ExpReadResult::End;
    const size_t headerSize = m_info.HeaderSize();
    const bool be = m_info.BigEndian();
    rec.dwOrdinal = m_dwOrdinal;
    rec.qwPosition = m_source.Tell();
    const size_t got = m_source.Read(rec.stored, headerSize);
    if (got != headerSize) {
        m_bEndedInHeader = got > 0;
        return ExpReadResult::End;
    }
    ++m_dwOrdinal;

    std::memcpy(rec.header, rec.stored, sizeof rec.header);
    m_normaliser.Normalise(rec.header);
    rec.type = ExpHeaderType(rec.header);
    rec.frameKind = ExpHeaderFrameKind(rec.header);
    rec.dwLength = ExpHeaderLength(rec.header);
    rec.time = ExpRecordTime(m_info.model->timeRule, rec.header);

    auto damaged = [&](ExpDamage d) {
        rec.damage = d;
        m_bStopped = true;
        return ExpReadResult::Damaged;
    };
    auto readElement = [&]() {
        if (rec.element == ExpCheckElement::Digest) return ReadExact(rec.digest, kExpDigestSize);
        if (rec.element == ExpCheckElement::CheckWord) {
            uint8_t word[kExpCheckWordSize];
            if (!ReadExact(word, sizeof word)) return false;
            rec.wCheck = win::Load16(word, be);
        }
        return true;
    };

    const bool known = rec.type == EXP_RECORD_VIDEO || rec.type == EXP_RECORD_AUDIO;
    const bool trailers = m_info.dwGeneration == 3;
    rec.element = known ? ExpCheckElementOf(m_info, rec.type, rec.frameKind) : ExpCheckElement::None;

    // Older layouts put the check element between header and payload.
    if (!trailers && !readElement()) return damaged(ExpDamage::CheckCutShort);

    if (rec.dwLength > m_source.Left()) return damaged(ExpDamage::PayloadCutShort);
    if (!known) {
        if (!m_source.Seek(m_source.Tell() + rec.dwLength)) return damaged(ExpDamage::ReadError);
    } else {
        const uint32_t room = rec.type == EXP_RECORD_VIDEO ? kExpMaxVideoPayload : kExpMaxAudioPayload;
        if (rec.dwLength > room) return damaged(ExpDamage::PayloadTooLarge);
        if (rec.type == EXP_RECORD_VIDEO &&
            ExpHeaderWord(rec.header, offsetof(tagEXP_RECORD, dwCodedLength)) > rec.dwLength)
            return damaged(ExpDamage::CodedLengthTooLarge);
        rec.payload.resize(rec.dwLength);
        if (!ReadExact(rec.payload.data(), rec.dwLength)) return damaged(ExpDamage::ReadError);
    }

    if (trailers) {
        if (!ReadExact(rec.trailer, kExpTrailerSize)) return damaged(ExpDamage::TrailerCutShort);
        rec.bHasTrailer = true;
        if (!readElement()) return damaged(ExpDamage::CheckCutShort);
    }
    return ExpReadResult::Record;
}

ExpCheckResult CExpReader::CheckRecord(const ExpRecord& rec) {
    if (rec.damage != ExpDamage::None || rec.element == ExpCheckElement::None) return ExpCheckResult::NotChecked;
    if (rec.bHasTrailer) {
        // Links are compared as stored, so no byte order applies.
        uint32_t& link = rec.type == EXP_RECORD_AUDIO ? m_dwAudioLink : m_dwVideoLink;
        const uint32_t previous = win::LoadLE32(rec.trailer + offsetof(tagEXP_LINKS, dwPrevious));
        const bool linkOk = link == 0 || link == previous;
        link = win::LoadLE32(rec.trailer + offsetof(tagEXP_LINKS, dwThis));
        if (!linkOk) return ExpCheckResult::LinkBroken;
    }
    ExpCheckedBytes bytes;
    bytes.stored = rec.stored;
    bytes.payload = rec.payload.data();
    bytes.payloadSize = rec.payload.size();
    bytes.trailer = rec.bHasTrailer ? rec.trailer : nullptr;
    return CheckExpRecordBytes(rec.element, bytes, rec.digest, rec.wCheck);
}

ExpReadResult CExpReader::Walk(const std::function<void(const ExpRecord&, ExpCheckResult)>& report) {
    ExpRecord rec;
    CExpAudioRepeats repeats;
    for (;;) {
        const ExpReadResult r = ReadRecord(rec);
        if (r == ExpReadResult::End) return r;
        if (r == ExpReadResult::Damaged) {
            report(rec, ExpCheckResult::NotChecked);
            return r;
        }
        if (rec.type == EXP_RECORD_AUDIO && repeats.IsRepeat(m_info.model->timeRule, rec.time)) {
            report(rec, ExpCheckResult::Repeated);
            continue;
        }
        report(rec, CheckRecord(rec));
    }
}

}  // namespace tavelo
