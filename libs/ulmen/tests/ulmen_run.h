#pragma once
// The library's pages on a recorder of a chosen model, firmware, byte order
// and extended flags, shown from its first page, with the file as written
// and compared with the one given.
#include "libs/ulmen/system_page.h"
#include "libs/ulmen/tests/ulmen_page_fixture.h"

#include "platform/win/byte_order.h"

#include <functional>
#include <string>
#include <vector>

namespace ulmen_test {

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

class UlmenRunTest : public UlmenPageTest {
protected:
    // Writes the exchange files of `r` (setup.cfg from `cfg`), creates and
    // shows page 0, as the host does.
    int32_t Create(const Recorder& r) {
        recorder = r;
        Describe("channels=" + std::to_string(r.channels) + ",model=" + std::to_string(r.model) +
                 ",firmware=" + std::to_string(r.firmware) +
                 (r.hostOrder ? ",capability=" + std::to_string(DI_CAP_SETUP_HOST_ORDER) : ""));
        extA = 1;
        extB = r.extB;
        extC = r.extC;
        before = cfg.Bytes();
        const int32_t created = UlmenPageTest::Create();
        if (created == 1) DLL_ShowSetupBaseEx2555();
        return created;
    }

    ulmen::CQuorraSystemEx2555& SystemPage() {
        return *dynamic_cast<ulmen::CQuorraSystemEx2555*>(
            ulmen::CUlmenApp::Get().Container()->Page(ulmen::PAGE_SYSTEM));
    }
    template <class Control>
    Control& Item(ui::CWnd& page, win::UINT id) {
        return *dynamic_cast<Control*>(page.GetDlgItem(static_cast<int>(id)));
    }
    // Delivers what was posted until `done` holds (bounded).
    bool PumpUntil(const std::function<bool()>& done) { return win::PumpWaitFor(done, 5000) != 0; }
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
    size_t FieldInFile(uint32_t id, size_t at) const {
        return static_cast<size_t>(BlockOffset(before, id, recorder.hostOrder)) + at;
    }
    // Leaves the page and saves: of the whole file only the big-endian
    // number at `at` of block `id` has changed, in its low byte, to `value`.
    void ExpectOnlyNumberSaved(uint32_t id, size_t at, uint32_t value) {
        EXPECT_TRUE(LeavePage());
        const Bytes saved = SaveAndRead();
        const size_t field = FieldInFile(id, at);
        EXPECT_EQ(Differences(before, saved), (std::vector<size_t>{field + 3}));
        EXPECT_EQ(win::LoadBE32(saved.data() + field), value);
    }

    Recorder recorder;
    Bytes before;
};

}  // namespace ulmen_test
