#include "imports/store_query_set/store_query_set.h"

#include "libs/dornik/store_opening.h"

int CStoreQuerySet::OpenDB(const char* root) {
    const int r = m_Reader.OpenDB(root);
    m_Opened = r == 1;
    m_Opening = DornikStoreOpening();
    return r;
}

void CStoreQuerySet::CloseDB() {
    if (IsOpen()) m_Reader.CloseDB();
    m_Opened = false;
}

bool CStoreQuerySet::IsOpen() const { return m_Opened && m_Opening == DornikStoreOpening(); }

int CStoreQuerySet::GetModelName(char* out, uint32_t outSize) {
    return IsOpen() ? m_Reader.GetModelName(out, outSize) : 0;
}

int CStoreQuerySet::GetModelType() { return IsOpen() ? m_Reader.GetModelType() : 0; }

int CStoreQuerySet::GetTimeTableInfo(const int32_t* dayTime, uint8_t* out, uint32_t outSize) {
    return IsOpen() ? m_Reader.GetTimeTableInfo(dayTime, out, outSize) : kNoStore;
}

int CStoreQuerySet::GetDayInfo(const int32_t* monthTime, uint8_t* out, uint32_t outSize) {
    return IsOpen() ? m_Reader.GetDayInfo(monthTime, out, outSize) : kNoStore;
}

int CStoreQuerySet::GetData(uint32_t mode, int32_t* time, int channelMask, int flag, int playMode, int audioChannel,
                            uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize) {
    if (!IsOpen()) return kNoStore;
    return m_Reader.GetData(mode, time, channelMask, flag, playMode, audioChannel, head, headSize, out, outSize);
}

int CStoreQuerySet::GetAudioData(int unused, uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize) {
    return IsOpen() ? m_Reader.GetAudioData(unused, head, headSize, out, outSize) : 0;
}

int CStoreQuerySet::CheckAudioData() { return IsOpen() ? m_Reader.CheckAudioData() : 0; }

int CStoreQuerySet::GetAudioQueueSize() { return IsOpen() ? m_Reader.GetAudioQueueSize() : 0; }

int CStoreQuerySet::GetEventLogInfo(uint32_t command, const int32_t* from, int channel, int kind, uint8_t* out,
                                    uint32_t outSize, const int32_t* to) {
    return IsOpen() ? m_Reader.GetEventLogInfo(command, from, channel, kind, out, outSize, to) : 0;
}

int CStoreQuerySet::GetAtmPosInfo(uint32_t command, uint16_t matchMode, int channelMask, const uint8_t* request,
                                  uint32_t requestSize, const std::string& text, uint8_t* out, uint32_t outSize) {
    if (!IsOpen()) return 0;
    return m_Reader.GetAtmPosInfo(command, matchMode, channelMask, request, requestSize, text, out, outSize);
}
