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
    CHANNEL_PLAY_BLOCK block{};
    orvik::SetupEntryPoints entries;
    std::vector<std::u16string> busyTexts;
    int tableWrites = 0;

    CHANNEL_PLAY_TABLE* GetTileTable() override { return &block.table; }
    void SetTileTable(const CHANNEL_PLAY_TABLE& table) override {
        block.table = table;
        ++tableWrites;
    }
    void GetTileTableCopy(CHANNEL_PLAY_TABLE* table) const override { *table = block.table; }
    void SetParamBlock(const tagMonthInfo& month) override { block.monthInfo = month; }
    void GetParamBlock(tagMonthInfo* month) const override { *month = block.monthInfo; }
    const orvik::SetupEntryPoints& GetSetupEntries() const override { return entries; }
    void ShowBusyPopup(const std::u16string& text) override { busyTexts.push_back(text); }
};

}  // namespace testutil
