/*
 * Turns the calls made on the viewer window into counters, flags and lists that a test reads
 * afterwards; nothing is drawn and no timer runs. Messages are stored with the slider position of
 * that moment, while pictures get theirs from the slider move that follows. The thread class at
 * the end does the same for commands posted to itself: it keeps their numbers and runs none, so a
 * test has to carry them out itself.
 */
#pragma once
// A main window double for the display thread: it records what the worker
// asks of it and answers the password prompt as told.
#include <string>
#include <vector>

#include "tavelo/player/display_thread.h"

namespace tavelo_test {

struct ShownPicture {
    uint32_t position;  // the slider position set last before the picture
    int width, height;
};

struct ShownMessage {
    std::string key;
    int action;
    uint32_t position;
};

class CRecordingWindow : public tavelo::IViewerWindow {
public:
    // Forgets everything recorded; the shared fields go back to their start.
    void Reset() {
        // The file name is not touched, so one set earlier survives a reset.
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
        infoClears = infoShown = repaints = 0;
        titles.clear();
        position = 0;
        positions.clear();
        playButtons = true;
        pictures.clear();
        searching.clear();
        timerArmed = false;
        delays.clear();
    }

    tavelo::CViewerSharedFields& Shared() override { return shared; }
    void DispatchPendingMessages() override {}
    std::string GetFileName() override { return fileName; }
    void ShowMessage(const char* section, const char* key, int action) override {
        // Section and key are joined, so "MESSAGE" and "WATERMARK" are stored as
        // "MESSAGE/WATERMARK".
        messages.push_back({std::string(section) + "/" + key, action, position});
    }
    bool AskPassword(const uint8_t digest[16]) override {
        ++passwordAsks;
        (void)digest;
        return passwordAnswer;
    }
    void EnableCheckBox() override { checkBoxEnabled = true; }
    void SetRecorderTimeBox(bool enabled, bool checked) override {
        recorderTimeEnabled = enabled;
        recorderTimeChecked = checked;
    }
    void ClearFileInfo() override { ++infoClears; }
    // The titles are replaced, and ClearFileInfo only counts, so they still hold the last
    // information after a clear.
    void SetFileInfo(const tavelo::ExpFileInfo& info) override { titles = info.titles; }
    void ShowExpInfo(const uint8_t*) override { ++infoShown; }
    void SetPosition(uint32_t recordIndex) override {
        // A picture is drawn before the slider moves to its record.
        for (auto& p : pictures)
            if (p.position == kUnplaced) p.position = recordIndex;
        position = recordIndex;
        positions.push_back(recordIndex);
    }
    void EnablePlayButtons(bool enabled) override { playButtons = enabled; }
    void RepaintVideoSurface() override { ++repaints; }
    void DrawPicture(const uint8_t*, int width, int height) override { pictures.push_back({kUnplaced, width, height}); }
    // Marks a picture that no slider move has followed yet, so this value can't serve as a real
    // record index.
    static constexpr uint32_t kUnplaced = 0xFFFFFFFF;
    void ShowSearching(bool shown) override { searching.push_back(shown); }
    void StartTimer(win::DWORD delayMs) override {
        timerArmed = true;
        delays.push_back(delayMs);
    }
    // The delays stay listed after this; only the flag tells whether a timer is armed now.
    void KillTimer() override { timerArmed = false; }

    tavelo::CViewerSharedFields shared;
    std::string fileName;
    bool passwordAnswer = false;
    int passwordAsks = 0;
    std::vector<ShownMessage> messages;
    bool checkBoxEnabled = false;
    bool recorderTimeEnabled = false, recorderTimeChecked = false;
    int infoClears = 0, infoShown = 0, repaints = 0;
    std::vector<std::string> titles;
    uint32_t position = 0;
    std::vector<uint32_t> positions;
    bool playButtons = true;
    std::vector<ShownPicture> pictures;
    std::vector<bool> searching;
    bool timerArmed = false;
    std::vector<win::DWORD> delays;
};

// A display thread that records what it posts to itself.
class CTestDisplayThread : public tavelo::CDisplayThread {
public:
    using tavelo::CDisplayThread::CDisplayThread;
    std::vector<int> posted;

protected:
    // The base class is not called, so nothing reaches a queue. Messages other than viewer
    // commands leave no trace, and the last parameter is dropped.
    void PostSelf(win::UINT msg, win::WPARAM wParam, win::LPARAM) override {
        if (msg == tavelo::WM_VIEWER_COMMAND) posted.push_back(int(wParam));
    }
};

}  // namespace tavelo_test
