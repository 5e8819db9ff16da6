#pragma once
// The recording double of the export dialog: carvell::CExportDlg as
// libs/carvell/export_dlg.h declares it. Its window handle is a recording
// message target; the calls are kept in order.
#include <string>
#include <vector>

#include "libs/carvell/export_dlg.h"
#include "testing/support/recording_target.h"

namespace hosted_doubles {

struct ExportStatusCall {
    uint32_t status;
    int job;
    uint32_t value;
    bool operator==(const ExportStatusCall&) const = default;
};

struct ExportServerCall {
    int site;
    std::u16string name;
    int cameras;
    uint32_t covertMask, extraChannels;
    int flag;
};

struct ExportDlgRecord {
    int constructed = 0, created = 0, destroyed = 0, directories = 0;
    std::u16string languageFile;
    std::vector<int> shows;
    std::vector<int> formats;
    std::vector<ExportServerCall> servers;
    std::vector<ExportStatusCall> statuses;
    std::vector<testutil::RecordingTarget::Message> messages;
    win::HWND window = 0;
};

ExportDlgRecord& ExportDlg();
void ResetExportDlg();

}  // namespace hosted_doubles
