// The IP camera group of the Device page: the slot list and the controls by
// firmware and model, the driver list and its "None", profiles by driver
// with stored values outside the lists, ports, passwords, Delete, saving,
// and the web client opening a camera's page in the browser.
#include "libs/ulmen/tests/device_page_fixture.h"
#include "libs/ulmen/tests/login_web_server.h"
#include "libs/ulmen/tests/loopback_listener.h"
#include "libs/ulmen/tests/ulmen_run.h"

#include "libs/ulmen/busy_popup_dlg.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/support/screenshot.h"

#include <cstdio>

namespace {

using namespace ulmen;
using namespace ulmen_test;
using G = CDeviceIpCameraGroup;
using setup_host::IpCamSlot;

constexpr const char* kModelFive = "channels=16,audio=4,video=0,model=5,sensors=16,relays=4,firmware=3605";
constexpr const char* kModelNine = "channels=8,audio=0,video=0,model=9,sensors=8,relays=2,firmware=3605";
// Entry 0 of the slot list on a 16-channel model 5 (8 local channels).
constexpr int kFirstSlot = 4;

std::vector<QString> Names(std::initializer_list<const char*> names) {
    std::vector<QString> out;
    for (const char* n : names) out.push_back(n);
    return out;
}

class IpCameraGroupTest : public IpCameraTest {
protected:
    void SetSlot(size_t slot, const IpCamSlot& camera) { setup_host::SetEx2555IpCamera(cfg, slot, camera); }
    // A run on `device` with the camera table `table` (none when empty).
    void OpenCameras(const std::string& device, const std::vector<setup_host::IpCamFixtureRecord>& table = {}) {
        if (App().RunOpen()) Delete(false);
        std::remove("ipcamexsetup.dat");
        if (!table.empty()) WriteCameraTable(table);
        OpenDevice(device);
    }
    std::vector<setup_host::IpCamFixtureRecord> TableWith(size_t slot, setup_host::IpCamFixtureRecord record) {
        std::vector<setup_host::IpCamFixtureRecord> table(slot + 1, {"", "", "", {}, 0});
        table[slot] = std::move(record);
        return table;
    }
    win::RECT Place(int id) {
        win::RECT r{};
        Control<ui::CWnd>(PAGE_DEVICE, id).GetWindowRect(&r);
        DevicePage().ScreenToClient(&r);
        return r;
    }
};

TEST_F(IpCameraGroupTest, TheSlotListNamesTheSwitchableIpSlots) {
    const struct {
        const char* device;
        std::vector<QString> first;  // the first entries
        int count;
        int record;  // entry 0's slot
    } cases[] = {
        {kModelFive, Names({"IP 05", "IP 06"}), 12, 4},
        {"channels=16,audio=4,model=3,firmware=3605", Names({"IP 01", "IP 02"}), 2, 0},
        {kModelNine, Names({"IP 01", "IP 02"}), 8, 0},
        {"channels=16,audio=4,model=6,firmware=3605", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        OpenCameras(c.device);
        const std::vector<QString> entries = Texts(List(G::IDC_CAMERA));
        ASSERT_EQ(static_cast<int>(entries.size()), c.count);
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), entries.begin()));
        EXPECT_EQ(Cameras().CurrentRecord(), c.record);
    }
    EXPECT_FALSE(Enabled(G::IDC_CAMERA));  // model 6 switches no cameras
    EXPECT_FALSE(Enabled(G::IDC_DRIVER));
    OpenCameras(kModelFive);
    EXPECT_EQ(Texts(List(G::IDC_CAMERA)).back(), "IP 16");
}

TEST_F(IpCameraGroupTest, ControlsFollowTheFirmwareAndModel) {
    const struct {
        const char* device;
        bool twoPorts;  // RTSP and HTTP, profiles, no model name
        int rtpEntries;
        bool registration;
        bool webClient;
        std::vector<QString> drivers;
    } cases[] = {
        {kModelFive, true, 2, true, false, Names({"ZRX", "AXIS", "ONVIF"})},
        {"channels=16,audio=4,model=5,firmware=3604", true, 2, true, false, Names({"ZRX", "AXIS", "ONVIF"})},
        {"channels=16,audio=4,model=5,firmware=3600", false, 0, false, false, Names({"ZRX", "AXIS"})},
        {"channels=16,audio=4,model=3,firmware=3602", true, 0, false, false, Names({"ZRX", "AXIS"})},
        {"channels=16,audio=4,model=3,firmware=3601", false, 0, false, false, Names({"ZRX", "AXIS"})},
        {kModelNine, true, 2, true, true, Names({"ZRX", "AXIS", "ONVIF"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        OpenCameras(c.device);
        const QString none = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_NONE", u"None");
        std::vector<QString> drivers{none};
        drivers.insert(drivers.end(), c.drivers.begin(), c.drivers.end());
        EXPECT_EQ(Texts(List(G::IDC_DRIVER)), drivers);
        for (int id : {G::IDC_RTSP_PORT, G::IDC_HTTP_PORT, G::IDC_PORT_SLASH, G::IDC_PROFILE2, G::IDC_PROFILE2_LABEL})
            EXPECT_EQ(Visible(id), c.twoPorts) << id;
        for (int id : {G::IDC_PORT, G::IDC_MODEL, G::IDC_MODEL_LABEL}) EXPECT_EQ(Visible(id), !c.twoPorts) << id;
        EXPECT_EQ(Control<ui::CWnd>(PAGE_DEVICE, G::IDC_PORT_LABEL).GetWindowText(),
                  c.twoPorts ? Lang(u"SETUP_CAMERA", u"ID_CAMERA_PORT_RTSP_HTTP", u"Port RTSP/HTTP")
                             : Lang(u"CONNECTION_SETUP", u"ID_CONNSETUP_PORT", u"Port"));
        EXPECT_EQ(List(G::IDC_RTP_MODE).GetCount(), c.rtpEntries);
        EXPECT_EQ(Visible(G::IDC_REGISTRATION), c.registration);
        EXPECT_EQ(Visible(G::IDC_DELETE), c.registration);
        EXPECT_EQ(Visible(G::IDC_WEB_CLIENT), c.webClient);
        // An empty slot: nothing to edit, nothing to delete.
        EXPECT_EQ(Selected(G::IDC_DRIVER), none);
        EXPECT_FALSE(Enabled(G::IDC_ADDRESS));
        if (c.registration) {
            EXPECT_FALSE(Enabled(G::IDC_DELETE));
        }
    }
}

TEST_F(IpCameraGroupTest, ARegisteredCameraHasNoNoneUntilItIsDeleted) {
    SetSlot(kFirstSlot, {4, "192.168.0.64", "admin", u"secret", 5544, 8080, "", 1, 0, 1});
    OpenCameras(kModelFive, TableWith(kFirstSlot, {"IPC-2100", "00:1A:07:00:00:40", "", {"MAIN", "SUB"}, 1}));
    EXPECT_EQ(Texts(List(G::IDC_DRIVER)), Names({"ZRX", "AXIS", "ONVIF"}));
    EXPECT_EQ(Selected(G::IDC_DRIVER), "ONVIF");
    EXPECT_EQ(Edit(G::IDC_ADDRESS).GetWindowText(), "192.168.0.64");
    EXPECT_EQ(Edit(G::IDC_PASSWORD).GetWindowText(), "secret");
    EXPECT_EQ(Edit(G::IDC_HTTP_PORT).GetWindowText(), "8080");
    EXPECT_EQ(Texts(List(G::IDC_PROFILE1)), Names({"MAIN", "SUB"}));
    EXPECT_EQ(Selected(G::IDC_PROFILE1), "SUB");
    EXPECT_EQ(Selected(G::IDC_RTP_MODE), "TCP");
    // The login comes from a registration.
    EXPECT_TRUE(Control<ui::CEdit>(PAGE_DEVICE, G::IDC_ADDRESS).GetStyle() & ui::ES_READONLY);

    Click(G::IDC_DELETE);
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].text, Lang(u"MESSAGE", u"ID_MSG_DELETE_CHECK", u"Are you sure?"));
    EXPECT_EQ(modal.boxes[0].caption, Lang(u"CONNECTION", u"ID_CONN_DELETE", u"Delete"));
    EXPECT_EQ(modal.boxes[0].type, ui::MB_YESNO | ui::MB_ICONQUESTION);
    const QString none = Lang(u"SETUP_CONTENTS", u"ID_CONTENTS_NONE", u"None");
    EXPECT_EQ(Texts(List(G::IDC_DRIVER)), (std::vector<QString>{none, "ZRX", "AXIS", "ONVIF"}));
    EXPECT_EQ(Selected(G::IDC_DRIVER), none);
    EXPECT_EQ(Edit(G::IDC_HTTP_PORT).GetWindowText(), "80");
    EXPECT_EQ(Edit(G::IDC_RTSP_PORT).GetWindowText(), "5544");
    EXPECT_EQ(Edit(G::IDC_ADDRESS).GetWindowText(), "");
    EXPECT_EQ(Edit(G::IDC_PASSWORD).GetWindowText(), "");
    EXPECT_EQ(List(G::IDC_PROFILE1).GetCount(), 0);
    EXPECT_EQ(DevicePage().IpCamExWorking().records[kFirstSlot].szModel[0], '\0');

    EXPECT_TRUE(Leave());
    const Bytes block = ImageBlock(SETUP_BLOCK_IPCAM);
    const size_t r = kFirstSlot;
    EXPECT_EQ(U32(block, kIpCamDriverAt + 4 * r), 0u);
    EXPECT_EQ(U32(block, kIpCamHttpPortAt + 4 * r), 80u);
    EXPECT_EQ(U32(block, kIpCamRtspPortAt + 4 * r), 5544u);
    EXPECT_EQ(U32(block, kIpCamPasswordLengthAt + 4 * r), 0u);
    EXPECT_EQ(U32(block, kIpCamRtpModeAt + 4 * r), 0u);
    EXPECT_EQ(Bytes(block.begin() + kIpCamAddressAt + kIpCamSlotTextSize * r,
                    block.begin() + kIpCamAddressAt + kIpCamSlotTextSize * (r + 1)),
              Bytes(kIpCamSlotTextSize, 0));

    // Before firmware 3605 the list keeps "None" whatever the slot holds.
    OpenCameras("channels=16,audio=4,model=5,firmware=3604");
    EXPECT_EQ(List(G::IDC_DRIVER).GetCount(), 4);
}

TEST_F(IpCameraGroupTest, StoredProfilesTheDriverCannotShowBecomeItsFirst) {
    const struct {
        const char* name;
        uint32_t driver, stored, second;  // the second profile as the driver's list shows it
        QString shown;
        uint32_t saved;
    } cases[] = {
        {"ZRX 7", 1, 7, 4, "Master-0", 3},   {"ZRX slave", 1, 4, 4, "Slave-0", 4},
        {"AXIS JPEG", 2, 2, 0, "JPEG", 2},   {"AXIS 5", 2, 5, 0, "H.264", 0},
        {"ONVIF second", 4, 1, 0, "SUB", 1}, {"ONVIF past the profiles", 4, 2, 0, "MAIN", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSlot(kFirstSlot, {c.driver, "192.168.0.70", "root", u"", 554, 80, "", c.stored, c.second, 0});
        OpenCameras(kModelFive, TableWith(kFirstSlot, {"IPC", "00:11:22:33:44:55", "", {"MAIN", "SUB"}, 0}));
        EXPECT_EQ(Selected(G::IDC_PROFILE1), c.shown);
        EXPECT_EQ(Leave(), c.saved != c.stored);
        EXPECT_EQ(Saved(SETUP_BLOCK_IPCAM, kIpCamProfile1At + 4 * kFirstSlot), c.saved);
    }
}

TEST_F(IpCameraGroupTest, ChoosingADriverStoresItAsTheRecorderNamesIt) {
    const struct {
        const char* device;
        QString choose;
        uint32_t stored;
        std::vector<QString> profiles;
    } cases[] = {
        {kModelFive, "ONVIF", 4, {}},
        {kModelFive, "AXIS", 2, Names({"H.264", "MPEG4", "JPEG"})},
        {kModelFive, "ZRX", 1, Names({"Master-0", "Slave-0"})},
        {"channels=16,audio=4,model=5,firmware=3603", "AXIS", 2, Names({"H.264", "MPEG4", "JPEG"})},
        {"channels=16,audio=4,model=3,firmware=3602", "AXIS", 2, Names({"H.264"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.choose.toStdString());
        OpenCameras(c.device);
        ui::CComboBox& drivers = List(G::IDC_DRIVER);
        drivers.ChooseItem(drivers.FindStringExact(-1, c.choose));
        EXPECT_EQ(Texts(List(G::IDC_PROFILE1)), c.profiles);
        EXPECT_TRUE(Leave());
        const int r = Cameras().CurrentRecord();
        EXPECT_EQ(Saved(SETUP_BLOCK_IPCAM, kIpCamDriverAt + 4 * static_cast<size_t>(r)), c.stored);
        EXPECT_EQ(Saved(SETUP_BLOCK_IPCAM, kIpCamProfile1At + 4 * static_cast<size_t>(r)), c.choose == "ZRX" ? 3u : 0u);
    }
    // A stored 3 is ONVIF too.
    SetSlot(kFirstSlot, {3, "", "", u"", 554, 80, "", 0, 0, 0});
    OpenCameras(kModelFive);
    EXPECT_EQ(Selected(G::IDC_DRIVER), "ONVIF");
}

TEST_F(IpCameraGroupTest, OnlyAChangedRtpModeWritesTheBlocks) {
    SetSlot(kFirstSlot, {1, "192.168.0.70", "root", u"zrx70", 554, 80, "", 3, 4, 0});
    SetSlot(kFirstSlot + 1, {4, "192.168.0.71", "admin", u"camera71", 554, 8080, "", 1, 0, 1});
    OpenCameras(kModelFive, TableWith(kFirstSlot + 1, {"IPC", "00:11:22:33:44:55", "", {"MAIN", "SUB"}, 1}));
    // Shown and taken back, every slot stays as stored.
    List(G::IDC_CAMERA).ChooseItem(1);
    List(G::IDC_CAMERA).ChooseItem(0);
    EXPECT_EQ(DevicePage().ApplyPage(), 0);

    List(G::IDC_RTP_MODE).ChooseItem(1);
    EXPECT_TRUE(Leave());
    App().SetSetupChanged();
    EXPECT_EQ(Delete(true), SETUP_DELETE_SETUP_CFG);
    const Bytes saved = testutil::ReadBytes<Bytes>("setup.cfg");
    const size_t word =
        static_cast<size_t>(BlockOffset(before, SETUP_BLOCK_IPCAM, false)) + kIpCamRtpModeAt + 4 * kFirstSlot;
    EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{word + 3}));
}

TEST_F(IpCameraGroupTest, AnOnvifCameraWithoutProfilesCannotBeEdited) {
    SetSlot(kFirstSlot, {4, "192.168.0.64", "admin", u"secret", 554, 80, "", 0, 0, 0});
    OpenCameras(kModelFive, TableWith(kFirstSlot, {"IPC", "00:11:22:33:44:55", "", {}, 0}));
    for (int id : {G::IDC_ADDRESS, G::IDC_USER, G::IDC_PASSWORD, G::IDC_RTSP_PORT, G::IDC_HTTP_PORT, G::IDC_PROFILE1,
                   G::IDC_PROFILE2, G::IDC_RTP_MODE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(G::IDC_DELETE));
    EXPECT_TRUE(Enabled(G::IDC_REGISTRATION));
    // ZRX on the same slot: its fields open.
    List(G::IDC_DRIVER).ChooseItem(List(G::IDC_DRIVER).FindStringExact(-1, "ZRX"));
    for (int id :
         {G::IDC_ADDRESS, G::IDC_RTSP_PORT, G::IDC_HTTP_PORT, G::IDC_PROFILE1, G::IDC_PROFILE2, G::IDC_RTP_MODE})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(IpCameraGroupTest, PortsPastTheLargestAreRefusedAndTheRestOfTheSlotStored) {
    for (const char* bad : {"70000", "-1"}) {
        SCOPED_TRACE(bad);
        SetSlot(kFirstSlot, {1, "192.168.0.70", "root", u"", 554, 80, "", 3, 4, 0});
        OpenCameras(kModelFive);
        modal.boxes.clear();
        Edit(G::IDC_RTSP_PORT).SetWindowText(bad);
        Edit(G::IDC_HTTP_PORT).SetWindowText("8080");
        Edit(G::IDC_USER).SetWindowText("operator");
        EXPECT_TRUE(Leave());
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].text, Lang(u"MESSAGE", u"ID_MSG_INVALIDPORT", u""));
        EXPECT_TRUE(Cameras().PortError());
        const Bytes block = ImageBlock(SETUP_BLOCK_IPCAM);
        EXPECT_EQ(U32(block, kIpCamRtspPortAt + 4 * kFirstSlot), 554u);
        EXPECT_EQ(U32(block, kIpCamHttpPortAt + 4 * kFirstSlot), 80u);
        const size_t user = kIpCamUserAt + kIpCamSlotTextSize * kFirstSlot;
        EXPECT_EQ(std::string(block.begin() + user, block.begin() + user + 9), std::string("operator\0", 9));
    }
    // A valid port is taken, and the flag clears with the next check.
    DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
    Edit(G::IDC_RTSP_PORT).SetWindowText("8554");
    EXPECT_TRUE(Leave());
    EXPECT_FALSE(Cameras().PortError());
    EXPECT_EQ(Saved(SETUP_BLOCK_IPCAM, kIpCamRtspPortAt + 4 * kFirstSlot), 8554u);
}

TEST_F(IpCameraGroupTest, PasswordsAreShownDecipheredAndStoredEnciphered) {
    SetSlot(kFirstSlot, {1, "192.168.0.70", "root", u"zrx70", 554, 80, "", 3, 4, 0});
    OpenCameras(kModelFive);
    EXPECT_EQ(Edit(G::IDC_PASSWORD).GetWindowText(), "zrx70");
    Edit(G::IDC_PASSWORD).SetWindowText(QString(30, 'p'));
    EXPECT_TRUE(Leave());
    const Bytes block = ImageBlock(SETUP_BLOCK_IPCAM);
    const uint32_t length = U32(block, kIpCamPasswordLengthAt + 4 * kFirstSlot);
    EXPECT_EQ(length, 32u);
    EXPECT_EQ(Decipher(block.data() + kIpCamPasswordAt + kIpCamSlotPasswordSize * kFirstSlot, length),
              std::u16string(30, u'p'));

    // Lengths that are no whole number of cipher blocks inside the field:
    // shown empty and kept as stored.
    for (uint32_t bad : {5u, 70u}) {
        SCOPED_TRACE(bad);
        cfg.SetBytes(SETUP_BLOCK_IPCAM, kIpCamPasswordAt + kIpCamSlotPasswordSize * kFirstSlot, std::string(64, 'Z'));
        cfg.SetU32(SETUP_BLOCK_IPCAM, kIpCamPasswordLengthAt + 4 * kFirstSlot, bad);
        OpenCameras(kModelFive);
        EXPECT_EQ(Edit(G::IDC_PASSWORD).GetWindowText(), "");
        EXPECT_FALSE(Leave());
    }
}

TEST_F(IpCameraGroupTest, TheRowsStandUnderTheFirstProfile) {
    OpenCameras(kModelNine);
    const int rows[] = {G::IDC_PROFILE2, G::IDC_ADDRESS,   G::IDC_USER,
                        G::IDC_PASSWORD, G::IDC_RTSP_PORT, G::IDC_RTP_MODE};
    const win::RECT firstLabel = Place(G::IDC_PROFILE2_LABEL);
    for (size_t i = 1; i < std::size(rows); ++i) {
        const win::RECT above = Place(rows[i - 1]);
        const win::RECT field = Place(rows[i]);
        EXPECT_EQ(field.top, above.bottom + 12) << rows[i];
        EXPECT_EQ(field.left, Place(G::IDC_ADDRESS).left) << rows[i];
    }
    EXPECT_EQ(Place(G::IDC_ADDRESS).left, Place(G::IDC_ADDRESS_LABEL).right + 29);
    EXPECT_EQ(Place(G::IDC_RTP_MODE_LABEL).left, firstLabel.left);
    EXPECT_EQ(Place(G::IDC_PORT).left, Place(G::IDC_RTSP_PORT).left);
    const win::RECT rtsp = Place(G::IDC_RTSP_PORT), slash = Place(G::IDC_PORT_SLASH), http = Place(G::IDC_HTTP_PORT);
    EXPECT_EQ(slash.left, rtsp.right + 4);
    EXPECT_EQ(slash.top, rtsp.top + 3);
    EXPECT_EQ(http.left, slash.right + 12);
    const win::RECT web = Place(G::IDC_WEB_CLIENT), del = Place(G::IDC_DELETE), reg = Place(G::IDC_REGISTRATION);
    EXPECT_EQ(web.top, Place(G::IDC_RTP_MODE).bottom + 5);
    EXPECT_LT(Place(G::IDC_RTP_MODE).bottom - Place(G::IDC_RTP_MODE).top, 30);  // a closed list
    EXPECT_EQ(web.left, firstLabel.left + 3);
    EXPECT_EQ(del.left, web.right + 8);
    EXPECT_EQ(reg.left, del.right + 8);
    // Inside the group box, under the channel group.
    const win::RECT box = Place(G::IDC_IPCAM_BOX);
    EXPECT_EQ(box.top, G::kBoxTop);
    EXPECT_LT(reg.bottom, box.bottom);
    EXPECT_LE(reg.right, box.right);
}

class WebClientTest : public IpCameraGroupTest {
protected:
    // Slot 0 of a model-9 recorder: an ONVIF camera at 127.0.0.1 on `port`,
    // its table record reporting `url`.
    void OpenCamera(uint16_t port, const std::string& url = {}) {
        SetSlot(0, {4, "127.0.0.1", "admin", u"p@ss:word", 554, port, "", 0, 0, 0});
        OpenCameras(kModelNine, TableWith(0, {"IPC-2100", "00:1A:07:00:00:40", url, {"MAIN"}, 0}));
    }
    // "Web Client" and the end of the check: the dialog shown, or gone.
    void OpenWebClient() {
        Click(G::IDC_WEB_CLIENT);
        win::PumpWaitFor(
            [this] {
                CWebClientDlg* d = Cameras().WebClientDialog();
                return !d || d->GetSafeHwnd() != 0;
            },
            10000);
    }
    QString AccessFail() { return Lang(u"MESSAGE", u"ID_MSG_IPCAMERA_ACCESS_FAIL", u""); }
};

TEST_F(WebClientTest, OpensTheCamerasPageWithoutItsLogin) {
    LoopbackListener camera;
    OpenCamera(camera.Port());
    EXPECT_TRUE(Enabled(G::IDC_WEB_CLIENT));
    Click(G::IDC_WEB_CLIENT);
    // The busy popup stands while the camera is asked.
    ASSERT_NE(Cameras().WebClientDialog(), nullptr);
    EXPECT_TRUE(App().BusyPopup()->IsShown());
    EXPECT_EQ(App().BusyPopup()->Text(), Lang(u"COMMON", u"ID_CONNECTING", u"Connecting ........................."));
    win::PumpWaitFor([this] { return Cameras().WebClientDialog()->GetSafeHwnd() != 0; }, 10000);
    CWebClientDlg* dialog = Cameras().WebClientDialog();
    ASSERT_TRUE(dialog && dialog->GetSafeHwnd());
    EXPECT_FALSE(App().BusyPopup()->IsShown());
    const QString expected = QString("http://127.0.0.1:%1/").arg(camera.Port());
    // The page opens inside the dialog, its login not in the address.
    ASSERT_NE(dialog->Browser(), nullptr);
    EXPECT_TRUE(opener.urls.empty());
    EXPECT_EQ(dialog->Browser()->Url().toString(), expected);
    EXPECT_EQ(dialog->GetWindowText(), Lang(u"SETUP_CAMERA", u"ID_CAMERA_WEB_CLIENT", u"Web Client"));
    EXPECT_EQ(DialogItem<ui::CWnd>(*dialog, CWebClientDlg::IDC_BROWSER).GetWindowText(), expected);
    EXPECT_TRUE(modal.boxes.empty());
    testutil::SaveScreenshot(dialog->GetSafeHwnd(), "ulmen-web-client");

    // While it is open, neither dialog opens again.
    Click(G::IDC_REGISTRATION);
    EXPECT_EQ(Cameras().RegistrationDialog(), nullptr);
    // The address fills the window as it is resized; closing hands it back.
    dialog->MoveWindow(0, 0, 700, 200);
    win::RECT inner{};
    DialogItem<ui::CWnd>(*dialog, CWebClientDlg::IDC_BROWSER).GetClientRect(&inner);
    win::RECT client{};
    dialog->GetClientRect(&client);
    EXPECT_EQ(ui::RectWidth(inner), ui::RectWidth(client));
    dialog->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0);
    EXPECT_TRUE(win::PumpWaitFor([this] { return Cameras().WebClientDialog() == nullptr; }, 5000));
}

TEST_F(WebClientTest, AReportedAddressOpensWithoutItsUserInformation) {
    LoopbackListener camera;
    OpenCamera(camera.Port(), "http://admin:secret@127.0.0.1:" + std::to_string(camera.Port()) + "/live/view");
    OpenWebClient();
    ASSERT_TRUE(Cameras().WebClientDialog() && Cameras().WebClientDialog()->Browser());
    EXPECT_EQ(Cameras().WebClientDialog()->Browser()->Url().toString().toStdString(),
              "http://127.0.0.1:" + std::to_string(camera.Port()) + "/live/view");
}

TEST_F(WebClientTest, TheTypedLoginAnswersTheCamerasLoginRequestAndNeverGoesIntoTheAddress) {
    // The slot's login: "admin" with "p@ss:word".
    ulmen_test::LoginWebServer camera(QByteArray("admin:p@ss:word").toBase64().toStdString());
    OpenCamera(camera.Port());
    OpenWebClient();
    CWebClientDlg* dialog = Cameras().WebClientDialog();
    ASSERT_TRUE(dialog && dialog->Browser());
    EXPECT_TRUE(
        win::PumpWaitFor([&] { return dialog->Browser()->LoginsGiven() == 1 && camera.Logins().size() >= 2; }, 20000));
    const std::vector<std::string> logins = camera.Logins();
    ASSERT_GE(logins.size(), 2u);
    EXPECT_EQ(logins[0], "");
    EXPECT_EQ(logins[1], "Basic " + QByteArray("admin:p@ss:word").toBase64().toStdString());
    EXPECT_TRUE(dialog->Browser()->Url().userInfo().isEmpty());
    EXPECT_TRUE(win::PumpWaitFor([&] { return dialog->Browser()->PageLoaded(); }, 20000));
    if (std::getenv("ZR_SCREENSHOT_DIR")) {
        win::PumpWaitFor([] { return false; }, 1500);  // the camera's page painted
        testutil::SaveScreenshot(dialog->Browser()->Window().GetSafeHwnd(), "ulmen-web-client-page");
    }
    EXPECT_EQ(DialogItem<ui::CWnd>(*dialog, CWebClientDlg::IDC_BROWSER).GetWindowText().toStdString().find("p@ss"),
              std::string::npos);
    dialog->SendMessage(win::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0);
    EXPECT_TRUE(win::PumpWaitFor([this] { return Cameras().WebClientDialog() == nullptr; }, 5000));
}

TEST_F(WebClientTest, ARefusedLoginIsNotTriedAgain) {
    ulmen_test::LoginWebServer camera(QByteArray("admin:other").toBase64().toStdString());
    OpenCamera(camera.Port());
    OpenWebClient();
    CWebClientDlg* dialog = Cameras().WebClientDialog();
    ASSERT_TRUE(dialog && dialog->Browser());
    EXPECT_TRUE(win::PumpWaitFor([&] { return camera.Logins().size() >= 2; }, 20000));
    win::PumpWaitFor([] { return false; }, 500);
    EXPECT_EQ(dialog->Browser()->LoginsGiven(), 1);
    EXPECT_EQ(camera.Logins().size(), 2u);
}

TEST_F(WebClientTest, AnUnreachableOrRefusedAddressTellsTheAccessFailure) {
    LoopbackListener closed;
    const uint16_t refused = closed.Port();
    closed.Close();
    for (const std::string& url : {std::string(), std::string("file:///etc/passwd"), std::string("javascript:alert(1)"),
                                   std::string("http:///nohost")}) {
        SCOPED_TRACE(url);
        OpenCamera(refused, url);
        modal.boxes.clear();
        OpenWebClient();
        EXPECT_EQ(Cameras().WebClientDialog(), nullptr);
        EXPECT_FALSE(App().BusyPopup()->IsShown());
        ASSERT_EQ(modal.boxes.size(), 1u);
        EXPECT_EQ(modal.boxes[0].text, AccessFail());
        EXPECT_EQ(modal.boxes[0].caption, Lang(u"SETUP_CAMERA", u"ID_CAMERA_WEB_CLIENT", u"Web Client"));
        EXPECT_TRUE(opener.urls.empty());
    }
}

TEST_F(WebClientTest, TheButtonWantsADriverAndAnAddress) {
    LoopbackListener camera;
    OpenCamera(camera.Port());
    EXPECT_TRUE(Enabled(G::IDC_WEB_CLIENT));
    Edit(G::IDC_ADDRESS).SetWindowText("");
    EXPECT_FALSE(Enabled(G::IDC_WEB_CLIENT));
    Click(G::IDC_WEB_CLIENT);
    EXPECT_EQ(Cameras().WebClientDialog(), nullptr);
    Edit(G::IDC_ADDRESS).SetWindowText("127.0.0.1");
    EXPECT_TRUE(Enabled(G::IDC_WEB_CLIENT));
    List(G::IDC_CAMERA).ChooseItem(1);  // an empty slot
    EXPECT_FALSE(Enabled(G::IDC_WEB_CLIENT));
}

TEST_F(WebClientTest, LeavingThePageDuringTheCheckDropsIt) {
    LoopbackListener camera;
    OpenCamera(camera.Port());
    Click(G::IDC_WEB_CLIENT);
    ASSERT_NE(Cameras().WebClientDialog(), nullptr);
    Leave();
    EXPECT_EQ(Cameras().WebClientDialog(), nullptr);
    EXPECT_FALSE(App().BusyPopup()->IsShown());
    Pump();
    EXPECT_TRUE(opener.urls.empty());
    EXPECT_TRUE(modal.boxes.empty());
}

TEST_F(IpCameraGroupTest, TheGroupAsTheUserSeesIt) {
    ASSERT_TRUE(setup_host::WriteEx2555Fixture("ex2555-m9-onvif", ".", &device));
    const win::RECT rc = host.AreaRect();
    ASSERT_EQ(DLL_CreateSetupBaseEx2555(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(), notify.GetSafeHwnd(),
                                        &device.info, device.langId, device.firmware, &user),
              1);
    ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
    DLL_QuorraSwitchEx2555(PAGE_DEVICE, 0);
    EXPECT_EQ(Selected(G::IDC_DRIVER), "ONVIF");
    EXPECT_EQ(Texts(List(G::IDC_PROFILE1)), Names({"MAIN 1920x1080", "SUB 640x360"}));
    EXPECT_TRUE(Enabled(G::IDC_WEB_CLIENT));
    testutil::SaveScreenshot(host.GetSafeHwnd(), "ulmen-device-ip-cameras");
}

}  // namespace
