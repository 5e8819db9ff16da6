#pragma once
// A main window for programs and tests without one: it records what the
// display thread asks of it (pictures, messages, positions, timer delays)
// and answers the password prompt as told. RunHeadless stands in for the
// window's tick dispatch.
#include <functional>
#include <string>
#include <vector>

#include "tavelo/player/display_thread.h"

namespace tavelo {

struct ShownPicture {
    uint32_t position;  // the record index the slider moved to for it
    ExpTimePair time;   // of the frame's header (under the file's rule)
    int width, height;
    int64_t delay;  // what the tick asked of the timer next; -1 none
};

struct ShownMessage {
    std::string key;
    int action;
    uint32_t position;
};

class CHeadlessViewerWindow : public IViewerWindow {
public:
    // Forgets everything recorded; the shared fields go back to their start.
    void Reset() {
        shared.nDirection = 0;
        shared.nSpeed = 1;
        shared.bWaitingForScan = false;
        shared.bTickBusy = false;
        shared.bFileOpen = false;
        shared.dwRecordCount = 0;
        passwordAnswer = false;
        passwordAsks = 0;
        messages.clear();
        checkBoxEnabled = recorderTimeEnabled = recorderTimeChecked = false;
        infoClears = infoShown = repaints = panelClears = forgotten = recordZeroed = 0;
        stillInfo.clear();
        stillPrintable = false;
        aviInfo.clear();
        aviFacts = {};
        titles.clear();
        position = 0;
        positions.clear();
        playButtons = true;
        pictures.clear();
        searching.clear();
        timerArmed = false;
        delays.clear();
        timeRule = EXP_TIME_FRAME_COUNTER;
        lastTime = {};
    }

    CViewerSharedFields& Shared() override { return shared; }
    void DispatchPendingMessages() override {}
    std::string GetFileName() override { return fileName; }
    void ShowMessage(const char* section, const char* key, int action) override {
        messages.push_back({std::string(section) + "/" + key, action, position});
    }
    bool AskPassword(const uint8_t digest[16]) override {
        ++passwordAsks;
        return passwordPrompt ? passwordPrompt(digest) : passwordAnswer;
    }
    void EnableCheckBox(bool enabled) override { checkBoxEnabled = enabled; }
    void SetRecorderTimeBox(bool enabled, bool checked) override {
        recorderTimeEnabled = enabled;
        recorderTimeChecked = checked;
    }
    void ClearFileInfo() override { ++infoClears; }
    void SetFileInfo(const ExpFileInfo& info) override {
        titles = info.titles;
        if (info.model) timeRule = info.model->timeRule;
    }
    void ShowExpInfo(const uint8_t* header) override {
        ++infoShown;
        lastTime = ExpRecordTime(timeRule, header);
    }
    void ShowAviInfo(const AviPictureInfo& info) override {
        ++infoShown;
        aviInfo.push_back(info);
        lastTime = ExpTimePair{0, info.dwTime};
    }
    void SetAviFileInfo(const AviFileFacts& facts) override { aviFacts = facts; }
    void ClearInfoPanel() override { ++panelClears; }
    void ZeroShownRecord() override { ++recordZeroed; }
    void ShowStillInfo(const tagJpegInfo& info) override { stillInfo.push_back(info); }
    void SetStillPrintable(bool printable) override { stillPrintable = printable; }
    void ForgetFile() override { ++forgotten; }
    void SetPosition(uint32_t recordIndex) override {
        // A picture is drawn before the slider moves to its record.
        for (auto& p : pictures)
            if (p.position == kUnplaced) p.position = recordIndex;
        position = recordIndex;
        positions.push_back(recordIndex);
    }
    void EnablePlayButtons(bool enabled) override { playButtons = enabled; }
    void RepaintVideoSurface() override { ++repaints; }
    void DrawPicture(const uint8_t*, int width, int height) override {
        pictures.push_back({kUnplaced, lastTime, width, height, -1});
    }
    static constexpr uint32_t kUnplaced = 0xFFFFFFFF;
    void ShowSearching(bool shown) override { searching.push_back(shown); }
    void StartTimer(win::DWORD delayMs) override {
        for (auto& p : pictures)
            if (p.delay < 0) p.delay = delayMs;
        timerArmed = true;
        delays.push_back(delayMs);
    }
    void KillTimer() override { timerArmed = false; }

    CViewerSharedFields shared;
    std::string fileName;
    bool passwordAnswer = false;  // the answer when there is no prompt
    std::function<bool(const uint8_t* digest)> passwordPrompt;
    int passwordAsks = 0;
    std::vector<ShownMessage> messages;
    bool checkBoxEnabled = false;
    bool recorderTimeEnabled = false, recorderTimeChecked = false;
    int infoClears = 0, infoShown = 0, repaints = 0, panelClears = 0, forgotten = 0, recordZeroed = 0;
    std::vector<tagJpegInfo> stillInfo;
    bool stillPrintable = false;
    std::vector<AviPictureInfo> aviInfo;
    AviFileFacts aviFacts;
    std::vector<std::string> titles;
    uint32_t position = 0;
    std::vector<uint32_t> positions;
    bool playButtons = true;
    std::vector<ShownPicture> pictures;
    std::vector<bool> searching;
    bool timerArmed = false;
    std::vector<win::DWORD> delays;
    E_EXP_TIME_RULE timeRule = EXP_TIME_FRAME_COUNTER;
    ExpTimePair lastTime{};
};

// What a worker without a window runs on: a silent audio device whose clock
// is `audioMicros`, a stopwatch under which decoding takes no time, and
// waits that return at once. Delays then depend on the file alone.
DisplayThreadServices HeadlessServices(media::MicrosClock audioMicros);

// Runs the tick routine the armed timer would call, at once, until playback
// pauses or `limit` ticks have run; a tick that ends playback pauses it as
// the window's dispatch does (the kept picture that the pause draws again is
// not recorded as a new one). `beforeTick` sees the delay each tick waits.
void RunHeadless(CDisplayThread& thread, CHeadlessViewerWindow& window, int limit,
                 const std::function<void(win::DWORD)>& beforeTick = {});

}  // namespace tavelo
