/*
 * Binds a plug-in library's entry points and works out from them which setup design it follows.
 * Load looks up every entry first and then picks the design from the pointers that came back
 * non-null, so a caller should check Design() before calling through one. Load and Unload both
 * leave the object ready for another Load.
 */
#include "testing/setup_host/setup_plugin.h"

namespace setup_host {

// Leaves m_error alone, so the text Load sets just before its own Unload survives.
void CSetupPlugin::ClearEntries() {
    createEx2555 = nullptr;
    showEx2555 = nullptr;
    switchEx2555 = nullptr;
    deleteEx2555 = nullptr;
    createBase = nullptr;
    deleteBase = nullptr;
    createQuorra = nullptr;
    deleteQuorra = nullptr;
    setSetupData = nullptr;
    getSetupData = nullptr;
    quorraSwitch = nullptr;
    m_design = SetupDesign::None;
}

bool CSetupPlugin::Load(const std::string& name) {
    // The previous library goes first, so a failed Load does not bring it back.
    Unload();
    m_error.clear();
    m_module = win::LoadLibrary(name.c_str());
    if (!m_module) {
        m_error = win::GetLibraryErrorText();
        return false;
    }
    using win::GetProcAddressAs;
    createEx2555 = GetProcAddressAs<PFN_DLL_CreateSetupBaseEx2555>(m_module, kCreateSetupBaseEx2555Name);
    showEx2555 = GetProcAddressAs<PFN_DLL_ShowSetupBaseEx2555>(m_module, kShowSetupBaseEx2555Name);
    switchEx2555 = GetProcAddressAs<PFN_DLL_QuorraSwitchEx2555>(m_module, kQuorraSwitchEx2555Name);
    deleteEx2555 = GetProcAddressAs<PFN_DLL_DeleteSetupBaseEx2555>(m_module, kDeleteSetupBaseEx2555Name);
    createBase = GetProcAddressAs<PFN_DLL_CreateSetupBase>(m_module, kCreateSetupBaseName);
    deleteBase = GetProcAddressAs<PFN_DLL_DeleteSetupBase>(m_module, kDeleteSetupBaseName);
    createQuorra = GetProcAddressAs<PFN_DLL_CreateQuorra>(m_module, kCreateQuorraName);
    deleteQuorra = GetProcAddressAs<PFN_DLL_DeleteQuorra>(m_module, kDeleteQuorraName);
    setSetupData = GetProcAddressAs<PFN_DLL_SetSetupData>(m_module, kSetSetupDataName);
    getSetupData = GetProcAddressAs<PFN_DLL_GetSetupData>(m_module, kGetSetupDataName);
    quorraSwitch = GetProcAddressAs<PFN_DLL_QuorraSwitch>(m_module, kQuorraSwitchName);

    // The order matters: Probe.dll exports DLL_QuorraSwitch as well, yet counts as Ex2555 because
    // its four entries are tested first. The other two designs share quorraSwitch and are told
    // apart by their create and delete entries. The two setup-data entries play no part in the
    // choice.
    if (createEx2555 && showEx2555 && switchEx2555 && deleteEx2555) m_design = SetupDesign::Ex2555;
    else if (createBase && quorraSwitch && deleteBase) m_design = SetupDesign::FirstDesign;
    else if (createQuorra && quorraSwitch && deleteQuorra) m_design = SetupDesign::InMemory;
    if (m_design == SetupDesign::None) {
        m_error = name + " exports no complete set of setup-page entries";
        Unload();
        return false;
    }
    return true;
}

void CSetupPlugin::Unload() {
    // The pointers lead into the library's code, so they are cleared before it is freed.
    ClearEntries();
    if (m_module) win::FreeLibrary(m_module);
    m_module = nullptr;
}

}  // namespace setup_host
