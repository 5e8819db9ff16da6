#pragma once
// The store reader's exported interface: read access to one recorder store
// copied to a folder or drive. Every object works on one library-wide store
// context; calls from several threads are taken one at a time.
//
// Every buffer is passed with its capacity in bytes. Times are 32-bit
// seconds since 1970 (UTC).
#include "platform/win/zr_export.h"

#include <cstdint>
#include <string>

class ZR_EXPORT CDornik {
public:
    // Sizes of the outputs.
    static constexpr uint32_t kModelNameSize = 8;
    static constexpr uint32_t kTimeTableSize = 36000;  // 24 channels x 1,500 minutes
    static constexpr uint32_t kDayFlagsSize = 31;
    static constexpr uint32_t kFrameHeadSize = 12;    // bytes of the caller's 24-byte frame head filled
    static constexpr uint32_t kFramePrefixSize = 24;  // prefix ahead of every payload
    static constexpr uint32_t kMultiPartInfoSize = 64;
    static constexpr uint32_t kTextPageSize = 4320;

    CDornik();
    ~CDornik();
    CDornik(const CDornik&) = delete;
    // Copies this object's own members; the store context is not touched.
    CDornik& operator=(const CDornik& other);

    // 1 when the store under root opened, else 0.
    int OpenDB(const char* root);
    void CloseDB();
    // The recorder's model name, NUL-terminated; 1 when it is not empty.
    int GetModelName(char* out, uint32_t outSize);
    // 0 unknown, 2 TK, 3 TPS, 4 TPM, 5 TPW3, 6 other TPW.
    int GetModelType();

    // Recording bytes per channel and minute of the local day starting at
    // *dayTime (kTimeTableSize bytes), and the flags of 31 days from *monthTime.
    int GetTimeTableInfo(const int32_t* dayTime, uint8_t* out, uint32_t outSize);
    int GetDayInfo(const int32_t* monthTime, uint8_t* out, uint32_t outSize);

    // mode 0 first frame at *time, 1 next forward, 2 next backward. 0 when a
    // frame was delivered: the head's first 12 bytes and, in out, the
    // 24-byte prefix and the payload; -1 to -4 or a result code otherwise.
    int GetData(uint32_t mode, int32_t* time, int channelMask, int flag, int playMode, int audioChannel, uint8_t* head,
                uint32_t headSize, uint8_t* out, uint32_t outSize);
    // 1 when the oldest queued audio frame was delivered (and removed), 0 when
    // none is queued or it does not fit out.
    int GetAudioData(int unused, uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize);
    int CheckAudioData();
    int GetAudioQueueSize();

    // Event-log pages of 16-byte records (at most 30): command 721 the first
    // page of [*from, *to) (to may be null: to the end of the day), 723 the
    // next, 724 the previous. channel -1 all; kind 1 all, 2 motion, 3 alarm
    // input, 4 text events. Returns the records written (whole records only).
    int GetEventLogInfo(uint32_t command, const int32_t* from, int channel, int kind, uint8_t* out, uint32_t outSize,
                        const int32_t* to);
    // ATM/POS text pages of 144-byte records (at most 30): 851 first, 852
    // next, 853 previous. request: the 176-byte search condition (its 32-bit
    // item-text slot is not read); text: the item text looked for.
    int GetAtmPosInfo(uint32_t command, uint16_t matchMode, int channelMask, const uint8_t* request,
                      uint32_t requestSize, const std::string& text, uint8_t* out, uint32_t outSize);

    // Smart search: the times (u32 each) of motion in the chosen cells of
    // area (99 bytes) on channel over [*from, *to); at most outSize / 4.
    int GetSmartSearchListEx(const int32_t* from, const int32_t* to, int channel, int sensitivity, int kind,
                             const uint8_t* area, uint32_t areaSize, uint8_t* out, uint32_t outSize, int flagMask);
    // The smart request block is kSmartRequestSize bytes; both fill the result list.
    static constexpr uint32_t kSmartRequestSize = 244;
    int GetSmartSearchDataEx(uint8_t* request, uint32_t requestSize, int kind);
    int GetSmartSearchData(uint8_t* request, uint32_t requestSize, int kind);
    uint32_t FindMotion(const uint8_t* request, uint32_t requestSize, const uint8_t* levels, uint32_t levelsSize);
    int AddToResultList(int32_t time, uint32_t channel, float level);
    // Frames of one channel for a smart display: 36 bytes ahead of the payload.
    int GetSmartSearchVideoData(const int32_t* time, int channel, int playMode, uint8_t* head, uint32_t headSize,
                                uint8_t* out, uint32_t outSize, int mode, int32_t* noRecording);

    // Multi-part backups.
    int FindMultiPartInfo(const std::string& folder, int unused);
    void GetMultiPartInfo(uint8_t* out, uint32_t outSize, const std::string& folder);
    int SetMultiPartInfo(const char* path);
    void GetBackupDataFromDevice();
    void GetBackupDataFromDevice_string(const std::string& folder);

private:
    uint8_t m_TextPage[kTextPageSize];
    int32_t m_NextReadFlag;
};
