#pragma once
// The library as the host drives it: a working folder with the language
// files, the host's window with its setup area, a notify window, scripted
// message boxes, and a setup block built by the test host with its call
// header filled as the host fills it.
#include "libs/sallow/sallow_app.h"
#include "libs/sallow/sallow_pages.h"

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "testing/setup_host/qd_block_fixture.h"
#include "testing/setup_host/setup_host_window.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/recording_target.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
int32_t DLL_CreateQuorra(const void*);
int32_t DLL_SetSetupData(const void*);
int32_t DLL_GetSetupData(void*);
int32_t DLL_QuorraSwitch(int32_t, int32_t);
int32_t DLL_DeleteQuorra(void*, int32_t);
}

namespace sallow_test {

using Bytes = std::vector<uint8_t>;

inline Bytes BytesOf(const QD_SETUP_DATA& block) {
    const auto* p = reinterpret_cast<const uint8_t*>(&block);
    return Bytes(p, p + sizeof block);
}

class SallowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        ASSERT_TRUE(host.Build());
    }
    void TearDown() override {
        sallow::CSallowApp::Get().ExitInstance();
        sallow::CSallowApp::Get().SetPageMaker(sallow::MakeSallowPage);
    }

    static sallow::CSallowApp& App() { return sallow::CSallowApp::Get(); }

    // The built block `name`, changed by `edit`, with the host's call header.
    void MakeBlock(const char* name, const std::function<void(QD_SETUP_DATA&)>& edit = {}) {
        setup_host::DeviceRecord device;
        block = setup_host::MakeQdBlock(name, &device);
        ASSERT_TRUE(block);
        if (edit) edit(*block);
        const win::RECT rc = host.AreaRect();
        block->header = SETUP_CALL_HEADER{{rc.left, rc.top, rc.right, rc.bottom},
                                          host.AreaHwnd(),
                                          notify.GetSafeHwnd(),
                                          device.info.dwModelIndex,
                                          1033,
                                          device.info.wVideoSystem};
    }
    int32_t Create() { return DLL_CreateQuorra(block.get()); }
    // Create, then the switch to `page`.
    void Open(const char* name, int page, const std::function<void(QD_SETUP_DATA&)>& edit = {}) {
        MakeBlock(name, edit);
        ASSERT_EQ(Create(), 1);
        ASSERT_EQ(DLL_QuorraSwitch(page, 0), 1);
    }
    // Delete into `out`; its result.
    int32_t Delete() {
        out.assign(kQdSetupDataSize, 0xEE);
        return DLL_DeleteQuorra(out.data(), 0);
    }
    Bytes Input() const { return BytesOf(*block); }
    QD_SETUP_DATA& Working() { return const_cast<QD_SETUP_DATA&>(App().Working()); }

    template <class T>
    T& Control(int page, int id) {
        ui::CWnd* control = App().Frame()->Page(page)->GetDlgItem(id);
        EXPECT_NE(control, nullptr) << id;
        return *dynamic_cast<T*>(control);
    }
    ui::CComboBox& Combo(int page, int id) { return Control<ui::CComboBox>(page, id); }
    ui::CButton& Button(int page, int id) { return Control<ui::CButton>(page, id); }
    ui::CEdit& Edit(int page, int id) { return Control<ui::CEdit>(page, id); }
    // Chooses the entry of `text`.
    void Choose(ui::CComboBox& combo, const QString& text) {
        const int item = combo.FindStringExact(-1, text);
        ASSERT_GE(item, 0) << text.toStdString();
        combo.ChooseItem(item);
    }
    static void Pump() {
        win::PumpWaitFor([] { return false; }, 20);
    }

    testutil::WorkingFolder work;
    setup_host::CSetupHostWindow host;
    testutil::RecordingTarget notify;
    ui::CTestModalService modal;
    std::unique_ptr<QD_SETUP_DATA> block;
    Bytes out;
};

}  // namespace sallow_test
