/*
 * Turns the client and audio link calls into text records and answers from the scripted results.
 * Nothing is sent and no state is kept between calls, so a setter never influences a later getter.
 * Simple numbers go into the text through Args; dates, paths, buffers and login texts are left
 * out. Output buffers are not written, so a caller finds in them what it put there.
 */
#include "testing/client_host/qd_client_double.h"

namespace clienthost {

namespace {
// Joins the values in decimal with single spaces: {7, 0, -1} gives "7 0 -1" and an empty list
// gives an empty string.
std::string Args(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) {
        // A separator is due only once something has been written, which avoids a leading space.
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}
using ll = long long;
}  // namespace

void CRecordingQdClient::SetStopFlag() { Record("SetStopFlag"); }
// The path is not recorded, so a test can see that it was set but not to what.
void CRecordingQdClient::SetUpdateInfoPath(const char16_t*) { Record("SetUpdateInfoPath"); }
int CRecordingQdClient::Login(std::string_view, std::string_view, int site, int timeout) {
    // The two text arguments stay out of the record; site and timeout identify the call.
    return Record("Login", Args({site, timeout}));
}
// The explicit cast is needed because a uintptr_t inside a braced list of long long can be a
// narrowing conversion, which does not compile. The uint32_t arguments elsewhere fit and need
// none.
int CRecordingQdClient::Logout(uintptr_t c) { return Record("Logout", Args({ll(c)})); }
int CRecordingQdClient::RequestSiteInfo(uintptr_t c, uint32_t parts, int notify) {
    return Record("RequestSiteInfo", Args({ll(c), parts, notify}));
}
int CRecordingQdClient::SendPtzCommand(uintptr_t c, const char* code, int camera, int value) {
    // The code is parsed as a decimal number, so "0012" is recorded as 12. It must not be null,
    // and text that does not begin with a number makes std::stoll throw.
    return Record("SendPtzCommand", Args({ll(c), std::stoll(code), camera, value}));
}
void CRecordingQdClient::SetAlarm(uintptr_t c, int a, int b) { Record("SetAlarm", Args({ll(c), a, b})); }
// The job is neither read nor recorded, so its progress fields do not change during a test.
int CRecordingQdClient::StartExport(uintptr_t c, orvik::EXPORT_JOB*) { return Record("StartExport", Args({ll(c)})); }
int CRecordingQdClient::StopExport(uintptr_t c) { return Record("StopExport", Args({ll(c)})); }
int CRecordingQdClient::RequestRecordTable(uintptr_t c, const win::SYSTEMTIME&) {
    // The date is left out, so requests for different days give the same text.
    return Record("RequestRecordTable", Args({ll(c)}));
}
int CRecordingQdClient::StartPlayback(uintptr_t c, uint32_t t, uint32_t mask, int speed, int mode) {
    // The mask is written in decimal here, unlike in CRecordingPlaybackTransport: 0x1F reads 31,
    // not 1F.
    return Record("StartPlayback", Args({ll(c), t, mask, speed, mode}));
}
void CRecordingQdClient::StopPlayback() { Record("StopPlayback"); }
void CRecordingQdClient::SetPlaybackSpeed(int speed) { Record("SetPlaybackSpeed", Args({speed})); }
void CRecordingQdClient::SetPlaybackAudio(uintptr_t c, int camera, int on) {
    // Names connection and camera, whereas the transport's call of the same name records just the
    // switch.
    Record("SetPlaybackAudio", Args({ll(c), camera, on}));
}
int CRecordingQdClient::SetAudioListen(uintptr_t c, int camera, int on) {
    return Record("SetAudioListen", Args({ll(c), camera, on}));
}
int CRecordingQdClient::StartTalk(uintptr_t c) { return Record("StartTalk", Args({ll(c)})); }
int CRecordingQdClient::StopTalk(uintptr_t c) { return Record("StopTalk", Args({ll(c)})); }
int CRecordingQdClient::GetDuplicateCount(uintptr_t c, int a, int b) {
    return Record("GetDuplicateCount", Args({ll(c), a, b}));
}
void CRecordingQdClient::SelectDuplicate(uintptr_t c, int index) { Record("SelectDuplicate", Args({ll(c), index})); }
int CRecordingQdClient::RequestSetupData(uintptr_t c) { return Record("RequestSetupData", Args({ll(c)})); }
int CRecordingQdClient::UploadSetupData(uintptr_t c) { return Record("UploadSetupData", Args({ll(c)})); }
// The block is not filled. A result of 1 therefore comes with unchanged contents, and the test has
// to prepare the buffer itself.
int CRecordingQdClient::GetSetupBlock(uintptr_t c, void*) { return Record("GetSetupBlock", Args({ll(c)})); }
// The data handed over is not kept, so a later GetSetupBlock cannot return it.
int CRecordingQdClient::PutSetupBlock(uintptr_t c, const void*) { return Record("PutSetupBlock", Args({ll(c)})); }
int CRecordingQdClient::RequestServerTime(uintptr_t c) { return Record("RequestServerTime", Args({ll(c)})); }
int CRecordingQdClient::GetPtzRepeatInterval(uintptr_t c, int camera) {
    return Record("GetPtzRepeatInterval", Args({ll(c), camera}));
}
void CRecordingQdClient::SetWorkerState(uintptr_t c, uint32_t bits, int on) {
    // The bits are recorded in decimal and not stored; GetWorkerState does not follow from them.
    Record("SetWorkerState", Args({ll(c), bits, on}));
}
uint32_t CRecordingQdClient::GetWorkerState(uintptr_t c) {
    // The scripted int becomes the bit set, so script the whole value wanted: 5 means bits 0 and
    // 2, and -1 sets all 32.
    return static_cast<uint32_t>(Record("GetWorkerState", Args({ll(c)})));
}
int CRecordingQdClient::GetParserType(uintptr_t c) { return Record("GetParserType", Args({ll(c)})); }
int CRecordingQdClient::RequestLogList(uintptr_t c, const win::SYSTEMTIME&) {
    return Record("RequestLogList", Args({ll(c)}));
}
int CRecordingQdClient::StartLogSearch(uintptr_t c, const win::SYSTEMTIME&) {
    return Record("StartLogSearch", Args({ll(c)}));
}
int CRecordingQdClient::ParseLogFile(uintptr_t c) { return Record("ParseLogFile", Args({ll(c)})); }
// The flags array stays as the caller left it, so it should be initialised before the call.
void CRecordingQdClient::GetLogFlags(uintptr_t c, uint8_t*) { Record("GetLogFlags", Args({ll(c)})); }
void CRecordingQdClient::GetLogResults(uintptr_t c, std::vector<std::vector<uint8_t>>*) {
    // The result vector is not touched; an empty one stays empty, as in a search without hits.
    Record("GetLogResults", Args({ll(c)}));
}
void CRecordingQdClient::GetRecordedDays(uintptr_t c, uint8_t*) { Record("GetRecordedDays", Args({ll(c)})); }
void CRecordingQdClient::GetRecordedMinutes(uintptr_t c, uint8_t*, int channels) {
    // Records how many channels were asked for but writes no minutes.
    Record("GetRecordedMinutes", Args({ll(c), channels}));
}
int CRecordingQdClient::SeekPlayback(uintptr_t c, uint32_t t, int force) {
    // The time goes in as the plain 32-bit number, which keeps its full range in long long.
    return Record("SeekPlayback", Args({ll(c), t, force}));
}
int CRecordingQdClient::SearchByTime(uintptr_t c, uint32_t t) { return Record("SearchByTime", Args({ll(c), t})); }
int CRecordingQdClient::RequestLiveVideo(uintptr_t c, uint32_t mask) {
    return Record("RequestLiveVideo", Args({ll(c), mask}));
}
int CRecordingQdClient::StopLiveVideo(uintptr_t c) { return Record("StopLiveVideo", Args({ll(c)})); }
// The file path is dropped; the record names the connection alone.
int CRecordingQdClient::SendSoftwareUpdate(uintptr_t c, const char16_t*) {
    return Record("SendSoftwareUpdate", Args({ll(c)}));
}
int CRecordingQdClient::HasUserRight(int site, int item, int camera) {
    // With the default result the right is granted. Script 0 to test a refusal, which then applies
    // by call name rather than by item or camera.
    return Record("HasUserRight", Args({site, item, camera}));
}

// The link has no link between start and stop: StopListen is recorded and answered the same way
// with no listen running.
int CRecordingAudioLink::StartListen(int site, int camera) { return Record("StartListen", Args({site, camera})); }
int CRecordingAudioLink::StopListen() { return Record("StopListen"); }
int CRecordingAudioLink::StartTalk(int site, int camera) { return Record("StartTalk", Args({site, camera})); }
int CRecordingAudioLink::StopTalk() { return Record("StopTalk"); }
void CRecordingAudioLink::ResetPlayer() { Record("ResetPlayer"); }

}  // namespace clienthost
