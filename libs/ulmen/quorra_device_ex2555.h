#pragma once
// Page 1, "Device" (dialog 3013): what the recorder knows about its inputs
// and disks, in groups of controls (device_group.h) that work on the page's
// copies: the channels (block 1), the IP camera slots (block 30 and, on
// recorders that take ipcamexsetup.dat, firmware 3604 on, model type 5 on,
// its camera table), storage (block 24) and the ATM/POS serial line
// (block 11). The page also carries block 29. Applying compares every
// block whole and the camera table; when any differs, all five blocks go
// into the image and the table to the store's writer.
#include "libs/ulmen/device_channel_group.h"
#include "libs/ulmen/device_group.h"
#include "libs/ulmen/ipcam_ex_data.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/ulmen_page.h"

#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"

#include <memory>
#include <vector>

namespace ulmen {

class CDeviceIpCameraGroup;

class CQuorraDeviceEx2555 : public CUlmenPage {
public:
    enum : win::UINT { IDC_DEVICE_BOX = 3236 };

    explicit CQuorraDeviceEx2555(CUlmenApp& app);
    ~CQuorraDeviceEx2555() override;

    void LoadPageData() override;
    void InitPageControls() override;
    void ShowFirstItem() override;
    int ApplyPage() override;
    void OnIpCamVerifyReply(win::WPARAM block) override;
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // The recorder takes ipcamexsetup.dat.
    bool OnvifSupport() const { return m_app.Context().ipcam_ext_enabled; }
    const CPageBlocks& Blocks() const { return m_blocks; }
    CDeviceChannelGroup& Channels() { return *m_channels; }
    CDeviceIpCameraGroup& IpCameras() { return *m_cameras; }
    // The working copy of the camera table (zeros without ONVIF support).
    IPCAM_EX_DATA& IpCamExWorking() { return *m_ipcamWorking; }
    const DeviceTexts& Texts() const { return m_texts; }

private:
    CPageBlocks m_blocks;
    DeviceTexts m_texts;
    std::unique_ptr<IPCAM_EX_DATA> m_ipcamLoaded;
    std::unique_ptr<IPCAM_EX_DATA> m_ipcamWorking;
    // In the order the page runs them: channels first.
    std::vector<std::unique_ptr<CDeviceGroup>> m_groups;
    CDeviceChannelGroup* m_channels = nullptr;
    CDeviceIpCameraGroup* m_cameras = nullptr;
    ui::CFont m_captionFont;
    ui::CButton m_deviceBox;
};

}  // namespace ulmen
