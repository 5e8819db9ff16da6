#pragma once
// A recording application object for the tests of the main program's
// windows: the playback table and month record by value, setup entries the
// test binds, and the busy popup's texts.
#include <string>
#include <vector>

#include "orvik/ui/client_app.h"

namespace testutil {

class CFakeClientApp : public orvik::IClientApp {
public:
    orvik::SetupEntryPoints entries;
    std::vector<std::u16string> busyTexts;

    CHANNEL_PLAY_TABLE* GetTileTable() override { return nullptr; }
    void SetTileTable(const CHANNEL_PLAY_TABLE&) override {}
    void GetTileTableCopy(CHANNEL_PLAY_TABLE*) const override {}
    void SetParamBlock(const tagMonthInfo&) override {}
    void GetParamBlock(tagMonthInfo*) const override {}
    const orvik::SetupEntryPoints& GetSetupEntries() const override { return entries; }
    void ShowBusyPopup(const std::u16string& text) override { busyTexts.push_back(text); }
};

}  // namespace testutil
