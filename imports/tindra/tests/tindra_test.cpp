#include "common/setup_entry/setup_base_entry.h"
#include "platform/win/dynamic_library.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

namespace {

class TindraBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // By file name, from the program's folder, as the host loads it.
        handle_ = win::LoadLibrary("Tindra.dll");
        ASSERT_NE(handle_, nullptr) << win::GetLibraryErrorText();
    }
    void TearDown() override {
        if (handle_) win::FreeLibrary(handle_);
    }
    template <typename Fn>
    Fn Bind(const char* name) {
        return win::GetProcAddressAs<Fn>(handle_, name);
    }
    win::HMODULE handle_ = nullptr;
};

TEST_F(TindraBinding, BindsByNameAndDeclinesEveryRecorder) {
    auto create = Bind<PFN_DLL_CreateSetupBase>(kCreateSetupBaseName);
    auto show = Bind<PFN_DLL_QuorraSwitch>(kQuorraSwitchName);
    auto remove = Bind<PFN_DLL_DeleteSetupBase>(kDeleteSetupBaseName);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(show, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(Bind<void*>("DLL_CreateSetupBaseEx2555"), nullptr) << "only the first-design entries";

    unsigned char deviceInfo[60] = {};
    unsigned char userInfo[76] = {};
    struct Case {
        const char* what;
        const void* device;
        const void* user;
        int32_t langId;
    } cases[] = {
        {"a recorder", deviceInfo, userInfo, 1033},
        {"another language", deviceInfo, userInfo, 1042},
        {"no records", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        win::SetLastError(win::ERROR_SUCCESS);
        EXPECT_EQ(create(0, 0, 800, 600, 17, 18, c.device, c.langId, c.user), 0) << c.what;
        EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_SUPPORTED) << c.what;
        EXPECT_EQ(show(0, 0), 0) << c.what;
        EXPECT_EQ(remove(1), 0) << c.what << ": nothing written";
        EXPECT_EQ(remove(0), 0) << c.what;
    }
}

}  // namespace
