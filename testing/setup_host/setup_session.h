#pragma once
// One setup run of a plug-in in the test host, in the host's order: create
// (the area of the host window as parent, the notify window, the records),
// show, switches, delete; and which exchange files of the working folder
// the run changed. Lives on the GUI thread.
#include "testing/setup_host/preview_memory.h"
#include "testing/setup_host/setup_host_window.h"
#include "testing/setup_host/setup_notify.h"
#include "testing/setup_host/setup_plugin.h"
#include "testing/setup_host/setup_records.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace setup_host {

// The plain files of a folder, name -> content.
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot SnapshotFolder(const std::string& folder);
// Names added, removed or changed between two snapshots, sorted.
std::vector<std::string> ChangedFiles(const FolderSnapshot& before, const FolderSnapshot& after);

class CSetupSession {
public:
    CSetupSession();
    ~CSetupSession();

    // Makes the preview memory, the notify window and the host window, and
    // loads the plug-in. False with `Error()` when any of it fails.
    bool Open(const std::string& library);
    const std::string& Error() const { return m_error; }

    DeviceRecord device;
    SETUP_USER_INFO user{};

    // The design's create with the host's arguments; its result. The
    // working folder's files are noted first, for ChangedFiles().
    int32_t Create();
    int32_t Show();  // Ex2555 only; 0 for the others
    int32_t Switch(int32_t page);
    // The design's delete: apply (Ex2555), upload (first design) or the
    // output block (in memory, with `QdBlock()` receiving it).
    int32_t Delete(bool apply);
    std::vector<std::string> ChangedFiles() const;

    CSetupPlugin& Plugin() { return m_plugin; }
    CPreviewMemory& Memory() { return m_memory; }
    CSetupNotifyWindow& Notify() { return *m_notify; }
    CSetupHostWindow& Host() { return m_host; }
    std::vector<uint8_t>& QdBlock() { return m_qdBlock; }

private:
    CSetupPlugin m_plugin;
    CPreviewMemory m_memory;
    std::unique_ptr<CSetupNotifyWindow> m_notify;
    CSetupHostWindow m_host;
    std::vector<uint8_t> m_qdBlock;
    FolderSnapshot m_before;
    std::string m_error;
};

}  // namespace setup_host
