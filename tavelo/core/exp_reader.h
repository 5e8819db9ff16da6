#pragma once
// Walks the records of an exported file one by one, bounds-checking every
// stored length, and checks each record's digest or check word and, where
// records carry trailers, the link chain of its stream.
#include "tavelo/core/exp_format.h"
#include "tavelo/core/exp_record_check.h"
#include "tavelo/core/exp_source.h"

#include <functional>

namespace tavelo {

enum class ExpReadResult {
    Record,   // a whole record was read
    End,      // no further record (a header cut short ends the records)
    Damaged,  // the record does not fit; reading stops here
};

enum class ExpDamage {
    None,
    PayloadCutShort,      // the payload runs past the end of the file
    PayloadTooLarge,      // larger than the place it is read into
    CodedLengthTooLarge,  // the picture length exceeds the payload
    TrailerCutShort,
    CheckCutShort,
    ReadError,
};

struct ExpRecord {
    uint32_t dwOrdinal = 0;                    // 0-based position among the file's records
    uint64_t qwPosition = 0;                   // file position of the header
    uint8_t stored[kExpMaxRecordHeader] = {};  // header as stored, zero-padded
    uint8_t header[kExpMaxRecordHeader] = {};  // normalised header
    uint8_t type = 0;
    uint8_t frameKind = 0;
    uint32_t dwLength = 0;
    ExpTimePair time{};
    std::vector<uint8_t> payload;  // as stored (empty for skipped types)
    bool bHasTrailer = false;
    uint8_t trailer[kExpTrailerSize] = {};
    ExpCheckElement element = ExpCheckElement::None;
    uint8_t digest[kExpDigestSize] = {};
    uint16_t wCheck = 0;  // in host order
    ExpDamage damage = ExpDamage::None;

    uint32_t LinkPrevious(bool bigEndian) const;
    uint32_t LinkThis(bool bigEndian) const;
};

const char* ExpDamageText(ExpDamage d);
// Whether the damage is the end of the file inside the record: what comes
// before it is whole.
bool IsCutShort(ExpDamage d);

// Under the frame-counter rule an audio record that repeats the previous
// audio record's time pair carries the same sound again; readers play and
// check only the first of them. Under the other rule every audio record is
// one of its own.
class CExpAudioRepeats {
public:
    void Reset() { m_bHavePrevious = false; }
    // True when `pair` equals the previous audio record's pair under the
    // frame-counter rule; otherwise it becomes the previous pair.
    bool IsRepeat(E_EXP_TIME_RULE rule, const ExpTimePair& pair) {
        if (rule != EXP_TIME_FRAME_COUNTER) return false;
        const bool repeat = m_bHavePrevious && pair == m_previous;
        m_previous = pair;
        m_bHavePrevious = true;
        return repeat;
    }

private:
    ExpTimePair m_previous{};
    bool m_bHavePrevious = false;
};

class CExpReader {
public:
    explicit CExpReader(CExpSource& source) : m_source(source) {}

    // Reads the head, info block and extension and moves to the first record.
    ExpHeadResult Open();
    const ExpFileInfo& Info() const { return m_info; }
    uint32_t FramePeriodMs() const { return m_normaliser.FramePeriodMs(); }

    ExpReadResult ReadRecord(ExpRecord& rec);
    // Checks one record read by ReadRecord, following the link chains.
    ExpCheckResult CheckRecord(const ExpRecord& rec);
    // Back to the first record; the link chains start again.
    bool Rewind();
    void ResetLinks() { m_dwVideoLink = m_dwAudioLink = 0; }
    // Moves to the record header at `position` (one noted while reading).
    bool SeekRecord(uint64_t position);
    // The records ended with part of a header: the file was cut there.
    bool EndedInsideHeader() const { return m_bEndedInHeader; }

    // Reads and checks every record, calling `report` for each one (a
    // damaged record included) as the viewer judges it: repeated audio
    // records are reported as such and leave the link chains alone.
    // Returns the last read result.
    ExpReadResult Walk(const std::function<void(const ExpRecord&, ExpCheckResult)>& report);

private:
    bool ReadExact(void* dst, size_t count) { return m_source.Read(dst, count) == count; }

    CExpSource& m_source;
    ExpFileInfo m_info;
    CExpHeaderNormaliser m_normaliser;
    uint32_t m_dwOrdinal = 0;
    bool m_bStopped = false;  // a damaged record ended the walk
    bool m_bEndedInHeader = false;
    uint32_t m_dwVideoLink = 0;
    uint32_t m_dwAudioLink = 0;
};

}  // namespace tavelo
