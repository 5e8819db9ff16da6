/*
 * Drives one plug-in through a complete setup run and compares the working folder before and
 * after. Open has to succeed before the other steps, because Create and Delete use the notify
 * window it makes. The caller fills `device` and `user` before Create, which passes them on in the
 * form the loaded design expects. m_qdBlock carries the in-memory design's data both into its
 * create and through its delete.
 */
#include "testing/setup_host/setup_session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace setup_host {

FolderSnapshot SnapshotFolder(const std::string& folder) {
    FolderSnapshot snap;
    std::error_code ec;
    // With the error code overload a folder that cannot be opened gives an empty snapshot instead
    // of an exception. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        // An empty file sets the fail bit on `bytes`, but str() still returns the empty content.
        bytes << in.rdbuf();
        snap[entry.path().filename().string()] = bytes.str();
    }
    return snap;
}

std::vector<std::string> ChangedFiles(const FolderSnapshot& before, const FolderSnapshot& after) {
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : after) {
        auto it = before.find(name);
        if (it == before.end() || it->second != bytes) changed.push_back(name);
    }
    // Picks up removed names only, so no name is listed twice. From {a, b} to {b changed, c} the
    // first loop adds b and c, this one adds a.
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) changed.push_back(name);
    std::sort(changed.begin(), changed.end());
    return changed;
}

CSetupSession::CSetupSession() : m_qdBlock(kQdSetupDataSize, 0) {}

CSetupSession::~CSetupSession() {
    // Ends the worker before the host window, which is destroyed ahead of m_notify. m_notify is
    // null if Open failed early or never ran.
    if (m_notify) m_notify->JoinWorker();
}

bool CSetupSession::Open(const std::string& library) {
    if (!m_memory.Create()) {
        m_error = std::string("cannot make the preview memory ") + kSetupMemMapName;
        return false;
    }
    m_notify = std::make_unique<CSetupNotifyWindow>(&m_memory);
    if (!m_notify->GetSafeHwnd()) {
        m_error = "cannot make the notify window";
        return false;
    }
    if (!m_host.Build()) {
        m_error = "cannot make the host window";
        return false;
    }
    if (!m_plugin.Load(library)) {
        m_error = m_plugin.Error();
        return false;
    }
    return true;
}

int32_t CSetupSession::Create() {
    // Taken before the plug-in's create runs, so files written there count as changes.
    m_before = SnapshotFolder(".");
    // Set before the create call, so a preview request sent during it is already matched against
    // this recorder's channels.
    m_notify->channelCount = device.info.wChannelCount;
    const win::RECT rc = m_host.AreaRect();
    const win::HWND area = m_host.AreaHwnd();
    const win::HWND notify = m_notify->GetSafeHwnd();
    switch (m_plugin.Design()) {
    case SetupDesign::Ex2555:
        return m_plugin.createEx2555(rc.left, rc.top, rc.right, rc.bottom, area, notify, &device.info, device.langId,
                                     device.firmware, &user);
    case SetupDesign::FirstDesign:
        return m_plugin.createBase(rc.left, rc.top, rc.right, rc.bottom, area, notify, &device.info, device.langId,
                                   &user);
    case SetupDesign::InMemory: {
        SETUP_CALL_HEADER head{{rc.left, rc.top, rc.right, rc.bottom},
                               area,
                               notify,
                               device.info.dwModelIndex,
                               static_cast<uint32_t>(device.langId),
                               device.info.wVideoSystem};
        // Overwrites only the header at the start; whatever a test put in the rest of the block
        // reaches the plug-in.
        std::memcpy(m_qdBlock.data(), &head, sizeof head);
        return m_plugin.createQuorra(m_qdBlock.data());
    }
    case SetupDesign::None: break;
    }
    return 0;
}

int32_t CSetupSession::Show() { return m_plugin.Design() == SetupDesign::Ex2555 ? m_plugin.showEx2555() : 0; }

int32_t CSetupSession::Switch(int32_t page) {
    // Tested first because an Ex2555 library may export DLL_QuorraSwitch too, as the probe does.
    if (m_plugin.Design() == SetupDesign::Ex2555) return m_plugin.switchEx2555(page, 0);
    return m_plugin.quorraSwitch ? m_plugin.quorraSwitch(page, 0) : 0;
}

int32_t CSetupSession::Delete(bool apply) {
    int32_t result = 0;
    switch (m_plugin.Design()) {
    case SetupDesign::Ex2555: result = m_plugin.deleteEx2555(apply ? 1 : 0); break;
    case SetupDesign::FirstDesign: result = m_plugin.deleteBase(apply ? 1 : 0); break;
    // `apply` has no effect for this design.
    case SetupDesign::InMemory: result = m_plugin.deleteQuorra(m_qdBlock.data(), 0); break;
    case SetupDesign::None: break;
    }
    // After this no worker is still writing to the preview memory, though a message it posted may
    // still be queued.
    m_notify->JoinWorker();
    return result;
}

std::vector<std::string> CSetupSession::ChangedFiles() const {
    // Compares with the folder as it is at this call, so the current directory must be the same as
    // at Create. The qualified name is needed because the member hides the free function.
    return setup_host::ChangedFiles(m_before, SnapshotFolder("."));
}

}  // namespace setup_host
