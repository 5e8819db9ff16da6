#pragma once
// A setup run of the library's own pages on exchange files a test builds:
// a recorder of a chosen model, firmware, byte order and extended flags,
// created in the test host's setup area, with the host's answers scripted.
#include "libs/ulmen/system_page.h"
#include "libs/ulmen/tests/ulmen_entries.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"

#include "common/setup_entry/setup_ex2555_entry.h"
#include "platform/ui/modal_service.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/setup_host_window.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/file_bytes.h"
#include "testing/support/recording_target.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulmen_test {

using Bytes = std::vector<uint8_t>;

struct Recorder {
    uint32_t model = 5;
    uint32_t firmware = 3605;
    uint32_t channels = 16;
    bool hostOrder = false;
    uint32_t extB = 0;  // feature word B of extsetupinfo.dat (A is 1)
    uint8_t extC = 0;
};

// Where the first block of `id` starts in a setup.cfg, -1 when it has none.
inline long BlockOffset(const Bytes& file, uint32_t id, bool hostOrder) {
    for (size_t at = 0; at + 12 <= file.size();) {
        const uint32_t size = win::Load32(file.data() + at + 4, !hostOrder);
        if (win::Load32(file.data() + at + 8, !hostOrder) == id) return static_cast<long>(at);
        if (size < 12) break;
        at += size;
    }
    return -1;
}

class UlmenRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        ASSERT_TRUE(host.Build());
        ulmen::CUlmenApp::Get().SetPageMaker(ulmen::MakeUlmenPage);
    }
    void TearDown() override {
        if (ulmen::CUlmenApp::Get().RunOpen()) DLL_DeleteSetupBaseEx2555(0);
        ulmen::CUlmenApp::Get().ExitInstance();
    }

    // Writes the exchange files of `r` (setup.cfg from `cfg`), creates and
    // shows page 0, as the host does.
    int32_t Create(const Recorder& r) {
        recorder = r;
        std::string error;
        const std::string list = "channels=" + std::to_string(r.channels) + ",model=" + std::to_string(r.model) +
                                 ",firmware=" + std::to_string(r.firmware) +
                                 (r.hostOrder ? ",capability=" + std::to_string(DI_CAP_SETUP_HOST_ORDER) : "");
        if (!setup_host::BuildDeviceRecord(list, &device, &error)) return -1;
        testutil::WriteBytes("setup.cfg", cfg.Bytes());
        testutil::WriteBytes("ptz.protocol", setup_host::MakePtzProtocol({"PELCO_D", "PELCO_P"}, r.hostOrder));
        testutil::WriteBytes("extsetupinfo.dat", setup_host::MakeExtSetupInfo(1, 1, r.extB, r.extC));
        before = testutil::ReadBytes<Bytes>("setup.cfg");
        const win::RECT rc = host.AreaRect();
        const int32_t created = DLL_CreateSetupBaseEx2555(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(),
                                                          notify.GetSafeHwnd(), &device.info, device.langId,
                                                          device.firmware, &user);
        if (created == 1) DLL_ShowSetupBaseEx2555();
        return created;
    }

    ulmen::CQuorraSystemEx2555& SystemPage() {
        return *dynamic_cast<ulmen::CQuorraSystemEx2555*>(ulmen::CUlmenApp::Get().Container()->Page(ulmen::PAGE_SYSTEM));
    }
    template <class Control>
    Control& Item(ui::CWnd& page, win::UINT id) {
        return *dynamic_cast<Control*>(page.GetDlgItem(static_cast<int>(id)));
    }
    // Delivers what was posted until `done` holds (bounded).
    template <class Done>
    bool PumpUntil(Done done) {
        return win::PumpWaitFor(done, 5000) != 0;
    }
    // Every message posted to the host before now has been delivered.
    void DrainNotify() {
        constexpr win::UINT kMark = 0x7FF0;
        const size_t marks = notify.Count(kMark);
        win::PostMessage(notify.GetSafeHwnd(), kMark, 0, 0);
        ASSERT_TRUE(notify.WaitFor(kMark, marks + 1));
    }
    // Leaves the current page for the Device page as the host does; true
    // when the page wrote its blocks.
    bool LeavePage() {
        DLL_QuorraSwitchEx2555(ulmen::PAGE_DEVICE, 0);
        return ulmen::CUlmenApp::Get().SetupChanged();
    }
    // Confirms and saves; the file as written.
    Bytes SaveAndRead() {
        modal.onMessageBox = [](const ui::CTestModalService::Box&) { return ui::IDOK; };
        EXPECT_EQ(DLL_DeleteSetupBaseEx2555(1), SETUP_DELETE_SETUP_CFG);
        return testutil::ReadBytes<Bytes>("setup.cfg");
    }
    // The offsets where two files of one size differ.
    static std::vector<size_t> Differences(const Bytes& a, const Bytes& b) {
        std::vector<size_t> out;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) out.push_back(i);
        return out;
    }
    size_t FieldInFile(uint32_t id, size_t at) const {
        return static_cast<size_t>(BlockOffset(before, id, recorder.hostOrder)) + at;
    }

    testutil::WorkingFolder work;
    setup_host::CSetupHostWindow host;
    testutil::RecordingTarget notify;
    ui::CTestModalService modal;
    setup_host::CEx2555SetupCfg cfg;
    setup_host::DeviceRecord device;
    SETUP_USER_INFO user{};
    Recorder recorder;
    Bytes before;
};

}  // namespace ulmen_test
