#pragma once
// The query set that the older store reader generations share with CDornik,
// answered through the Dornik library for the stores it reads. Every reader
// works on Dornik's one store context, so one reader has the store open at a
// time: a reader whose store another reader (or CDornik itself) has since
// reopened or closed answers as a reader with no store (31, or no records).
//
// Every buffer is passed with its capacity in bytes, as to CDornik.
#include "libs/dornik/dornik.h"
#include "platform/win/zr_export.h"

#include <cstdint>
#include <string>

class ZR_EXPORT CStoreQuerySet {
public:
    static constexpr int kNoStore = 31;

    CStoreQuerySet() = default;
    CStoreQuerySet(const CStoreQuerySet&) = delete;
    CStoreQuerySet& operator=(const CStoreQuerySet&) = delete;

    // 1 when the store under root opened (it is then this reader's), else 0.
    int OpenDB(const char* root);
    // Closes the store when it is this reader's.
    void CloseDB();
    // True while the store this reader opened is the one open.
    bool IsOpen() const;

    int GetModelName(char* out, uint32_t outSize);
    int GetModelType();
    int GetTimeTableInfo(const int32_t* dayTime, uint8_t* out, uint32_t outSize);
    int GetDayInfo(const int32_t* monthTime, uint8_t* out, uint32_t outSize);
    int GetData(uint32_t mode, int32_t* time, int channelMask, int flag, int playMode, int audioChannel, uint8_t* head,
                uint32_t headSize, uint8_t* out, uint32_t outSize);
    int GetAudioData(int unused, uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize);
    int CheckAudioData();
    int GetAudioQueueSize();
    int GetEventLogInfo(uint32_t command, const int32_t* from, int channel, int kind, uint8_t* out, uint32_t outSize,
                        const int32_t* to);
    int GetAtmPosInfo(uint32_t command, uint16_t matchMode, int channelMask, const uint8_t* request,
                      uint32_t requestSize, const std::string& text, uint8_t* out, uint32_t outSize);

protected:
    CDornik& Reader() { return m_Reader; }

private:
    CDornik m_Reader;
    uint32_t m_Opening = 0;  // the store context's opening count when this reader opened; 0 none
    bool m_Opened = false;
};
