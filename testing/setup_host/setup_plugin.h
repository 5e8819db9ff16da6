#pragma once
// A setup-page plug-in bound by name, as the host binds it: loaded by
// absolute path (a bare name from the program's folder), its entries bound
// from this library's handle. Three designs export DLL_QuorraSwitch, so
// every entry is looked up per handle, never by name alone.
#include "common/setup_entry/setup_base_entry.h"
#include "common/setup_entry/setup_ex2555_entry.h"
#include "common/setup_entry/setup_memory_entry.h"
#include "platform/win/dynamic_library.h"

#include <string>

namespace setup_host {

enum class SetupDesign {
    None,
    Ex2555,       // the four Ex2555 entries
    FirstDesign,  // DLL_CreateSetupBase, DLL_QuorraSwitch, DLL_DeleteSetupBase
    InMemory,     // DLL_CreateQuorra, DLL_QuorraSwitch, DLL_DeleteQuorra
};

class CSetupPlugin {
public:
    CSetupPlugin() = default;
    ~CSetupPlugin() { Unload(); }
    CSetupPlugin(const CSetupPlugin&) = delete;
    CSetupPlugin& operator=(const CSetupPlugin&) = delete;

    // Loads `name` ("Name.dll" or a path) and binds the entries of the first
    // design whose set is complete (Ex2555, then first design, then in
    // memory). False with `Error()` saying why when it does not load or binds
    // no complete set; nothing stays loaded then.
    bool Load(const std::string& name);
    void Unload();
    SetupDesign Design() const { return m_design; }
    const std::string& Error() const { return m_error; }

    PFN_DLL_CreateSetupBaseEx2555 createEx2555 = nullptr;
    PFN_DLL_ShowSetupBaseEx2555 showEx2555 = nullptr;
    PFN_DLL_QuorraSwitchEx2555 switchEx2555 = nullptr;
    PFN_DLL_DeleteSetupBaseEx2555 deleteEx2555 = nullptr;

    PFN_DLL_CreateSetupBase createBase = nullptr;
    PFN_DLL_DeleteSetupBase deleteBase = nullptr;

    PFN_DLL_CreateQuorra createQuorra = nullptr;
    PFN_DLL_DeleteQuorra deleteQuorra = nullptr;
    PFN_DLL_SetSetupData setSetupData = nullptr;  // optional
    PFN_DLL_GetSetupData getSetupData = nullptr;  // optional

    // Bound from this handle for the first design and the in-memory design.
    PFN_DLL_QuorraSwitch quorraSwitch = nullptr;

private:
    void ClearEntries();

    win::HMODULE m_module = nullptr;
    SetupDesign m_design = SetupDesign::None;
    std::string m_error;
};

}  // namespace setup_host
