#pragma once
// What the Quorra tests share: a working folder with the language files and
// a first-design recorder's exchange files, the host window, a notify
// window that records what the library posts, the test message boxes, and
// the library's entries as the host calls them.
#include "libs/quorra/quorra_app.h"
#include "libs/quorra/quorra_dlg.h"

#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/setup_host/first_design_fixture.h"
#include "testing/setup_host/setup_host_window.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/file_bytes.h"
#include "testing/support/recording_target.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <vector>

extern "C" {
int32_t DLL_CreateSetupBase(int32_t, int32_t, int32_t, int32_t, win::HWND, win::HWND, const void*, int32_t,
                            const void*);
int32_t DLL_QuorraSwitch(int32_t, int32_t);
int32_t DLL_DeleteSetupBase(int32_t);
}

namespace quorra_test {

class QuorraRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        ASSERT_TRUE(WriteFixture());
        ASSERT_TRUE(host.Build());
    }
    void TearDown() override { quorra::CQuorraApp::Get().ExitInstance(); }

    // The fixture's files (again, after a run consumed or rewrote them).
    bool WriteFixture(const char* name = "first-design-8") {
        return setup_host::WriteFirstDesignFixture(name, ".", &device);
    }
    // The fixture's files with setup.cfg patched first; setup.cfg as
    // written, empty when the fixture could not be written.
    std::vector<uint8_t> WritePatchedFixture(const char* name,
                                             const std::function<void(std::vector<uint8_t>&)>& patch) {
        if (!WriteFixture(name)) return {};
        std::vector<uint8_t> cfg = testutil::ReadBytes<std::vector<uint8_t>>("setup.cfg");
        if (patch) patch(cfg);
        testutil::WriteBytes("setup.cfg", cfg);
        return cfg;
    }
    // Ends the run; setup.cfg as the close left it.
    std::vector<uint8_t> CloseRun(int32_t saveFlag = 1) {
        EXPECT_EQ(DLL_DeleteSetupBase(saveFlag), 1);
        return testutil::ReadBytes<std::vector<uint8_t>>("setup.cfg");
    }
    int32_t Create(win::RECT rc, int32_t langId) {
        return DLL_CreateSetupBase(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(), notify.GetSafeHwnd(),
                                   &device.info, langId, &user);
    }
    int32_t Create(win::RECT rc) { return Create(rc, device.langId); }
    int32_t Create() { return Create(host.AreaRect()); }
    // Delivers what the library posted.
    static void Pump() {
        win::PumpWaitFor([] { return false; }, 20);
    }

    testutil::WorkingFolder work;
    setup_host::DeviceRecord device;
    SETUP_USER_INFO user{};
    setup_host::CSetupHostWindow host;
    testutil::RecordingTarget notify;
    ui::CTestModalService modal;
};

// A run opened on one page of type `PageT` at `index`: the fixture's files
// with setup.cfg patched first (kept in `before`), the run created and the
// page shown.
template <class PageT, int32_t index>
class QuorraPageFixture : public QuorraRunFixture {
protected:
    using Bytes = std::vector<uint8_t>;
    using Patch = std::function<void(Bytes&)>;

    // `beforeCreate` runs once the files are written, before the run starts.
    void OpenPage(const char* fixture, const Patch& patch = {}, const std::function<void()>& beforeCreate = {}) {
        before = WritePatchedFixture(fixture, patch);
        ASSERT_FALSE(before.empty());
        if (beforeCreate) beforeCreate();
        ASSERT_EQ(Create(), 1);
        if (quorra::CQuorraApp::Get().Frame()->CurrentPage() != index) DLL_QuorraSwitch(index, 0);
        page = dynamic_cast<PageT*>(quorra::CQuorraApp::Get().Frame()->Page(index));
        ASSERT_NE(page, nullptr);
    }
    Bytes Close(int32_t saveFlag = 1) {
        page = nullptr;
        return CloseRun(saveFlag);
    }
    // The texts of the message boxes shown so far.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& box : modal.boxes) texts << box.text;
        return texts;
    }

    PageT* page = nullptr;
    Bytes before;
};

}  // namespace quorra_test
