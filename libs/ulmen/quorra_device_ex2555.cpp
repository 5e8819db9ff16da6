/*
 * Runs the Device page by passing each step to its control groups, which share the page's block
 * copies and texts. LoadPageData fills the copies and informs the groups, InitPageControls
 * prepares their controls, and ApplyPage gathers the edits and writes what changed. The IP camera
 * table is held apart from the blocks, as a loaded and a working copy with its own comparison.
 */
#include "libs/ulmen/quorra_device_ex2555.h"

#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/device_ipcam_group.h"
#include "libs/ulmen/device_serial_group.h"
#include "libs/ulmen/device_storage_group.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/setup_fonts.h"

#include <cstring>

namespace ulmen {

using namespace win;

CQuorraDeviceEx2555::CQuorraDeviceEx2555(CUlmenApp& app)
    : CUlmenPage(IDD_PAGE_DEVICE, app),
      m_ipcamLoaded(std::make_unique<IPCAM_EX_DATA>()),
      m_ipcamWorking(std::make_unique<IPCAM_EX_DATA>()) {
    for (uint32_t id : std::initializer_list<uint32_t>{SETUP_BLOCK_CHANNELS, SETUP_BLOCK_IPCAM, SETUP_BLOCK_SERIAL_TEXT,
                                                       SETUP_BLOCK_STORAGE, SETUP_BLOCK_DEVICE_CARRIED})
        m_blocks.Add(id);
    // The groups are handed the page's own blocks and texts, and m_groups owns them. The plain
    // pointers to the channel and camera groups are taken before the move empties the unique_ptr,
    // and stay valid as long as m_groups holds the groups.
    auto channels = std::make_unique<CDeviceChannelGroup>(app, m_blocks, m_texts);
    m_channels = channels.get();
    m_groups.push_back(std::move(channels));
    auto cameras = std::make_unique<CDeviceIpCameraGroup>(*this, app, m_blocks, m_texts);
    m_cameras = cameras.get();
    m_groups.push_back(std::move(cameras));
    m_groups.push_back(std::make_unique<CDeviceStorageGroup>(app, m_blocks, m_texts));
    m_groups.push_back(std::make_unique<CDeviceSerialGroup>(app, m_blocks, m_texts));
}

CQuorraDeviceEx2555::~CQuorraDeviceEx2555() {
    // Sub-dialogs are closed while the groups and the page's window still exist.
    for (auto& group : m_groups) group->CloseDialogs();
    DestroyWindow();
}

ui::BOOL CQuorraDeviceEx2555::OnInitDialog() {
    setup_pages::CreateSetupFont(m_captionFont);
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_deviceBox.Create(QString(), child | ui::BS_GROUPBOX, RECT{6, 2, 714, 656}, this, IDC_DEVICE_BOX);
    m_deviceBox.SetFont(m_captionFont.GetQFont());
    for (auto& group : m_groups) group->Create(*this, m_captionFont.GetQFont());
    return CUlmenPage::OnInitDialog();
}

void CQuorraDeviceEx2555::LoadPageData() {
    // The result is not used: a block missing from the file does not stop the load, it is just
    // absent from m_blocks.
    m_blocks.Load(m_app.Store());
    if (OnvifSupport()) *m_ipcamLoaded = m_app.IpCamExData();
    else std::memset(m_ipcamLoaded.get(), 0, sizeof(IPCAM_EX_DATA));
    *m_ipcamWorking = *m_ipcamLoaded;
    // Called last, so the groups find both the blocks and the camera table already renewed.
    for (auto& group : m_groups) group->OnLoaded();
}

void CQuorraDeviceEx2555::InitPageControls() {
    // The shared texts are set before the groups initialise their controls, as the groups were
    // given m_texts in the constructor, when it was still empty.
    m_texts.off = LangText(m_app, u"COMMON", u"ID_OFF", u"OFF");
    m_texts.on = LangText(m_app, u"COMMON", u"ID_ON", u"ON");
    m_texts.none = LangText(m_app, u"SETUP_CONTENTS", u"ID_CONTENTS_NONE", u"None");
    m_texts.busy = LangText(m_app, u"COMMON", u"ID_CONNECTING", u"Connecting .........................");
    for (auto& group : m_groups) group->InitControls();
    SetDlgItemText(IDC_DEVICE_BOX, LangText(m_app, u"SETUP_DEVICE", u"ID_DEVICE_DEVICE", u"Device"));
}

void CQuorraDeviceEx2555::ShowFirstItem() {
    for (auto& group : m_groups) group->ShowFirst();
}

int CQuorraDeviceEx2555::ApplyPage() {
    for (auto& group : m_groups) group->CloseDialogs();
    // Store has to run before the comparisons below, which look only at the working copies.
    // Without a window there are no controls to read, and the copies are compared as they stand.
    if (IsWindow())
        for (auto& group : m_groups) group->Store();
    const bool camerasChanged =
        OnvifSupport() && std::memcmp(m_ipcamWorking.get(), m_ipcamLoaded.get(), sizeof(IPCAM_EX_DATA)) != 0;
    // The untouched copies equal the image (the page reloads whenever it is
    // entered), so the blocks need writing only when one of them changed.
    int wrote = m_blocks.Apply(m_app.Store());
    // The table counts as a change of its own: if only a camera record was edited, no block is
    // written but the page still returns 1. The loaded copy is brought level, so applying again
    // without edits does not store the table twice.
    if (camerasChanged) {
        *m_ipcamLoaded = *m_ipcamWorking;
        m_app.Store().StoreIpCamExData(*m_ipcamWorking);
        wrote = 1;
    }
    return wrote;
}

void CQuorraDeviceEx2555::OnIpCamVerifyReply(WPARAM block) {
    // The reply block is the host's: a group hands it on and never frees it.
    for (auto& group : m_groups) group->OnIpCamVerifyReply(block);
}

LRESULT CQuorraDeviceEx2555::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Hidden with the frame when the run closes without applying: open
    // sub-dialogs go, their edits dropped.
    if (msg == WM_SHOWWINDOW && !wParam && !IsWindowVisible())
        for (auto& group : m_groups) group->CloseDialogs();
    // Groups are asked in the order they were added. The first to handle a message ends it with 0,
    // and neither later groups nor the base page see it.
    for (auto& group : m_groups)
        if (group->OnMessage(msg, wParam, lParam)) return 0;
    return CUlmenPage::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
