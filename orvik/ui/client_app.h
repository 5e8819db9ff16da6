#pragma once
// What the windows of the main program ask of the application object: the
// playback table that the playback pane reads in place (copies in and out,
// and the month record right behind it), the setup-page entry points bound
// at start-up, and the busy popup. The application object implements it;
// tests use testing/client_host's CFakeClientApp.
#include <string>

#include "common/setup_entry/setup_base_entry.h"
#include "common/setup_entry/setup_ex2555_entry.h"
#include "common/setup_entry/setup_memory_entry.h"
#include "libs/playback/playback.h"

namespace orvik {

// The entries of one setup-page library; an entry that did not bind is null
// and is never called.
struct BaseSetupEntries {
    PFN_DLL_CreateSetupBase create = nullptr;
    PFN_DLL_QuorraSwitch switchPage = nullptr;
    PFN_DLL_DeleteSetupBase destroy = nullptr;
};

struct Ex2555SetupEntries {
    PFN_DLL_CreateSetupBaseEx2555 create = nullptr;
    PFN_DLL_ShowSetupBaseEx2555 show = nullptr;
    PFN_DLL_QuorraSwitchEx2555 switchPage = nullptr;
    PFN_DLL_DeleteSetupBaseEx2555 destroy = nullptr;
};

struct MemorySetupEntries {
    PFN_DLL_CreateQuorra create = nullptr;
    PFN_DLL_QuorraSwitch switchPage = nullptr;
    PFN_DLL_DeleteQuorra destroy = nullptr;
};

// The four libraries in load order.
struct SetupEntryPoints {
    BaseSetupEntries quorra;
    BaseSetupEntries tindra;
    Ex2555SetupEntries ulmen;
    MemorySetupEntries sallow;
};

class IClientApp {
public:
    virtual ~IClientApp() = default;

    // The table the pane is given: the table of the application's
    // CHANNEL_PLAY_BLOCK, at this address for the life of the process, with
    // the month record right behind it.
    virtual CHANNEL_PLAY_TABLE* GetTileTable() = 0;
    // Whole-table copies in and out.
    virtual void SetTileTable(const CHANNEL_PLAY_TABLE& table) = 0;
    virtual void GetTileTableCopy(CHANNEL_PLAY_TABLE* table) const = 0;
    // The month record behind the table.
    virtual void SetParamBlock(const tagMonthInfo& month) = 0;
    virtual void GetParamBlock(tagMonthInfo* month) const = 0;

    virtual const SetupEntryPoints& GetSetupEntries() const = 0;

    // Shows the busy popup with the text; an empty text hides it.
    virtual void ShowBusyPopup(const std::u16string& text) = 0;
};

}  // namespace orvik
