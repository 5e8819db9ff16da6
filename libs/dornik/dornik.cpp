#include "libs/dornik/dornik.h"
#include "libs/dornik/store_opening.h"

#include "libs/dornik/store_context.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace {

using dornik::CStoreContext;

// The library-wide context, shared by every CDornik object, and the lock
// that keeps two calls from running in it at once.
std::mutex g_Lock;
CStoreContext* g_Context = nullptr;
int g_Objects = 0;
uint32_t g_Opening = 0;  // counts every OpenDB and CloseDB, under the lock

// Runs f on the context under the lock. Without a context the result is
// noContext; nothing thrown leaves the library (a query then reports 41).
template <typename R, typename F>
R WithContext(R noContext, F&& f, R onThrow) {
    std::lock_guard<std::mutex> hold(g_Lock);
    if (!g_Context) return noContext;
    try {
        return f(*g_Context);
    } catch (...) {
        return onThrow;
    }
}

template <typename R, typename F>
R WithContext(R fallback, F&& f) {
    return WithContext(fallback, std::forward<F>(f), fallback);
}

// A query: 31 without a context, 41 for anything thrown.
template <typename F>
int Query(F&& f) {
    return WithContext(static_cast<int>(dornik::DB_ROOT_MISSING), std::forward<F>(f),
                       static_cast<int>(dornik::DB_STORAGE_ERROR));
}

template <typename F>
void WithContextVoid(F&& f) {
    WithContext(0, [&](CStoreContext& c) {
        f(c);
        return 0;
    });
}

}  // namespace

CDornik::CDornik() : m_TextPage{}, m_NextReadFlag(0) {
    std::lock_guard<std::mutex> hold(g_Lock);
    if (!g_Context) g_Context = new (std::nothrow) CStoreContext;
    ++g_Objects;
}

CDornik::~CDornik() {
    std::lock_guard<std::mutex> hold(g_Lock);
    if (--g_Objects == 0) {
        delete g_Context;
        g_Context = nullptr;
    }
}

CDornik& CDornik::operator=(const CDornik& other) {
    if (this != &other) {
        std::memcpy(m_TextPage, other.m_TextPage, sizeof m_TextPage);
        m_NextReadFlag = other.m_NextReadFlag;
    }
    return *this;
}

int CDornik::OpenDB(const char* root) {
    if (!root) return 0;
    return WithContext(0, [&](CStoreContext& c) {
        ++g_Opening;
        const int r = c.OpenDB(root);
        m_NextReadFlag = 0;
        return r;
    });
}

void CDornik::CloseDB() {
    WithContextVoid([](CStoreContext& c) {
        ++g_Opening;
        c.CloseDB();
    });
}

uint32_t DornikStoreOpening() {
    std::lock_guard<std::mutex> hold(g_Lock);
    return g_Opening;
}

int CDornik::GetModelName(char* out, uint32_t outSize) {
    return WithContext(0, [&](CStoreContext& c) { return c.GetModelName(out, outSize); });
}

int CDornik::GetModelType() {
    return WithContext(0, [](CStoreContext& c) { return c.GetModelType(); });
}

int CDornik::GetTimeTableInfo(const int32_t* dayTime, uint8_t* out, uint32_t outSize) {
    if (!dayTime) return dornik::DB_BAD_ARGUMENT;
    return Query([&](CStoreContext& c) { return c.GetTimeTableInfo(static_cast<uint32_t>(*dayTime), out, outSize); });
}

int CDornik::GetDayInfo(const int32_t* monthTime, uint8_t* out, uint32_t outSize) {
    if (!monthTime) return dornik::DB_BAD_ARGUMENT;
    return Query([&](CStoreContext& c) { return c.GetDayInfo(static_cast<uint32_t>(*monthTime), out, outSize); });
}

int CDornik::GetData(uint32_t mode, int32_t* time, int channelMask, int flag, int playMode, int audioChannel,
                     uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize) {
    return Query([&](CStoreContext& c) {
        return c.GetData(mode, time, static_cast<uint32_t>(channelMask), m_NextReadFlag, flag, playMode, audioChannel,
                         head, headSize, out, outSize);
    });
}

int CDornik::GetAudioData(int, uint8_t* head, uint32_t headSize, uint8_t* out, uint32_t outSize) {
    return WithContext(0, [&](CStoreContext& c) { return c.GetAudioData(head, headSize, out, outSize); });
}

int CDornik::CheckAudioData() {
    return WithContext(0, [](CStoreContext& c) { return c.CheckAudioData(); });
}

int CDornik::GetAudioQueueSize() {
    return WithContext(0, [](CStoreContext& c) { return c.GetAudioQueueSize(); });
}

int CDornik::FindMultiPartInfo(const std::string& folder, int unused) {
    return dornik::CMultiPartTable::FindMultiPartInfo(folder, unused);
}

void CDornik::GetMultiPartInfo(uint8_t* out, uint32_t outSize, const std::string& folder) {
    if (!out || outSize == 0) return;
    uint8_t info[kMultiPartInfoSize];
    std::memcpy(info, out, std::min(outSize, kMultiPartInfoSize));
    dornik::CMultiPartTable::GetMultiPartInfo(info, folder);
    std::memcpy(out, info, std::min(outSize, kMultiPartInfoSize));
}

int CDornik::SetMultiPartInfo(const char* path) {
    if (!path) return 0;
    return WithContext(0, [&](CStoreContext& c) { return c.Parts().SetMultiPartInfo(win::AnsiToUtf8(path)); });
}

void CDornik::GetBackupDataFromDevice() {
    WithContextVoid([](CStoreContext& c) { c.Parts().GetBackupDataFromDevice(); });
}

void CDornik::GetBackupDataFromDevice_string(const std::string& folder) {
    WithContextVoid([&](CStoreContext& c) { c.Parts().GetBackupDataFromDevice_string(folder); });
}

int CDornik::GetEventLogInfo(uint32_t command, const int32_t* from, int channel, int kind, uint8_t* out,
                             uint32_t outSize, const int32_t* to) {
    if (command == 721 && !from) return 0;
    return WithContext(0, [&](CStoreContext& c) {
        const uint32_t end = to ? static_cast<uint32_t>(*to) : 0;
        return c.GetEventLogInfo(command, from ? static_cast<uint32_t>(*from) : 0, channel, kind, to ? &end : nullptr,
                                 out, outSize);
    });
}

int CDornik::GetAtmPosInfo(uint32_t command, uint16_t matchMode, int channelMask, const uint8_t* request,
                           uint32_t requestSize, const std::string& text, uint8_t* out, uint32_t outSize) {
    return WithContext(0, [&](CStoreContext& c) {
        return c.GetAtmPosInfo(command, matchMode, static_cast<uint32_t>(channelMask), request, requestSize, text,
                               m_TextPage, out, outSize);
    });
}

int CDornik::GetSmartSearchListEx(const int32_t* from, const int32_t* to, int channel, int sensitivity, int kind,
                                  const uint8_t* area, uint32_t areaSize, uint8_t* out, uint32_t outSize,
                                  int flagMask) {
    if (!from || !to) return 0;
    return WithContext(0, [&](CStoreContext& c) {
        return c.GetSmartSearchListEx(static_cast<uint32_t>(*from), static_cast<uint32_t>(*to), channel, sensitivity,
                                      kind, area, areaSize, out, outSize, flagMask);
    });
}

int CDornik::GetSmartSearchDataEx(uint8_t* request, uint32_t requestSize, int kind) {
    return WithContext(0, [&](CStoreContext& c) { return c.GetSmartSearchDataEx(request, requestSize, kind); });
}

int CDornik::GetSmartSearchData(uint8_t* request, uint32_t requestSize, int kind) {
    return WithContext(0, [&](CStoreContext& c) { return c.GetSmartSearchData(request, requestSize, kind); });
}

uint32_t CDornik::FindMotion(const uint8_t* request, uint32_t requestSize, const uint8_t* levels, uint32_t levelsSize) {
    return WithContext(0u, [&](CStoreContext& c) { return c.FindMotion(request, requestSize, levels, levelsSize); });
}

int CDornik::AddToResultList(int32_t time, uint32_t channel, float level) {
    return WithContext(
        0, [&](CStoreContext& c) { return c.AddToResultList(static_cast<uint32_t>(time), channel, level); });
}

int CDornik::GetSmartSearchVideoData(const int32_t* time, int channel, int playMode, uint8_t* head, uint32_t headSize,
                                     uint8_t* out, uint32_t outSize, int mode, int32_t* noRecording) {
    return Query([&](CStoreContext& c) {
        return c.GetSmartSearchVideoData(time, channel, playMode, head, headSize, out, outSize, mode, noRecording);
    });
}
