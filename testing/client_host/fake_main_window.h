/*
 * Gives windows under test a main window that draws nothing and runs no engine. Calls are counted,
 * kept as a last value or appended to a list, and getters answer from public fields that a test
 * may write beforehand. Some calls also change what a later getter reports: ApplyFullScreen,
 * ResetOverlay, StopEngine and CreateDisplayWnd update the state they act on.
 */
#pragma once
// A recording main window for the tests of windows built before the main
// frame, with a smart-search tab whose answers the test sets.
#include <functional>
#include <string>
#include <vector>

#include "orvik/ui/main_window.h"

namespace testutil {

// The answers do not react to calls: EnterAreaEditing just counts the request and leaves busy and
// grid as the test set them.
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
    // Any nonzero value turns full screen on, but the list keeps the raw argument:
    // ApplyFullScreen(2) records 2 and IsFullScreen() then answers true.
    void ApplyFullScreen(int on) override {
        fullScreenCalls.push_back(on);
        fullScreen = on != 0;
    }
    // A zero argument is recorded but leaves the flag alone; no method here sets
    // overlayInitialised to true, so a test does that itself.
    void ResetOverlay(int toGdi) override {
        overlayResets.push_back(toGdi);
        if (toGdi) overlayInitialised = false;
    }
    bool IsOverlayInitialised() const override { return overlayInitialised; }
    void RequestLiveVideoAll() override { ++liveRequests; }
    int GetEngineState() const override { return engineState; }
    int engineStops = 0;
    // The state becomes 0 even if it was 0 already, so engineStops counts calls, not transitions.
    void StopEngine() override {
        ++engineStops;
        engineState = 0;
    }
    // The tab is a member of this object, so the pointer is never null and must not be used after
    // the fake main window is gone.
    orvik::ISmartAreaTab* GetSmartTab() override { return &smartTab; }
    std::u16string GetBackupSourceName() const override { return backupSource; }

    // ---- the central view's side ----
    int osCode = 4;
    int gdiDrawing = 0;
    int overlayInUse = 0;
    std::vector<std::pair<int, int>> overlayResizes;
    // Not owned: nothing here deletes the window, whether a test set it or makeDisplay returned
    // it.
    orvik::CDisplayWnd* display = nullptr;
    // Makes the display window when the view asks (null: none is made).
    std::function<orvik::CDisplayWnd*(ui::CWnd*, const win::RECT&)> makeDisplay;
    int screenSizeSetting = 0;
    win::SIZE screenSize{1280, 1024};
    int viewCreatedCalls = 0;
    int langId = 1033;
    // Texts by "section/key"; the default for any other.
    std::function<std::u16string(std::u16string_view, std::u16string_view)> texts;
    int playbackSite = -1, playbackCamera = -1;
    std::vector<int> previewChannels;
    int searchKindClears = 0;
    std::vector<int> playbackActive;
    int pageCount = 0;

    int GetOsCode() const override { return osCode; }
    int GetGdiDrawing() const override { return gdiDrawing; }
    void SetGdiDrawing(int flag) override { gdiDrawing = flag; }
    int IsOverlayInUse() const override { return overlayInUse; }
    void SetOverlayInUse(int flag) override { overlayInUse = flag; }
    void ResizeOverlay(int cx, int cy) override { overlayResizes.emplace_back(cx, cy); }
    orvik::CDisplayWnd* GetDisplayWnd() override { return display; }
    // Each call with makeDisplay set runs it again and replaces display, even with null; without
    // it the present display is returned.
    orvik::CDisplayWnd* CreateDisplayWnd(ui::CWnd* parent, const win::RECT& rect) override {
        if (makeDisplay) display = makeDisplay(parent, rect);
        return display;
    }
    int GetScreenSizeSetting() const override { return screenSizeSetting; }
    win::SIZE GetScreenSize() const override { return screenSize; }
    void OnViewCreated() override { ++viewCreatedCalls; }
    int GetLangId() const override { return langId; }
    std::u16string GetText(std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultText) override {
        // An empty answer counts as no answer, so a test that scripts one key can return an empty
        // string for the others and they get defaultText.
        if (texts) {
            std::u16string text = texts(section, key);
            if (!text.empty()) return text;
        }
        return std::u16string(defaultText);
    }
    void SetPlaybackSite(int site, int camera) override {
        playbackSite = site;
        playbackCamera = camera;
    }
    int GetPlaybackSite() const override { return playbackSite; }
    int GetPlaybackCamera() const override { return playbackCamera; }
    void SetSetupPreviewChannel(int camera) override { previewChannels.push_back(camera); }
    void ClearSearchKind() override { ++searchKindClears; }
    void SetPlaybackActive(int active) override { playbackActive.push_back(active); }
    void SetPageCount(int pages) override { pageCount = pages; }
    struct ThreadPost {
        win::UINT msg;
        win::WPARAM wParam;
        win::LPARAM lParam;
    };
    std::vector<ThreadPost> backupPosts;
    // Nothing is delivered or freed: parameters that carry pointers are stored as plain numbers
    // and never followed.
    void PostToBackupWorker(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        backupPosts.push_back({msg, wParam, lParam});
    }
};

}  // namespace testutil
