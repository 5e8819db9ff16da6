#pragma once
// The state behind the exported store reader: the store manager of the open
// store, its part table, the frame walk and the queue of audio frames met on
// the way forward. One context serves the whole library; its caller keeps
// calls from overlapping.
#include "libs/dornik/db_manager.h"
#include "libs/dornik/multi_part_table.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace dornik {

// One queued audio frame: its stamp, its frame description (the length word
// holds the queued length) and its payload.
struct AudioQueueFrame {
    uint32_t stampLow = 0;
    uint32_t stampHigh = 0;
    FrameInfo info{};
    std::vector<uint8_t> payload;
};

class CStoreContext {
public:
    static constexpr uint32_t kHeadSize = 12;         // bytes of the frame head filled
    static constexpr uint32_t kPrefixSize = 24;       // prefix ahead of each payload
    static constexpr uint32_t kSmartPrefixSize = 36;  // head words and prefix ahead of a smart display frame
    static constexpr uint32_t kAudioStaging = 32000;
    static constexpr uint32_t kMaxExamined = 27000;
    static constexpr uint32_t kGapSeconds = 5;

    enum Mode { READ_FIRST = 0, READ_NEXT = 1, READ_PREV = 2 };
    enum PlayMode { PLAY_ALL = 0, PLAY_KEY = 1, PLAY_KEY_THINNED = 2 };
    enum NotFound { NO_FIRST_READ = -1, NOTHING_DELIVERED = -2, GOES_ON_AT = -3, STUCK_STORE = -4 };

    CStoreContext();
    ~CStoreContext();
    CStoreContext(const CStoreContext&) = delete;
    CStoreContext& operator=(const CStoreContext&) = delete;

    // 1 open, 0 failed.
    int OpenDB(const std::string& root);
    void CloseDB();
    // Copies the model name (NUL-terminated within size); 1 when it is not empty.
    int GetModelName(char* out, uint32_t size) const;
    int GetModelType() const { return static_cast<int>(m_Family); }

    int GetTimeTableInfo(uint32_t dayStart, uint8_t* out, uint32_t size);
    int GetDayInfo(uint32_t monthStart, uint8_t* out, uint32_t size);

    // nextReadFlag is the calling object's: set by a first read, used by the others.
    int GetData(uint32_t mode, const int32_t* time, uint32_t mask, int32_t& nextReadFlag, int flag, int playMode,
                int audioChannel, uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize);
    int GetAudioData(uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize);
    int CheckAudioData() const { return m_Audio.empty() ? 0 : 1; }
    int GetAudioQueueSize() const { return static_cast<int>(m_Audio.size()); }

    // Event-log pages (16-byte records, at most kPageRecords): commands
    // 721 first, 723 next, 724 previous. Returns the records written.
    static constexpr uint32_t kPageRecords = 30;
    int GetEventLogInfo(uint32_t command, uint32_t from, int channel, int kind, const uint32_t* to, uint8_t* out,
                        uint32_t outSize);
    // 1 when an event at time of channel may be listed at now (its video is
    // stored or it is old enough); a page reads the clock once for all its records.
    int RecentEventCheck(uint32_t time, uint32_t channel, int64_t now);
    // ATM/POS pages built in page (kPageRecords records of 144 bytes): commands
    // 851 first, 852 next, 853 previous. request: the caller's 176-byte
    // condition (bytes 128-175 read); text: the item text looked for.
    int GetAtmPosInfo(uint32_t command, uint16_t matchMode, uint32_t mask, const uint8_t* request, uint32_t requestSize,
                      const std::string& text, uint8_t* page, uint8_t* out, uint32_t outSize);

    // Smart search. The request block is kSmartRequestSize bytes.
    static constexpr uint32_t kSmartRequestSize = 244;
    struct SmartHit {
        uint32_t time;
        uint32_t index;
        uint32_t word;
        float level;
    };
    int GetSmartSearchListEx(uint32_t from, uint32_t to, int channel, int sensitivity, int kind, const uint8_t* area,
                             uint32_t areaSize, uint8_t* out, uint32_t outSize, int flagMask);
    int GetSmartSearchDataEx(uint8_t* request, uint32_t requestSize, int kind, uint32_t capacity = UINT32_MAX);
    int GetSmartSearchData(uint8_t* request, uint32_t requestSize, int kind);
    uint32_t FindMotion(const uint8_t* request, uint32_t requestSize, const uint8_t* levels, uint32_t levelsSize);
    int AddToResultList(uint32_t time, uint32_t word, float level);
    const std::vector<SmartHit>& Hits() const { return m_Hits; }
    int GetSmartSearchVideoData(const int32_t* time, int channel, int playMode, uint8_t* head, uint32_t headSize,
                                uint8_t* out, uint32_t outSize, int mode, int32_t* noRecording);

    CMultiPartTable& Parts() { return m_Parts; }
    CDBManager& Manager() { return m_Manager; }
    const std::string& Root() const { return m_Root; }
    bool IsOpenFlag() const { return m_Open != 0; }

    static uint32_t ThinningPhase(uint32_t modulus, uint32_t channel, uint32_t value);
    // The codec byte of a frame of this family by its codec name.
    static uint8_t VideoCodec(uint32_t family, const FrameInfo& info);
    static uint8_t AudioCodec(uint32_t family, const FrameInfo& info, bool* known = nullptr);
    static uint8_t FrameFlag(uint32_t frameType);

private:
    int EnsureOpen();
    void TakeModelInfo();
    void ClearChannelState();
    void ResetWalk();
    void SetLastDelivered(const FrameInfo& info);
    bool Qualifies(const DBKey& key, uint32_t mask) const;
    bool Repeats(uint32_t channel, const FrameInfo& info);
    void KeyFrameTime(FrameInfo& info, uint32_t channel, int kind);
    int StepRecord(int direction, uint32_t mask);
    void HoldAfterGap(FrameInfo& info);
    int FirstKeyFrame(uint32_t mask, int direction, bool beyondLast, int notFound, uint32_t firstRead, FrameInfo& info,
                      uint8_t* payload, uint32_t cap);
    int ReadFirst(uint32_t time, uint32_t mask, int flag, FrameInfo& info, uint8_t* payload, uint32_t cap);
    int ReadNext(uint32_t mask, int flag, int playMode, int audioChannel, FrameInfo& info, uint8_t* payload,
                 uint32_t cap);
    int ReadPrev(uint32_t mask, int flag, int playMode, FrameInfo& info, uint8_t* payload, uint32_t cap);
    int Reverse(uint32_t mask, int flag, int direction, FrameInfo& info, uint8_t* payload, uint32_t cap);
    void QueueAudio(const FrameInfo& info, const uint8_t* payload, uint32_t got);
    void ClearAudio();
    int Deliver(const FrameInfo& info, uint8_t* head, uint8_t* out, uint32_t outSize) const;
    int DeliverTo(const FrameInfo& info, uint8_t* head, uint8_t* prefix, uint8_t* payload, uint32_t room) const;

    int EventFirstPage(uint32_t from, int channel, int kind, const uint32_t* to, EvtInfo* page);
    int EventNextPage(EvtInfo* page);
    int EventPrevPage(EvtInfo* page);
    int TextFirstPage(uint16_t matchMode, uint32_t mask, const std::string& text, PosInfo* page);
    int TextNextPage(PosInfo* page);
    int TextPrevPage(PosInfo* page);
    static void SmartCells(uint8_t* request, int kind);

    std::string m_Root;
    CDBManager m_Manager;
    // Event-log paging.
    uint32_t m_EvtMask = 0;
    uint32_t m_EvtPage = 0;
    int m_EvtDirection = 0;
    uint32_t m_EvtStepped = 0;
    // ATM/POS paging.
    int m_PosDirection = 0;
    uint32_t m_PosCount = 0;
    uint32_t m_PosMask = 0;
    uint8_t m_PosBlock[CZRXDB::kTextBlockSize] = {};
    std::vector<SmartHit> m_Hits;
    int m_Direction = 0;
    uint32_t m_Mask = 0;
    int32_t m_AudioChannel = -1;
    uint32_t m_FirstReadTime = 0;
    uint32_t m_LastSec = 0;
    uint32_t m_LastUsec = 0;
    int32_t m_LastChannel = 0;
    std::vector<uint8_t> m_Staging;
    uint32_t m_LastAudio[2] = {0, 0};
    FrameInfo m_StagedInfo{};
    int m_Open = 0;
    uint32_t m_KeySeen[kDayChannels] = {};
    uint32_t m_LastWord[kDayChannels] = {};
    uint32_t m_Repeat = 0;
    uint32_t m_Phase[kDayChannels] = {};
    uint32_t m_KeyTime[kDayChannels] = {};
    uint32_t m_Family = 0;
    char m_ModelName[8] = {};
    CMultiPartTable m_Parts;
    std::deque<AudioQueueFrame> m_Audio;

    DBKey m_Key{};
    // A record met after a gap is handed out by the next read, not lost.
    bool m_Pending = false;
};

}  // namespace dornik
