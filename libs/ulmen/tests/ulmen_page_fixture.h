#pragma once
// The library with its own pages as the host drives it, on exchange files a
// test shapes first: setup.cfg built block by block (with the users and
// groups of the test host's recorder), the recorder description, the host's
// user block and the extended setup flags. Message boxes are answered OK and
// recorded.
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/tests/ulmen_entries.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_pages.h"

#include "common/setup_entry/setup_ex2555_entry.h"
#include "common/setup_pages/setup_password.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"
#include "platform/win/text_codec.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/setup_host_window.h"
#include "testing/setup_host/setup_records.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/file_bytes.h"
#include "testing/support/recording_target.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ulmen_test {

using Bytes = std::vector<uint8_t>;

// The password of a field as the library would show it.
inline std::u16string Decipher(const uint8_t* field, uint32_t length) {
    setup_pages::CSetupPassword password;
    return password.Reveal(field, ulmen::kUserPasswordSize, length);
}

// The offsets where two blocks (or files) differ, over the shorter one.
inline std::vector<size_t> Differences(const Bytes& a, const Bytes& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

// The name rule of the recorder's and the special days' names: 21 UTF-8
// bytes are taken, a character past them is refused whole with the caret
// after the text, and 20 ASCII bytes take one more byte but not a
// three-byte character. `owner` (page or dialog) counts the bytes.
template <class Owner>
void ExpectTwentyOneByteName(ui::CEdit& name, const Owner& owner) {
    const QString seven = QString::fromUtf8("가나다라마바사");  // 21 bytes
    name.SetWindowText(seven);
    EXPECT_EQ(owner.NameUtf8Length(), 21u);
    name.SetWindowText(seven + QString::fromUtf8("아"));  // an eighth three-byte character
    EXPECT_EQ(name.GetWindowText(), seven);
    int start = 0, end = 0;
    name.GetSel(start, end);
    EXPECT_EQ(end, 7);
    name.SetWindowText("ABCDEFGHIJKLMNOPQRST");
    name.SetWindowText(QString::fromUtf8("ABCDEFGHIJKLMNOPQRST가"));
    EXPECT_EQ(name.GetWindowText(), "ABCDEFGHIJKLMNOPQRST");
}

// The ANSI code page for one test.
class ScopedAnsiCodePage {
public:
    explicit ScopedAnsiCodePage(const char* name) : m_saved(win::AnsiCodePage()) {
        EXPECT_TRUE(win::SetAnsiCodePage(name));
    }
    ~ScopedAnsiCodePage() { win::SetAnsiCodePage(m_saved); }

private:
    std::string m_saved;
};

class UlmenPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        ASSERT_TRUE(host.Build());
        Describe("channels=16,audio=4,video=0,model=5,sensors=16,relays=4,firmware=3605");
        setup_host::AddEx2555UsersAndGroups(cfg, 16);
    }
    void TearDown() override {
        if (App().RunOpen()) DLL_DeleteSetupBaseEx2555(0);
        App().ExitInstance();
    }

    static ulmen::CUlmenApp& App() { return ulmen::CUlmenApp::Get(); }

    // The recorder (keys of setup_host::BuildDeviceRecord).
    void Describe(const std::string& list) {
        std::string error;
        device = setup_host::DeviceRecord{};
        ASSERT_TRUE(setup_host::BuildDeviceRecord(list, &device, &error)) << error;
    }
    // The block 22 slot of a user: name, password (enciphered here), group.
    void SetUser(size_t slot, const std::string& name, const std::u16string& password, uint32_t group) {
        cfg.SetBytes(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserNameAt + ulmen::kUserNameSize * slot,
                     std::string(ulmen::kUserNameSize, '\0'));
        cfg.SetBytes(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserNameAt + ulmen::kUserNameSize * slot, name);
        std::array<uint8_t, ulmen::kUserPasswordSize> field{};
        uint32_t length = 0;
        setup_pages::CSetupPassword cipher;
        if (!password.empty()) cipher.Store(password, field.data(), field.size(), &length);
        SetPasswordBytes(slot, std::string(field.begin(), field.end()), length);
        cfg.SetU32(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserGroupAt + 4 * slot, group);
    }
    void SetPasswordBytes(size_t slot, const std::string& field, uint32_t length) {
        cfg.SetBytes(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserPasswordAt + ulmen::kUserPasswordSize * slot, field);
        cfg.SetU32(ulmen::SETUP_BLOCK_USERS, ulmen::kBlock22UserPasswordLengthAt + 4 * slot, length);
    }

    // Writes the exchange files and creates the run; 1 on success.
    int32_t Create() {
        testutil::WriteBytes("setup.cfg", cfg.Bytes());
        testutil::WriteBytes("ptz.protocol", setup_host::MakePtzProtocol(ptzNames, cfg.HostOrder()));
        testutil::WriteBytes("extsetupinfo.dat", setup_host::MakeExtSetupInfo(1, extA, extB, extC));
        const win::RECT rc = host.AreaRect();
        return DLL_CreateSetupBaseEx2555(rc.left, rc.top, rc.right, rc.bottom, host.AreaHwnd(), notify.GetSafeHwnd(),
                                         &device.info, device.langId, device.firmware, &user);
    }
    // Create, show and the switch to `page`.
    void Open(int page) {
        ASSERT_EQ(Create(), 1);
        ASSERT_EQ(DLL_ShowSetupBaseEx2555(), 1);
        DLL_QuorraSwitchEx2555(page, 0);
    }
    // Delete (answering the question OK); the host's result.
    int32_t Delete(bool apply) { return DLL_DeleteSetupBaseEx2555(apply ? 1 : 0); }

    // The block in the store's image of setup.cfg, and as built.
    Bytes ImageBlock(uint32_t id) const {
        const auto block = App().Store().FindBlock(id);
        return Bytes(block.begin(), block.end());
    }
    // The first block `id` of setup.cfg as the working folder now holds it.
    Bytes SavedBlock(uint32_t id) const {
        const Bytes file = testutil::ReadBytes<Bytes>("setup.cfg");
        for (size_t at = 0; at + ulmen::kSetupBlockHeadSize <= file.size();) {
            const Bytes head(file.begin() + static_cast<ptrdiff_t>(at), file.begin() + static_cast<ptrdiff_t>(at) + 12);
            const uint32_t size = U32(head, ulmen::kBlockSizeAt);
            if (size < ulmen::kSetupBlockHeadSize || size > file.size() - at) break;
            if (U32(head, ulmen::kBlockIdAt) == id)
                return Bytes(file.begin() + static_cast<ptrdiff_t>(at),
                             file.begin() + static_cast<ptrdiff_t>(at + size));
            at += size;
        }
        return {};
    }
    uint32_t U32(const Bytes& block, size_t offset) const {
        if (offset + 4 > block.size()) return 0;
        const uint32_t be = uint32_t{block[offset]} << 24 | uint32_t{block[offset + 1]} << 16 |
                            uint32_t{block[offset + 2]} << 8 | block[offset + 3];
        return cfg.HostOrder() ? __builtin_bswap32(be) : be;
    }

    ulmen::CUlmenPage& Page(int page) { return *App().Container()->Page(page); }
    template <class T>
    T& Control(int page, int id) {
        ui::CWnd* control = Page(page).GetDlgItem(id);
        EXPECT_NE(control, nullptr) << id;
        return *dynamic_cast<T*>(control);
    }
    std::vector<QString> Texts(ui::CComboBox& combo) {
        std::vector<QString> texts;
        for (int i = 0; i < combo.GetCount(); ++i) texts.push_back(combo.GetLBText(i));
        return texts;
    }
    std::vector<QString> BoxTexts() const {
        std::vector<QString> texts;
        for (const auto& box : modal.boxes) texts.push_back(box.text);
        return texts;
    }
    static void Pump() {
        win::PumpWaitFor([] { return false; }, 20);
    }

    testutil::WorkingFolder work;
    setup_host::CSetupHostWindow host;
    testutil::RecordingTarget notify;
    ui::CTestModalService modal;
    setup_host::CEx2555SetupCfg cfg;
    setup_host::DeviceRecord device;
    SETUP_USER_INFO user{};
    std::vector<std::string> ptzNames{"PELCO_D", "PELCO_P"};
    uint32_t extA = 0, extB = 0;
    uint8_t extC = 0;
};

}  // namespace ulmen_test
