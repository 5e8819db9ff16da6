#pragma once
// The Device page in a run on a recorder a test describes: its controls by
// id, the run opened on the page and the page left as the host leaves it.
// The IP camera tests add the camera table, the recorder's verification
// answers as the test host scripts them, and the group's dialogs.
#include "libs/ulmen/device_blocks.h"
#include "libs/ulmen/device_ipcam_group.h"
#include "libs/ulmen/manual_conf_dlg.h"
#include "libs/ulmen/quorra_device_ex2555.h"
#include "libs/ulmen/tests/ulmen_page_fixture.h"
#include "libs/ulmen/ulmen_text.h"
#include "libs/ulmen/web_client_dlg.h"

#include "platform/ui/url_opener.h"
#include "testing/setup_host/setup_notify.h"

#include <string>
#include <vector>

namespace ulmen_test {

class DevicePageTest : public UlmenPageTest {
protected:
    ulmen::CQuorraDeviceEx2555& DevicePage() {
        return dynamic_cast<ulmen::CQuorraDeviceEx2555&>(Page(ulmen::PAGE_DEVICE));
    }
    ui::CComboBox& List(int id) { return Control<ui::CComboBox>(ulmen::PAGE_DEVICE, id); }
    ui::CEdit& Edit(int id) { return Control<ui::CEdit>(ulmen::PAGE_DEVICE, id); }
    bool Enabled(int id) { return Control<ui::CWnd>(ulmen::PAGE_DEVICE, id).IsWindowEnabled() != FALSE; }
    bool Visible(int id) { return Control<ui::CWnd>(ulmen::PAGE_DEVICE, id).IsWindowVisible() != FALSE; }
    QString Selected(int id) {
        ui::CComboBox& list = List(id);
        return list.GetCurSel() < 0 ? QString() : list.GetLBText(list.GetCurSel());
    }
    // A run on `device` (empty: the fixture's model 5) shown on the Device page.
    void OpenDevice(const std::string& device = {}) {
        if (App().RunOpen()) Delete(false);
        if (!device.empty()) Describe(device);
        before = cfg.Bytes();
        Open(ulmen::PAGE_DEVICE);
    }
    // Leaves the page as the host does; true when it wrote its blocks.
    bool Leave() {
        DLL_QuorraSwitchEx2555(ulmen::PAGE_SYSTEM, 0);
        return App().SetupChanged();
    }
    uint32_t Saved(uint32_t id, size_t at) { return U32(ImageBlock(id), at); }
    QString Lang(const char16_t* section, const char16_t* key, const char16_t* text) {
        return ulmen::LangText(App(), section, key, text);
    }

    Bytes before;
};

class IpCameraTest : public DevicePageTest {
protected:
    using Group = ulmen::CDeviceIpCameraGroup;
    using Dialog = ulmen::CManualConfDlg;

    void SetUp() override {
        DevicePageTest::SetUp();
        // The host's answers to a verification come from the test host.
        notify.onMessage = [this](const testutil::RecordingTarget::Message& m) -> win::LRESULT {
            if (m.msg == WM_SETUP_PAGE_CREATED || m.msg == WM_SETUP_IPCAM_VERIFY)
                verifyHost.WindowProc(m.msg, m.wParam, m.lParam);
            return 0;
        };
    }
    void TearDown() override {
        verifyHost.JoinWorker();
        DevicePageTest::TearDown();
    }

    // ipcamexsetup.dat with `records` (record r for IP camera slot r).
    void WriteCameraTable(const std::vector<setup_host::IpCamFixtureRecord>& records) {
        testutil::WriteBytes("ipcamexsetup.dat", setup_host::MakeIpCamExSetup(records));
    }
    Group& Cameras() { return DevicePage().IpCameras(); }
    Dialog& Registration() { return *Cameras().RegistrationDialog(); }
    void Click(int id) { Control<ui::CButton>(ulmen::PAGE_DEVICE, id).Click(); }
    template <class T>
    T& DialogItem(ui::CDialog& dialog, int id) {
        ui::CWnd* item = dialog.GetDlgItem(id);
        EXPECT_NE(item, nullptr) << id;
        return *dynamic_cast<T*>(item);
    }
    QString DialogText(int id) { return DialogItem<ui::CWnd>(Registration(), id).GetWindowText(); }
    // Opens the registration dialog and fills its four fields.
    void Register(const QString& address, const QString& port, const QString& user, const QString& password) {
        Click(Group::IDC_REGISTRATION);
        ASSERT_NE(Cameras().RegistrationDialog(), nullptr);
        DialogItem<ui::CEdit>(Registration(), Dialog::IDC_ADDRESS).SetWindowText(address);
        DialogItem<ui::CEdit>(Registration(), Dialog::IDC_HTTP_PORT).SetWindowText(port);
        DialogItem<ui::CEdit>(Registration(), Dialog::IDC_USER).SetWindowText(user);
        DialogItem<ui::CEdit>(Registration(), Dialog::IDC_PASSWORD).SetWindowText(password);
    }
    // "Add" with the host answering `reply`; true once the dialog stopped waiting.
    bool AddAnswered(const std::string& reply) {
        verifyHost.SetVerifyReply(setup_host::CSetupNotifyWindow::MakeVerifyReply(reply));
        DialogItem<ui::CButton>(Registration(), Dialog::IDC_ADD).Click();
        return win::PumpWaitFor([this] { return Registration().GetState() != Dialog::STATE_WAITING; }, 5000) != 0;
    }
    // "Close" on the dialog and the page's handling of its message.
    void CloseRegistration() {
        DialogItem<ui::CButton>(Registration(), Dialog::IDC_CLOSE).Click();
        win::PumpWaitFor([this] { return Cameras().RegistrationDialog() == nullptr; }, 5000);
    }
    // The page's working copy of a block, whole.
    Bytes WorkingBlock(uint32_t id) {
        const ulmen::CPageBlocks& blocks = DevicePage().Blocks();
        const uint8_t* block = blocks.Working(id);
        return block ? Bytes(block, block + blocks.Size(id)) : Bytes();
    }
    // Field `at` of IP camera slot `r` in the working block 30.
    uint32_t SlotU32(size_t at, int r) {
        return U32(WorkingBlock(ulmen::SETUP_BLOCK_IPCAM), at + 4 * static_cast<size_t>(r));
    }

    setup_host::CSetupNotifyWindow verifyHost{nullptr};
    ui::CTestUrlOpener opener;
};

}  // namespace ulmen_test
