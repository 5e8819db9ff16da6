#include "libs/dornik/store_context.h"

#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dornik {

namespace {

uint64_t RoundUp8(uint64_t n) { return (n + 7) & ~uint64_t(7); }

// Codec names compare over at most 7 characters of the 8-byte field.
bool NameIs(const FrameInfo& info, const char* name) {
    return std::strncmp(reinterpret_cast<const char*>(info.raw + 48), name, 7) == 0;
}

struct CodecName {
    const char* name;
    uint8_t code;
};
constexpr CodecName kVideoCodecs[] = {{"H264", 6}, {"MPEG4", 7}, {"MJPEG", 8}};
constexpr CodecName kAudioCodecs[] = {{"PCM", 9},   {"ADPCM", 10}, {"UNKNOWN", 11}, {"G726", 12},   {"PCMU", 13},
                                      {"PCMA", 14}, {"AAC", 15},   {"MPA", 16},     {"I_ADPCM", 17}};

uint8_t FamilyBase(uint32_t family) { return family == FAMILY_UNKNOWN ? 2 : 5; }

template <size_t N>
uint8_t Lookup(const CodecName (&table)[N], uint32_t family, const FrameInfo& info, bool* known) {
    for (const CodecName& c : table)
        if (NameIs(info, c.name)) {
            if (known) *known = true;
            return c.code;
        }
    if (known) *known = false;
    return FamilyBase(family);
}

}  // namespace

CStoreContext::CStoreContext() : m_Staging(kAudioStaging, 0) {
    m_StagedInfo.Clear();
    m_Key.Clear();
    m_Manager.SetMultiPartTable(nullptr);
}

CStoreContext::~CStoreContext() {
    m_Manager.Close();
    ClearAudio();
}

uint32_t CStoreContext::ThinningPhase(uint32_t modulus, uint32_t channel, uint32_t value) {
    const uint32_t base = channel <= 3 ? 0 : (channel <= 9 ? 4 : 10);
    return (base - channel + value) % modulus;
}

uint8_t CStoreContext::VideoCodec(uint32_t family, const FrameInfo& info) {
    return Lookup(kVideoCodecs, family, info, nullptr);
}

uint8_t CStoreContext::AudioCodec(uint32_t family, const FrameInfo& info, bool* known) {
    return Lookup(kAudioCodecs, family, info, known);
}

uint8_t CStoreContext::FrameFlag(uint32_t frameType) {
    switch (frameType) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 8: return 5;
    default: return 0;
    }
}

// ---- store ---------------------------------------------------------------

int CStoreContext::OpenDB(const std::string& rootText) {
    // The part table is rebuilt below; no reader of the open store may keep using it.
    m_Manager.Close();
    m_Manager.SetMultiPartTable(nullptr);
    m_Parts.Clear();
    const std::string root = win::AnsiToUtf8(rootText);
    bool multi = false;
    if (CMultiPartTable::FindMultiPartInfo(root)) {
        if (m_Parts.SetMultiPartInfo(root) == 0) return 0;
        multi = true;
    }
    m_Manager.SetMultiPartTable(multi ? &m_Parts : nullptr);
    m_Root = root;
    m_Open = m_Manager.Open(1, 2, root) == DB_OK ? 1 : 0;
    if (m_Open) TakeModelInfo();
    return m_Open;
}

void CStoreContext::CloseDB() { m_Manager.Close(); }

void CStoreContext::TakeModelInfo() {
    DBInfo info;
    m_Manager.GetModelInfo(info);
    std::memset(m_ModelName, 0, sizeof m_ModelName);
    std::memcpy(m_ModelName, info.modelName, strnlen(info.modelName, 7));
    m_Family = info.family;
}

int CStoreContext::GetModelName(char* out, uint32_t size) const {
    if (!out || size == 0) return 0;
    const size_t n = std::min<size_t>(strnlen(m_ModelName, sizeof m_ModelName), size - 1);
    std::memcpy(out, m_ModelName, n);
    std::memset(out + n, 0, std::min<size_t>(size, sizeof m_ModelName) - n);
    return n ? 1 : 0;
}

// A store that failed to open (or was never opened) is tried again on the
// remembered root; a closed one stays closed until the next OpenDB.
int CStoreContext::EnsureOpen() {
    if (m_Open) return DB_OK;
    if (int r = m_Manager.Open(1, 2, m_Root)) return r;
    m_Open = 1;
    TakeModelInfo();
    return DB_OK;
}

int CStoreContext::GetTimeTableInfo(uint32_t dayStart, uint8_t* out, uint32_t size) {
    if (!out || size < kDayTableSize) return DB_BAD_ARGUMENT;
    if (int r = EnsureOpen()) return r;
    if (int r = m_Manager.RequireOpen()) return r;
    return m_Manager.GetDayTable(dayStart, out, nullptr);
}

int CStoreContext::GetDayInfo(uint32_t monthStart, uint8_t* out, uint32_t size) {
    if (!out || size < kMonthFlags) return DB_BAD_ARGUMENT;
    if (int r = EnsureOpen()) return r;
    return m_Manager.GetMonthDays(monthStart, out, size);
}

// ---- frame walk ----------------------------------------------------------

void CStoreContext::ClearChannelState() {
    m_Key.Clear();
    std::memset(m_KeySeen, 0, sizeof m_KeySeen);
    std::memset(m_LastWord, 0, sizeof m_LastWord);
    m_Repeat = 0;
    m_Pending = false;
}

void CStoreContext::ResetWalk() {
    m_FirstReadTime = 0;
    m_Direction = CZRXDB::FORWARD;
    m_Mask = 0;
    m_AudioChannel = -1;
    m_LastSec = m_LastUsec = 0;
    m_LastChannel = 0;
    m_LastAudio[0] = m_LastAudio[1] = 0;
    std::memset(m_Phase, 0, sizeof m_Phase);
    std::memset(m_KeyTime, 0, sizeof m_KeyTime);
    ClearChannelState();
}

void CStoreContext::SetLastDelivered(const FrameInfo& info) {
    m_LastSec = info.Sec();
    m_LastUsec = info.Usec();
    m_LastChannel = info.Channel();
}

bool CStoreContext::Qualifies(const DBKey& key, uint32_t mask) const {
    const uint32_t ch = key.Channel();
    return key.RecordKind() == 1 && key.FrameKind() == 0 && ch < kDayChannels && (mask & (1u << ch));
}

// Family 0: a frame whose sequence word repeats its channel's last one counts
// up; the fourth such frame reports a stuck store.
bool CStoreContext::Repeats(uint32_t channel, const FrameInfo& info) {
    if (m_Family != FAMILY_UNKNOWN) return false;
    if (m_LastWord[channel] == info.Sequence1()) {
        if (m_Repeat > 2) return true;
        ++m_Repeat;
    } else {
        m_LastWord[channel] = info.Sequence1();
    }
    return false;
}

void CStoreContext::KeyFrameTime(FrameInfo& info, uint32_t channel, int kind) {
    if (kind == 0) m_KeyTime[channel] = info.Sec();
    else info.SetU32(0, m_KeyTime[channel]);
}

// From the record FirstInfo found, examines up to kMaxExamined records for a
// key frame of the mask (strictly beyond the last delivered frame when a turn
// asks for it), reads it and starts its channel's walk there. The record
// reached is read even when none qualified.
int CStoreContext::FirstKeyFrame(uint32_t mask, int direction, bool beyondLast, int notFound, uint32_t firstRead,
                                 FrameInfo& info, uint8_t* payload, uint32_t cap) {
    const uint32_t lastSec = m_LastSec, lastUsec = m_LastUsec;
    const int beyond = direction == CZRXDB::FORWARD ? 1 : -1;
    bool found = false;
    for (uint32_t n = 1;; ++n) {
        if (Qualifies(m_Key, mask) &&
            (!beyondLast || CDBTime::Compare(m_Key.Sec(), m_Key.Usec(), lastSec, lastUsec, true) == beyond)) {
            found = true;
            break;
        }
        if (n >= kMaxExamined) break;
        const int r =
            direction == CZRXDB::FORWARD ? m_Manager.NextInfo(m_Key, mask, -1) : m_Manager.PrevInfo(m_Key, mask);
        if (r) return r;
    }
    if (int r = m_Manager.ReadData(m_Key, info, payload, cap)) return r;
    if (!found) return notFound;
    const uint32_t ch = m_Key.Channel();
    m_KeySeen[ch] = 1;
    m_LastWord[ch] = info.Sequence1();
    // Going backward, the frames that follow take this key frame's seconds.
    if (direction == CZRXDB::BACKWARD && m_Family != FAMILY_UNKNOWN) KeyFrameTime(info, ch, 0);
    m_FirstReadTime = firstRead;
    SetLastDelivered(info);
    return DB_OK;
}

int CStoreContext::ReadFirst(uint32_t time, uint32_t mask, int flag, FrameInfo& info, uint8_t* payload, uint32_t cap) {
    ClearChannelState();
    if (int r = EnsureOpen()) return r;
    ResetWalk();
    if (int r = m_Manager.RequireOpen()) return r;
    m_Mask = mask;
    m_Key.SetTime(time, 0);
    if (int r = m_Manager.FirstInfo(m_Key, mask, CZRXDB::FORWARD)) return r;
    return FirstKeyFrame(mask, CZRXDB::FORWARD, false, flag ? GOES_ON_AT : NO_FIRST_READ, time, info, payload, cap);
}

// The next record of the walk: the one held after a gap, else the manager's next.
int CStoreContext::StepRecord(int direction, uint32_t mask) {
    if (m_Pending) {
        m_Pending = false;
        return DB_OK;
    }
    return direction == CZRXDB::FORWARD ? m_Manager.NextInfo(m_Key, mask, m_AudioChannel)
                                        : m_Manager.PrevInfo(m_Key, mask);
}

// A gap: the caller learns where recording goes on; the record itself is
// held for the next read instead of being lost.
void CStoreContext::HoldAfterGap(FrameInfo& info) {
    info.SetU32(0, m_Key.Sec());
    info.SetU32(4, m_Key.Usec());
    m_LastSec = m_Key.Sec();
    m_LastUsec = m_Key.Usec();
    m_Pending = true;
}

int CStoreContext::ReadNext(uint32_t mask, int flag, int playMode, int audioChannel, FrameInfo& info, uint8_t* payload,
                            uint32_t cap) {
    if (m_FirstReadTime == 0) return NO_FIRST_READ;
    if (m_Direction == CZRXDB::BACKWARD) return Reverse(mask, flag, CZRXDB::FORWARD, info, payload, cap);
    if (audioChannel == -1) {
        m_AudioChannel = -1;
        ClearAudio();
        m_LastAudio[0] = m_LastAudio[1] = 0;
    }
    bool found = false;
    for (;;) {
        if (int r = StepRecord(CZRXDB::FORWARD, mask)) return r;
        const DBKey& k = m_Key;
        if (int64_t(k.Sec()) - int64_t(m_LastSec) > kGapSeconds) {
            HoldAfterGap(info);
            break;
        }
        const uint8_t kind = k.FrameKind();
        if (kind == 2) continue;
        const uint32_t ch = k.Channel();
        if (k.RecordKind() == 1) {
            if (ch >= kDayChannels || !(mask & (1u << ch))) continue;
            if (!m_KeySeen[ch]) {
                if (kind != 0) continue;
                m_KeySeen[ch] = 1;
            }
            if (playMode == PLAY_KEY && kind == 1) continue;
            if (playMode == PLAY_KEY_THINNED && kind != 0) continue;
            if (int r = m_Manager.ReadData(k, info, payload, cap)) {
                m_KeySeen[ch] = 0;
                return r;
            }
            if (playMode == PLAY_KEY_THINNED) {
                const uint32_t phase = ThinningPhase(info.GroupFlag() == 0 ? 20 : 16, ch, info.Sequence1());
                const uint32_t old = m_Phase[ch];
                m_Phase[ch] = phase;
                if (old < phase && phase != 0) continue;
            }
            found = true;
            break;
        }
        if (m_AudioChannel < 0 || ch != static_cast<uint32_t>(m_AudioChannel)) continue;
        if (int r = m_Manager.ReadData(k, info, payload, cap)) return r;
        QueueAudio(info, payload, info.PayloadLength());
    }
    if (!found) return flag ? GOES_ON_AT : NOTHING_DELIVERED;
    const uint32_t ch = m_Key.Channel();
    if (audioChannel >= 0) {
        if (info.Channel() == audioChannel) m_AudioChannel = info.LinkedAudio();
        if (audioChannel >= static_cast<int>(kDayChannels) || !m_KeySeen[audioChannel]) m_AudioChannel = -1;
    }
    SetLastDelivered(info);
    if (Repeats(ch, info)) return STUCK_STORE;
    return DB_OK;
}

int CStoreContext::ReadPrev(uint32_t mask, int flag, int playMode, FrameInfo& info, uint8_t* payload, uint32_t cap) {
    if (m_FirstReadTime == 0) return NO_FIRST_READ;
    if (m_Direction == CZRXDB::FORWARD) return Reverse(mask, flag, CZRXDB::BACKWARD, info, payload, cap);
    bool found = false;
    for (;;) {
        if (int r = StepRecord(CZRXDB::BACKWARD, m_Mask)) return r;
        const DBKey& k = m_Key;
        const uint8_t kind = k.FrameKind();
        if (kind == 0 && int64_t(m_LastSec) - int64_t(k.Sec()) > kGapSeconds) {
            HoldAfterGap(info);
            break;
        }
        const uint32_t ch = k.Channel();
        if (kind == 2 || k.RecordKind() != 1 || ch >= kDayChannels || !(mask & (1u << ch))) continue;
        if (!m_KeySeen[ch]) {
            if (kind != 0) continue;
            m_KeySeen[ch] = 1;
        }
        if (playMode != PLAY_ALL && kind == 1) continue;
        if (int r = m_Manager.ReadData(k, info, payload, cap)) return r;
        found = true;
        break;
    }
    if (!found) return flag ? GOES_ON_AT : NOTHING_DELIVERED;
    const uint32_t ch = m_Key.Channel();
    SetLastDelivered(info);
    if (Repeats(ch, info)) return STUCK_STORE;
    if (m_Family != FAMILY_UNKNOWN) KeyFrameTime(info, ch, m_Key.FrameKind());
    return DB_OK;
}

int CStoreContext::Reverse(uint32_t mask, int flag, int direction, FrameInfo& info, uint8_t* payload, uint32_t cap) {
    ClearChannelState();
    if (int r = EnsureOpen()) return r;
    m_Direction = direction;
    if (int r = m_Manager.RequireOpen()) return r;
    m_Mask = mask;
    m_Key.SetTime(m_LastSec, m_LastUsec);
    if (int r = m_Manager.FirstInfo(m_Key, mask, direction)) return r;
    return FirstKeyFrame(mask, direction, true, flag ? GOES_ON_AT : NOTHING_DELIVERED, m_LastSec, info, payload, cap);
}

// The head's time, media byte, channel, codec, frame flag and total length,
// then the prefix; the length the caller will use must lie inside its buffer.
int CStoreContext::Deliver(const FrameInfo& info, uint8_t* head, uint8_t* out, uint32_t outSize) const {
    return DeliverTo(info, head, out, out + kPrefixSize, outSize - kPrefixSize);
}

int CStoreContext::DeliverTo(const FrameInfo& info, uint8_t* head, uint8_t* prefix, uint8_t* payload,
                             uint32_t room) const {
    const uint64_t length = m_Family == FAMILY_UNKNOWN ? RoundUp8(info.PayloadLength()) : info.StoredSize();
    if (length > room) return DB_NO_MEMORY;
    // Bytes the length covers beyond what was read carry nothing of an earlier frame.
    if (length > info.PayloadLength()) std::memset(payload + info.PayloadLength(), 0, length - info.PayloadLength());
    win::StoreLE32(head, info.Sec());
    head[4] = info.Media();
    head[5] = static_cast<uint8_t>(info.Channel());
    head[6] = VideoCodec(m_Family, info);
    head[7] = FrameFlag(info.FrameType());
    win::StoreLE32(head + 8, static_cast<uint32_t>(length + kPrefixSize));
    const bool family0 = m_Family == FAMILY_UNKNOWN;
    win::StoreLE32(prefix + 0, family0 ? info.Sequence1() : info.Usec());
    win::StoreLE32(prefix + 4, family0 ? info.Sequence2() : info.Sec());
    win::StoreLE32(prefix + 8, info.StoredSize());
    win::StoreLE32(prefix + 12, info.Width());
    win::StoreLE32(prefix + 16, info.Height());
    win::StoreLE32(prefix + 20, info.U32(44));
    return DB_OK;
}

int CStoreContext::GetData(uint32_t mode, const int32_t* time, uint32_t mask, int32_t& nextReadFlag, int flag,
                           int playMode, int audioChannel, uint8_t* head, uint32_t headSize, uint8_t* out,
                           uint32_t outSize) {
    if (!head || headSize < kHeadSize || !out || outSize < kPrefixSize) return DB_NO_MEMORY;
    FrameInfo info;
    info.Clear();
    uint8_t* payload = out + kPrefixSize;
    const uint32_t cap = outSize - kPrefixSize;
    int r;
    switch (mode) {
    case READ_FIRST:
        if (!time) return DB_BAD_ARGUMENT;
        nextReadFlag = flag;
        r = ReadFirst(static_cast<uint32_t>(*time), mask, flag, info, payload, cap);
        break;
    case READ_NEXT: r = ReadNext(mask, nextReadFlag, playMode, audioChannel, info, payload, cap); break;
    case READ_PREV: r = ReadPrev(mask, nextReadFlag, playMode, info, payload, cap); break;
    default: return DB_BAD_ARGUMENT;
    }
    if (r == GOES_ON_AT) win::StoreLE32(head, info.Sec());
    if (r) return r;
    return Deliver(info, head, out, outSize);
}

// ---- audio queue ---------------------------------------------------------

void CStoreContext::QueueAudio(const FrameInfo& info, const uint8_t* payload, uint32_t got) {
    const bool family0 = m_Family == FAMILY_UNKNOWN;
    // Family 0 frames are told apart by their sequence word, the others by their time.
    const uint32_t id[2] = {family0 ? info.Sequence1() : info.Usec(), family0 ? info.Sequence2() : info.Sec()};
    if (id[0] == m_LastAudio[0] && (family0 || id[1] == m_LastAudio[1])) return;
    const uint64_t length = family0 ? RoundUp8(info.PayloadLength()) : info.StoredSize();
    if (length > kAudioStaging) return;  // larger than any block the player takes: dropped
    const uint32_t len = static_cast<uint32_t>(length);
    const uint32_t copy = std::min(len, got);
    if (copy) std::memcpy(m_Staging.data(), payload, copy);
    std::memset(m_Staging.data() + copy, 0, len - copy);
    m_StagedInfo = info;
    m_StagedInfo.SetU32(28, len);
    m_StagedInfo.SetU32(20, id[0]);
    m_StagedInfo.SetU32(24, id[1]);
    m_LastAudio[0] = id[0];
    m_LastAudio[1] = id[1];
    try {
        AudioQueueFrame f;
        f.stampLow = id[0];
        f.stampHigh = id[1];
        f.info = m_StagedInfo;
        f.payload.assign(m_Staging.begin(), m_Staging.begin() + len);
        m_Audio.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
        // No room for the copy: the frame is dropped.
    }
}

void CStoreContext::ClearAudio() { m_Audio.clear(); }

int CStoreContext::GetAudioData(uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize) {
    if (m_Audio.empty()) return 0;
    const AudioQueueFrame& f = m_Audio.front();
    const uint32_t len = static_cast<uint32_t>(f.payload.size());
    // A buffer that cannot take the frame leaves it queued.
    if (!head || headSize < kHeadSize || !out || outSize < kPrefixSize || outSize - kPrefixSize < len) return 0;
    if (len) std::memcpy(out + kPrefixSize, f.payload.data(), len);  // an empty frame has no payload buffer
    bool known = false;
    const uint8_t codec = AudioCodec(m_Family, f.info, &known);
    win::StoreLE32(head, f.info.Sec());
    head[4] = f.info.Media();
    head[5] = static_cast<uint8_t>(f.info.Channel());
    head[6] = codec;
    head[7] = FrameFlag(f.info.FrameType());
    win::StoreLE32(head + 8, len + kPrefixSize);
    win::StoreLE32(out + 0, f.stampLow);
    win::StoreLE32(out + 4, f.stampHigh);
    win::StoreLE32(out + 8, f.info.StoredSize());
    win::StoreLE32(out + 12, known ? f.info.U16(58) : f.info.Width());
    win::StoreLE32(out + 16, known ? f.info.U16(56) : f.info.Height());
    win::StoreLE32(out + 20, f.info.U32(44));
    m_Audio.pop_front();
    return 1;
}

}  // namespace dornik
