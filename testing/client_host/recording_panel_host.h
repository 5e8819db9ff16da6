/*
 * Plays the frame around the left panel: the panel reads its state from public fields that a test
 * sets, and its requests change those fields, are recorded as text, or both. Window getters return
 * the handles of recording targets, so messages sent there can be checked separately from the call
 * log. Some operations imitate just enough of the frame for later getters to agree, such as the
 * engine state after a play command or the mode after a switch.
 */
#pragma once
// A recording host of the left panel: the frame's words as public fields,
// every operation recorded as text ("SetSplitCommand 2120 1 1", ...), and
// the view, frame and pane windows as recording message targets. The site
// store and the facade are the test's own. GUI thread only.
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>

#include "imports/yarrik/config_file_io.h"
#include "orvik/core/playback_port.h"
#include "orvik/panels/panel_host.h"
#include "testing/client_host/call_recorder.h"
#include "testing/support/recording_target.h"

namespace clienthost {

class CRecordingPanelHost : public orvik::IPanelHost, public CCallRecorder {
public:
    // Both are kept as references, so the test's store and control must outlive this host.
    CRecordingPanelHost(orvik::CSiteInfo& store, orvik::CServerControl& control) : m_store(store), m_control(control) {}

    // Words of the frame.
    int mainMode = orvik::MAIN_MODE_LIVE;
    int searchKind = 0;
    int currentSite = -1;
    int currentCamera = -1;
    ui::BOOL singleChannelLayout = FALSE;
    int splitCommand = 2122;
    // Zero or less counts as nothing saved; see SaveSplitCommand.
    int savedSplit = -1;
    int savedTile = -1;
    int engineState = 0;
    // Spans 295 to 1016 across and 0 to 541 down, which makes it 721 wide and 541 high.
    ui::RECT displayRect{295, 0, 1016, 541};
    int langId = 1033;
    win::DWORD backupWorkerThread = 0;
    CConfigFileIO texts;

    testutil::RecordingTarget view;
    testutil::RecordingTarget frame;
    testutil::RecordingTarget pane;
    testutil::RecordingTarget statusPage;

    orvik::CSiteInfo& GetSiteStore() override { return m_store; }
    orvik::CServerControl& GetServerControl() override { return m_control; }
    CConfigFileIO& GetConfigFileIO() override { return texts; }

    int GetMainMode() const override { return mainMode; }
    int GetSearchKind() const override { return searchKind; }
    void SetSearchKind(int kind) override {
        searchKind = kind;
        Record("SetSearchKind", std::to_string(kind));
    }
    int GetCurrentSite() const override { return currentSite; }
    int GetCurrentCamera() const override { return currentCamera; }
    ui::BOOL GetSingleChannelLayout() const override { return singleChannelLayout; }
    // Stored without a record, like the saved split and saved tile: a test checks the field, not
    // the call log.
    void SetSingleChannelLayout(ui::BOOL on) override { singleChannelLayout = on; }
    int GetSplitCommand() const override { return splitCommand; }
    int GetSavedSplitCommand() const override { return savedSplit; }
    void SetSavedSplitCommand(int command) override { savedSplit = command; }
    int GetSavedTile() const override { return savedTile; }
    void SetSavedTile(int tile) override { savedTile = tile; }
    ui::RECT GetDisplayRect() const override { return displayRect; }
    int GetLangId() const override { return langId; }

    void SetSplitCommand(int command, ui::BOOL toggle, ui::BOOL refresh) override {
        // The getter returns the new command from here on. `toggle` and `refresh` appear only in
        // the record.
        splitCommand = command;
        Record("SetSplitCommand", Args(command, toggle, refresh));
    }
    int SaveSplitCommand() override {
        // The first save wins. With savedSplit -1 and splitCommand 2122 it becomes 2122, and a
        // second call after a change to 2120 still returns 2122. Setting savedSplit to zero or
        // less allows a new save.
        if (savedSplit <= 0) savedSplit = splitCommand;
        Record("SaveSplitCommand");
        return savedSplit;
    }
    void UpdateOverlayRect() override { Record("UpdateOverlayRect"); }

    ui::HWND GetFrameWindow() const override { return frame.GetSafeHwnd(); }
    ui::HWND GetViewWindow() const override { return view.GetSafeHwnd(); }
    ui::HWND GetPaneWindow() const override { return pane.GetSafeHwnd(); }

    void SelectTile(int tile, int a, int b) override { Record("SelectTile", Args(tile, a, b)); }
    void ClearPlayTable() override { Record("ClearPlayTable"); }
    void SetDisplayLayout(int layout, ui::BOOL refresh) override { Record("SetDisplayLayout", Args(layout, refresh)); }
    void SendCameraInfoToPane(int site, int camera) override { Record("SendCameraInfoToPane", Args(site, camera)); }
    void PostTileState(int tile) override { Record("PostTileState", std::to_string(tile)); }
    void ShowSmartArrowButtons(ui::BOOL show) override { Record("ShowSmartArrowButtons", std::to_string(show)); }
    void ApplySplitLayout() override { Record("ApplySplitLayout"); }
    void SetSearchDate(const win::SYSTEMTIME& d) override {
        // A normal date needs 11 bytes with its end zero, and three five-digit fields would still
        // fit in 24.
        char text[24];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.wYear, d.wMonth, d.wDay);
        Record("SetSearchDate", text);
    }

    int GetEngineState() const override { return engineState; }
    void StopEngine(ui::BOOL keepTile) override {
        // The engine counts as stopped at once, whatever keepTile says; that value is only
        // recorded.
        engineState = 0;
        Record("StopEngine", std::to_string(keepTile));
    }
    void SetPlayCurrentTime(uint32_t time) override { Record("SetPlayCurrentTime", std::to_string(time)); }
    // Records the fields as "SetPlayPosition 2024-10-27 02:30:00 1".
    uint32_t SetPlayPosition(const win::SYSTEMTIME& p, ui::BOOL keepShown) override {
        // The usual text is 21 characters long. snprintf cuts a longer one short instead of
        // writing past the buffer.
        char text[40];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %d", p.wYear, p.wMonth, p.wDay, p.wHour,
                      p.wMinute, p.wSecond, keepShown);
        Record("SetPlayPosition", text);
        // The answer is fixed and doesn't depend on the position.
        return 0;
    }
    void SelectPlayChannel(int channel) override { Record("SelectPlayChannel", std::to_string(channel)); }
    // Command 7 starts forward play: the engine state becomes 4.
    void DoPlayCommand(int command, int value, ui::BOOL checkData) override {
        // Other commands leave the state alone, so 4 stays until StopEngine or the test changes
        // it.
        if (command == 7) engineState = 4;
        Record("DoPlayCommand", Args(command, value, checkData));
    }
    void ResetAllTiles() override { Record("ResetAllTiles"); }
    void RepaintDisplay() override { Record("RepaintDisplay"); }
    void RedrawDisplaySelection() override { Record("RedrawDisplaySelection"); }
    // Records the change and takes the mode (switchResult 0 refuses it).
    int SwitchMode(int mode) override {
        // Recorded before the hook runs, so calls the hook makes come later in the log.
        Record("SwitchMode", std::to_string(mode));
        // The hook still sees the old mainMode. It may also set switchResult, which is read only
        // afterwards, and so refuse this very switch.
        if (onSwitchMode) onSwitchMode(mode);
        if (switchResult) mainMode = mode;
        return switchResult;
    }
    std::function<void(int)> onSwitchMode;
    int switchResult = 1;
    void UpdateStatusRecorderType() override { Record("UpdateStatusRecorderType"); }
    ui::HWND GetStatusPageWindow() const override { return statusPage.GetSafeHwnd(); }
    ui::RECT GetSmartDragRect() const override { return smartDragRect; }
    void GetSmartArea(uint8_t area[99], int* columns, int* rows) const override {
        // sizeof must name the member, which is 99 bytes. The parameter `area` is really a pointer
        // and would give the pointer's size.
        std::memcpy(area, smartArea, sizeof smartArea);
        *columns = smartColumns;
        *rows = smartRows;
    }
    // Marks the drag rectangle's cells: here every cell of the grid.
    void MarkSmartArea() override {
        // The default 11 by 9 grid fills all 99 cells. A 5 by 4 grid marks the first 20 and leaves
        // the rest as they were. Columns times rows must not exceed 99.
        for (int i = 0; i < smartColumns * smartRows; ++i) smartArea[i] = 1;
        Record("MarkSmartArea");
    }
    void SelectWholeSmartArea(int all) override {
        // Works on all 99 bytes whatever the grid size, unlike MarkSmartArea. The drag rectangle
        // is changed with it, so area and rectangle agree.
        std::memset(smartArea, all ? 1 : 0, sizeof smartArea);
        smartDragRect = all ? ui::RECT{1, 1, 351, 287} : ui::RECT{0, 0, 0, 0};
        Record("SelectWholeSmartArea", std::to_string(all));
    }
    int GetVideoStandardFlag() const override { return videoStandard; }
    uint32_t GetSmartDirectionMask() const override { return directionMask; }
    int GetChannelDstHour(int channel) const override {
        // A channel outside 0 to 23 gets 100, the same value the table starts with.
        return channel >= 0 && channel < 24 ? channelDstHour[channel] : 100;
    }
    int GetRepeatedHourChoice() const override { return repeatedHourChoice; }
    // The smart-search area as the display window and the view keep it.
    ui::RECT smartDragRect{0, 0, 0, 0};
    uint8_t smartArea[99] = {};
    int smartColumns = 11, smartRows = 9;
    int videoStandard = 1;
    uint32_t directionMask = 0;
    // All 24 entries are spelled out because omitted ones would start at 0, not 100.
    int channelDstHour[24] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                              100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    int repeatedHourChoice = 0;
    win::DWORD GetBackupWorkerThreadId() const override { return backupWorkerThread; }
    orvik::CBSWorker* GetBackupWorker() const override { return backupWorker; }
    // Borrowed from the test and not deleted here.
    orvik::CBSWorker* backupWorker = nullptr;

    // Backup playback: the engine is `playback` (null: none); the other
    // calls are recorded and answer with the scripted tile and results.
    orvik::IPlaybackPort* playback = nullptr;
    int frameTile = 0;
    win::BOOL decodeResult = TRUE;
    orvik::IPlaybackPort* GetPlaybackPort() override { return playback; }
    void AddPendingFrame() override { Record("AddPendingFrame"); }
    void SendBackupPlayRequest(int level) override { Record("SendBackupPlayRequest", std::to_string(level)); }
    int TileForFrame(const media::tagFrameHeader& head) override {
        // Only the camera is recorded. The answer is frameTile for whichever camera asks.
        Record("TileForFrame", std::to_string(head.camera));
        return frameTile;
    }
    // "DecodeFrame camera codec width height tile".
    win::BOOL DecodeFrame(const media::tagFrameHeader& head, const media::tagFrameInfo& info, uint8_t*,
                          int tile) override {
        // The frame's bytes are not looked at; the answer is decodeResult whatever the header
        // says.
        Record("DecodeFrame", Args(head.camera, head.codec, info.words[1], info.words[2], tile));
        return decodeResult;
    }
    // "PlayAudio bytes codec stamp-seconds".
    int PlayAudio(int byteCount, const uint8_t*, int codec, const media::tagFrameStamp& stamp,
                  const media::tagFrameInfo&) override {
        Record("PlayAudio", Args(byteCount, codec, stamp.word1));
        return 1;
    }
    // The picker "confirms" browseFolder when it is set.
    bool BrowseFolder(const QString&, const QString&, const QString&, ui::CWnd*, QString* chosen) override {
        // Recorded before the outcome is known, so a cancelled picker shows up in the log too. On
        // cancel `chosen` keeps its old value.
        Record("BrowseFolder");
        if (browseFolder.isEmpty()) return false;
        *chosen = browseFolder;
        return true;
    }
    QString browseFolder;
    // The trees handed to the tree tabs (none unless a test sets them).
    orvik::ISiteTree* GetHostedSiteTree(int slot) override {
        // Slot 0 gives the live tree and slot 4 the search tree; other slots give null.
        return slot == 0 ? liveTree : slot == 4 ? searchTree : nullptr;
    }
    orvik::IFavoriteTree* GetHostedFavoriteTree() override { return favoriteTree; }
    orvik::ISiteTree* liveTree = nullptr;
    orvik::ISiteTree* searchTree = nullptr;
    orvik::IFavoriteTree* favoriteTree = nullptr;

private:
    // Joins numbers for a record: Args(2120, 1, 1) gives "2120 1 1". Values are widened to long
    // long first, so a large unsigned 32-bit value isn't printed as negative.
    template <class... T>
    static std::string Args(T... values) {
        std::string out;
        auto add = [&out](long long value) {
            // No space goes before the first value, so the text neither starts nor ends with one.
            if (!out.empty()) out.push_back(' ');
            out.append(std::to_string(value));
        };
        (add(static_cast<long long>(values)), ...);
        return out;
    }

    orvik::CSiteInfo& m_store;
    orvik::CServerControl& m_control;
};

}  // namespace clienthost
