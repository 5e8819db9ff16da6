#pragma once
// A recording main window for the tests of windows built before the main
// frame, with a smart-search tab whose answers the test sets.
#include <string>
#include <vector>

#include "orvik/ui/main_window.h"

namespace testutil {

class CFakeSmartTab : public orvik::ISmartAreaTab {
public:
    bool busy = false;
    int channel = -1;
    bool recorded = false;
    bool grid = true;
    int editingRequests = 0;
    bool IsBusy() const override { return busy; }
    int GetChannel() const override { return channel; }
    bool HasRecordedPicture() const override { return recorded; }
    bool IsGridShown() const override { return grid; }
    void EnterAreaEditing() override { ++editingRequests; }
};

class CFakeMainWindow : public orvik::IMainWindow {
public:
    std::vector<int> selected;
    std::vector<int> splitCommands;
    std::vector<int> overlayResets;
    int splitLayouts = 0;
    int liveRequests = 0;
    bool fullScreen = false;
    std::vector<int> fullScreenCalls;
    int engineState = 0;
    bool overlayInitialised = false;
    std::u16string backupSource;
    CFakeSmartTab smartTab;

    void SelectTile(int tile, int, int) override { selected.push_back(tile); }
    void ApplySplitLayout() override { ++splitLayouts; }
    void SetSplitCommand(int command) override { splitCommands.push_back(command); }
    bool IsFullScreen() const override { return fullScreen; }
    void ApplyFullScreen(int on) override {
        fullScreenCalls.push_back(on);
        fullScreen = on != 0;
    }
    void ResetOverlay(int toGdi) override {
        overlayResets.push_back(toGdi);
        if (toGdi) overlayInitialised = false;
    }
    bool IsOverlayInitialised() const override { return overlayInitialised; }
    void RequestLiveVideoAll() override { ++liveRequests; }
    int GetEngineState() const override { return engineState; }
    orvik::ISmartAreaTab* GetSmartTab() override { return &smartTab; }
    std::u16string GetBackupSourceName() const override { return backupSource; }
};

}  // namespace testutil
