/*
 * Declares test doubles for the QD client and the audio link, each joining one of those interfaces
 * to a call recorder. Code under test drives them through the interface, and the test questions
 * the recorder base of the same object. Both classes override their interface's methods, so a
 * changed signature there stops the build here instead of leaving a method unrecorded.
 */
#pragma once
// Recording doubles of the QD-family client and the two-way audio link.
#include <string>
#include <vector>

#include "orvik/core/net/audio_link_control.h"
#include "orvik/core/net/qd_family_client.h"
#include "testing/client_host/call_recorder.h"

namespace clienthost {

// Most operations name their connection by the `client` handle. The stop flag, the update path,
// StopPlayback and SetPlaybackSpeed take none, and HasUserRight takes a site number instead.
class CRecordingQdClient : public orvik::IQdFamilyClient, public CCallRecorder {
public:
    void SetStopFlag() override;
    void SetUpdateInfoPath(const char16_t* path) override;
    // The views carry their own lengths and need not end in a zero, so their data() must not be
    // used as a C string.
    int Login(std::string_view user, std::string_view password, int site, int timeoutSeconds) override;
    int Logout(uintptr_t client) override;
    int RequestSiteInfo(uintptr_t client, uint32_t parts, int notify) override;
    int SendPtzCommand(uintptr_t client, const char* code, int camera, int value) override;
    void SetAlarm(uintptr_t client, int a, int b) override;
    int StartExport(uintptr_t client, orvik::EXPORT_JOB* job) override;
    int StopExport(uintptr_t client) override;
    int RequestRecordTable(uintptr_t client, const win::SYSTEMTIME& query) override;
    int StartPlayback(uintptr_t client, uint32_t time, uint32_t cameraMask, int speed, int mode) override;
    void StopPlayback() override;
    void SetPlaybackSpeed(int speed) override;
    void SetPlaybackAudio(uintptr_t client, int camera, int on) override;
    int SetAudioListen(uintptr_t client, int camera, int on) override;
    int StartTalk(uintptr_t client) override;
    int StopTalk(uintptr_t client) override;
    int GetDuplicateCount(uintptr_t client, int a, int b) override;
    void SelectDuplicate(uintptr_t client, int index) override;
    int RequestSetupData(uintptr_t client) override;
    int UploadSetupData(uintptr_t client) override;
    // Untyped and without a size: caller and implementation have to agree on the block's length,
    // as the compiler can't check it.
    int GetSetupBlock(uintptr_t client, void* out) override;
    int PutSetupBlock(uintptr_t client, const void* in) override;
    int RequestServerTime(uintptr_t client) override;
    int GetPtzRepeatInterval(uintptr_t client, int camera) override;
    void SetWorkerState(uintptr_t client, uint32_t bits, int on) override;
    uint32_t GetWorkerState(uintptr_t client) override;
    int GetParserType(uintptr_t client) override;
    int RequestLogList(uintptr_t client, const win::SYSTEMTIME& date) override;
    int StartLogSearch(uintptr_t client, const win::SYSTEMTIME& date) override;
    int ParseLogFile(uintptr_t client) override;
    // The 32 in the parameter is only a note to the reader. The array decays to a pointer, so a
    // shorter buffer would compile too.
    void GetLogFlags(uintptr_t client, uint8_t out[32]) override;
    void GetLogResults(uintptr_t client, std::vector<std::vector<uint8_t>>* list) override;
    void GetRecordedDays(uintptr_t client, uint8_t out[32]) override;
    // The buffer's length isn't passed, only the channel count.
    void GetRecordedMinutes(uintptr_t client, uint8_t* out, int channels) override;
    int SeekPlayback(uintptr_t client, uint32_t time, int force) override;
    int SearchByTime(uintptr_t client, uint32_t time) override;
    int RequestLiveVideo(uintptr_t client, uint32_t mask) override;
    int StopLiveVideo(uintptr_t client) override;
    int SendSoftwareUpdate(uintptr_t client, const char16_t* file) override;
    int HasUserRight(int site, int item, int camera) override;
};

// Addresses its target by site and camera, not by client handle. The stop calls take no arguments,
// so a recorded stop can't tell which site was meant.
class CRecordingAudioLink : public orvik::IAudioLinkControl, public CCallRecorder {
public:
    int StartListen(int site, int camera) override;
    int StopListen() override;
    int StartTalk(int site, int camera) override;
    int StopTalk() override;
    void ResetPlayer() override;
};

}  // namespace clienthost
