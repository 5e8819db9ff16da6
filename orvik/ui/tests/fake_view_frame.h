/*
 * Takes the place of the frame that the central view talks to, so a test can check what the view
 * asked for without a main window. Requests are appended to public lists or counted, and queries
 * return public fields that the test sets beforehand. The sequence and multi-window flags go both
 * ways: a call from the view changes them and later queries return the new value. Nothing is
 * cleared between calls, so the lists hold the whole history of the object in call order.
 */
#pragma once
// A recording frame side of the central view's notifications and hosted
// libraries, with answers the tests set.
#include <string>
#include <vector>

#include "orvik/ui/view_frame.h"

namespace testutil {

class CFakeViewFrame : public orvik::IViewFrame {
public:
    std::vector<int> modes;
    bool autoConnecting = false, multiConnecting = false;
    // The running flag and the timer are separate states: StartSiteSequence sets only the timer,
    // and the flag changes only through SetSequenceRunning or the test.
    bool siteSequenceKind = true, sequenceRunning = false, sequenceTimer = false;
    int sequenceStarts = 0, sequenceTimerStops = 0;
    std::vector<std::u16string> log;
    bool multiWindow = false;
    std::vector<std::vector<uint32_t>> layouts;
    bool osd[7] = {};
    bool emap = false;
    std::vector<orvik::ViewSiteGroup> groups;
    std::vector<bool> exportRunning;
    std::vector<std::u16string> favorites;
    std::vector<int> shownFavorites;
    std::vector<int> loggedOff;
    struct TreeUpdate {
        int mode, site;
        bool image;
        int flags;
        // Equality lets a test compare the whole treeUpdates list with an expected one.
        bool operator==(const TreeUpdate&) const = default;
    };
    std::vector<TreeUpdate> treeUpdates;
    // Each pair is mode, then site.
    std::vector<std::pair<int, int>> inputPosts, outputPosts;
    int updateFailures = 0;
    std::u16string caption = u"ZR Surveillance";
    uint32_t engineTime = 0;
    std::vector<std::pair<int, int>> results;
    std::vector<uint32_t> playTimes;
    int hollinResets = 0;
    int setupResets = 0;
    // Belongs to the test, which must keep it alive while the view may use it; null until set.
    media::CFramePool* pool = nullptr;
    bool protectAnswer = false;
    uint32_t protectStart = 0, protectEnd = 0;

    void SwitchMode(int mode) override { modes.push_back(mode); }
    bool IsAutoConnecting() const override { return autoConnecting; }
    bool IsMultiSiteConnecting() const override { return multiConnecting; }
    bool IsSiteSequenceKind() const override { return siteSequenceKind; }
    bool IsSequenceRunning() const override { return sequenceRunning; }
    void SetSequenceRunning(bool running) override { sequenceRunning = running; }
    bool HasSiteSequenceTimer() const override { return sequenceTimer; }
    void StartSiteSequence() override {
        ++sequenceStarts;
        sequenceTimer = true;
    }
    // Counted even when no timer was set, so a needless stop shows up too.
    void StopSiteSequenceTimer() override {
        ++sequenceTimerStops;
        sequenceTimer = false;
    }
    void WriteClientLog(const std::u16string& line) override { log.push_back(line); }
    bool GetMultiWindowFlag() const override { return multiWindow; }
    void SetMultiWindowFlag(bool on) override { multiWindow = on; }
    // The array parameter is really a pointer, so the nine words are copied by range; the record
    // stays valid after the caller's buffer is gone.
    void SetMultiWindowLayout(const uint32_t words[9]) override { layouts.emplace_back(words, words + 9); }
    // An index outside 0 to 6 reads as an option that is off.
    bool GetOsdOption(int index) const override { return index >= 0 && index < 7 && osd[index]; }
    void SetEmapFlag(bool on) override { emap = on; }
    std::vector<orvik::ViewSiteGroup> GetSiteGroups() const override { return groups; }
    void ResetHollinMemory() override { ++hollinResets; }
    void ResetSetupMemory() override { ++setupResets; }
    std::u16string GetLanguageFilePath() const override { return u"Language/English.ini"; }
    void SetExportRunning(bool on) override { exportRunning.push_back(on); }
    std::vector<std::u16string> GetFavoriteNames() const override { return favorites; }
    void ShowFavorite(int index) override { shownFavorites.push_back(index); }
    // The tree steps in the order they came.
    std::vector<std::string> treeOrder;
    // The separate lists cannot show the order between different calls, so the four tree calls
    // each add a word to treeOrder as well. A log-off followed by an update gives "logoff",
    // "update".
    void LogOffSearchTreeSite(int site) override {
        loggedOff.push_back(site);
        treeOrder.push_back("logoff");
    }
    void UpdateTreeSite(int mode, int site, bool image, int flags) override {
        treeUpdates.push_back({mode, site, image, flags});
        treeOrder.push_back("update");
    }
    void PostTreeInputsChanged(int mode, int site) override {
        inputPosts.emplace_back(mode, site);
        treeOrder.push_back("inputs");
    }
    void PostTreeOutputsChanged(int mode, int site) override {
        outputPosts.emplace_back(mode, site);
        treeOrder.push_back("outputs");
    }
    void MarkUpdateFailed() override { ++updateFailures; }
    std::u16string GetPrintCaption() const override { return caption; }
    uint32_t GetEngineTime() const override { return engineTime; }
    void ShowPlayResult(int code, int kind) override { results.emplace_back(code, kind); }
    void UpdatePlayTime(uint32_t time) override { playTimes.push_back(time); }
    // Both times are written whatever the answer, so a test can check that the view ignores them
    // after a refusal. The pointers must not be null.
    bool RunProtectDialog(const win::SYSTEMTIME&, uint32_t* start, uint32_t* end) override {
        *start = protectStart;
        *end = protectEnd;
        return protectAnswer;
    }
    media::CFramePool* GetFramePool() override { return pool; }

    // ---- the engine ----
    std::vector<std::pair<win::SYSTEMTIME, int>> positions;
    // Stays as the test sets it: DoPlayCommand records a command but does not change this answer.
    int playCommand = 4;
    std::vector<int> speeds, channels, stopNotify;
    bool channelHasData = false;
    std::vector<bool> dataAskedForSelectedTile;
    int layoutChanges = 0;
    struct TreeSelection {
        int mode, tile;
        // Kept as a plain number for comparison and never followed as a pointer, so a test may
        // pass any value.
        uintptr_t item;
    };
    std::vector<TreeSelection> treeSelections;
    struct Command {
        int command, value, check;
        bool operator==(const Command&) const = default;
    };
    std::vector<Command> commands;
    // Only records the request: engineTime does not follow the new position, so a test that needs
    // the time to move sets it itself.
    uint32_t SetPlayPosition(const win::SYSTEMTIME& time, win::BOOL keepShown) override {
        positions.emplace_back(time, keepShown);
        return 0;
    }
    int GetPlayCommand() const override { return playCommand; }
    void SetPlaySpeed(int speed) override { speeds.push_back(speed); }
    void SelectPlayChannel(int channel) override { channels.push_back(channel); }
    // The argument is recorded, but the answer is channelHasData for either kind of question.
    bool FindChannelWithData(bool selectedTileOnly) override {
        dataAskedForSelectedTile.push_back(selectedTileOnly);
        return channelHasData;
    }
    void OnPlayLayoutChanged() override { ++layoutChanges; }
    void SelectInSiteTree(int mode, int tile, uintptr_t item) override { treeSelections.push_back({mode, tile, item}); }
    void DoPlayCommand(int command, int value, win::BOOL checkData) override {
        commands.push_back({command, value, checkData});
    }
    void SetStopNotify(win::BOOL notify) override { stopNotify.push_back(notify); }
};

}  // namespace testutil
