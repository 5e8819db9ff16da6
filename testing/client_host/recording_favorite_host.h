/*
 * Stands in for the main window when a favourite is called up, keeping each request in public
 * fields that a test reads directly. Repeated actions go into lists in call order or into
 * counters, and settings keep their latest value. There is no lock, so calls and checks belong on
 * one thread.
 */
#pragma once
// A main window for the favourites: it records what a call-up asks of it.
#include "orvik/core/favorite_host.h"

#include <string>
#include <vector>

namespace clienthost {

class RecordingFavoriteHost : public orvik::IFavoriteHost {
public:
    void AddConnectJob(int site, int automatic) override { jobs.push_back({site, automatic}); }
    void RequestLiveVideoAll() override { ++liveRequests; }
    int GetSplitCommand() const override { return splitCommand; }
    // Updates the current command, which GetSplitCommand then returns, and also the history. The
    // last two arguments are not kept.
    void SetSplitCommand(int command, int, int) override {
        splitCommand = command;
        splitCommands.push_back(command);
    }
    void SelectTile(int tile, int, int) override { selected.push_back(tile); }
    void ShowBusyPopup(const std::u16string& text) override { popups.push_back(text); }
    void SetAutoConnectRunning(int value) override { autoConnectRunning = value; }
    void RepaintDisplay() override { ++repaints; }
    // Returns the default text, so expected popups don't depend on a language file.
    std::u16string Text(const std::u16string&, const std::u16string&, const std::u16string& defaultText) override {
        return defaultText;
    }

    struct Job {
        int site;
        int automatic;
        // Lets a test compare the whole job list with an expected one.
        bool operator==(const Job&) const = default;
    };
    std::vector<Job> jobs;
    int liveRequests = 0;
    int splitCommand = 2123;
    std::vector<int> splitCommands;
    std::vector<int> selected;
    std::vector<std::u16string> popups;
    int autoConnectRunning = 0;
    int repaints = 0;
};

}  // namespace clienthost
