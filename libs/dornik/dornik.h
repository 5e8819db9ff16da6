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
    static constexpr uint32_t kTimeTableSize = 36000;   // 24 channels x 1,500 minutes
    static constexpr uint32_t kDayFlagsSize = 31;
    static constexpr uint32_t kFrameHeadSize = 12;      // bytes of the caller's 24-byte frame head filled
    static constexpr uint32_t kFramePrefixSize = 24;    // prefix ahead of every payload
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
    int GetData(uint32_t mode, int32_t* time, int channelMask, int flag, int playMode, int audioChannel,
                uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize);
    // 1 when the oldest queued audio frame was delivered (and removed), 0 when
    // none is queued or it does not fit out.
    int GetAudioData(int unused, uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize);
    int CheckAudioData();
    int GetAudioQueueSize();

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
