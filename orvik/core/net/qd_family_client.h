#pragma once
// The client of the QD recorder family as the facade drives it. `client` is
// the site's connection handle (the family's client object). The QD issue
// implements it over the imported protocol client; tests use a recording
// double.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win/win_types.h"

namespace orvik {

struct EXPORT_JOB;

class IQdFamilyClient {
public:
    virtual ~IQdFamilyClient() = default;

    virtual void SetStopFlag() = 0;
    virtual void SetUpdateInfoPath(const char16_t* path) = 0;  // at most 260 characters
    // 1 logged in, 0 failed.
    virtual int Login(std::string_view user, std::string_view password, int site, int timeoutSeconds) = 0;
    // 0; 1 when the client has no entry.
    virtual int Logout(uintptr_t client) = 0;
    virtual int RequestSiteInfo(uintptr_t client, uint32_t parts, int notify) = 0;
    // The TK code text ("501" to "540"), mapped to the family's request; 0 when it has none.
    virtual int SendPtzCommand(uintptr_t client, const char* code, int camera, int value) = 0;
    virtual void SetAlarm(uintptr_t client, int a, int b) = 0;
    virtual int StartExport(uintptr_t client, EXPORT_JOB* job) = 0;
    virtual int StopExport(uintptr_t client) = 0;
    virtual int RequestRecordTable(uintptr_t client, const win::SYSTEMTIME& query) = 0;
    virtual int StartPlayback(uintptr_t client, uint32_t time, uint32_t cameraMask, int speed, int mode) = 0;
    virtual void StopPlayback() = 0;
    virtual void SetPlaybackSpeed(int speed) = 0;
    virtual void SetPlaybackAudio(uintptr_t client, int camera, int on) = 0;
    // 1 when the audio of the camera is on (or off) as asked.
    virtual int SetAudioListen(uintptr_t client, int camera, int on) = 0;
    virtual int StartTalk(uintptr_t client) = 0;
    virtual int StopTalk(uintptr_t client) = 0;
    virtual int GetDuplicateCount(uintptr_t client, int a, int b) = 0;
    virtual void SelectDuplicate(uintptr_t client, int index) = 0;
    virtual int RequestSetupData(uintptr_t client) = 0;
    virtual int UploadSetupData(uintptr_t client) = 0;
    // The worker's 23,092-byte setup block.
    virtual int GetSetupBlock(uintptr_t client, void* out) = 0;
    virtual int PutSetupBlock(uintptr_t client, const void* in) = 0;
    virtual int RequestServerTime(uintptr_t client) = 0;
    virtual int GetPtzRepeatInterval(uintptr_t client, int camera) = 0;
    virtual void SetWorkerState(uintptr_t client, uint32_t bits, int on) = 0;
    virtual uint32_t GetWorkerState(uintptr_t client) = 0;
    // 11 or 12, -1 without parser.
    virtual int GetParserType(uintptr_t client) = 0;
    virtual int RequestLogList(uintptr_t client, const win::SYSTEMTIME& date) = 0;
    virtual int StartLogSearch(uintptr_t client, const win::SYSTEMTIME& date) = 0;
    virtual int ParseLogFile(uintptr_t client) = 0;
    virtual void GetLogFlags(uintptr_t client, uint8_t out[32]) = 0;
    // Appends a copy of every 1044-byte log record of the worker.
    virtual void GetLogResults(uintptr_t client, std::vector<std::vector<uint8_t>>* list) = 0;
    virtual void GetRecordedDays(uintptr_t client, uint8_t out[32]) = 0;
    virtual void GetRecordedMinutes(uintptr_t client, uint8_t* out, int channels) = 0;
    virtual int SeekPlayback(uintptr_t client, uint32_t time, int force) = 0;
    virtual int SearchByTime(uintptr_t client, uint32_t time) = 0;
    virtual int RequestLiveVideo(uintptr_t client, uint32_t mask) = 0;
    virtual int StopLiveVideo(uintptr_t client) = 0;
    virtual int SendSoftwareUpdate(uintptr_t client, const char16_t* file) = 0;
    virtual int HasUserRight(int site, int item, int camera) = 0;
};

}  // namespace orvik
