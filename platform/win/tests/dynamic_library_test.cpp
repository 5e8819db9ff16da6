#include "platform/win/dynamic_library.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace win;

namespace {

TEST(DynamicLibrary, LoadsFromTheProgramFolderAndBindsByName) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    const std::string folder = GetProgramFolder();
    EXPECT_EQ(std::string(exe, static_cast<size_t>(n)).rfind(folder + "/", 0), 0u);

    for (const char* name : {"libzr_test_plugin.so", "ZR_TEST_PLUGIN.dll"}) {
        HMODULE lib = LoadLibrary(name);
        ASSERT_NE(lib, nullptr) << name << ": " << GetLibraryErrorText();
        using Answer = int (*)(int);
        auto answer = GetProcAddressAs<Answer>(lib, "zr_test_plugin_answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(20), 41);
        EXPECT_TRUE(GetLibraryErrorText().empty());
        EXPECT_TRUE(FreeLibrary(lib));
    }
    HMODULE byPath = LoadLibrary((folder + "/libzr_test_plugin.so").c_str());
    ASSERT_NE(byPath, nullptr);
    EXPECT_TRUE(FreeLibrary(byPath));
    EXPECT_FALSE(FreeLibrary(byPath));  // no longer ours
}

TEST(DynamicLibrary, MissingLibraryOrSymbolNamesWhatIsMissing) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary("NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(GetLibraryErrorText().find("NoSuchLibrary.dll"), std::string::npos) << GetLibraryErrorText();

    // Never taken from the search path.
    EXPECT_EQ(LoadLibrary("libc.so.6"), nullptr);
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    // A file that is not a library.
    EXPECT_EQ(LoadLibrary("/proc/self/status"), nullptr);
    EXPECT_FALSE(GetLibraryErrorText().empty());

    HMODULE lib = LoadLibrary("libzr_test_plugin.so");
    ASSERT_NE(lib, nullptr);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(lib, "DLL_NoSuchEntry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(GetLibraryErrorText().find("DLL_NoSuchEntry"), std::string::npos);
    int notAModule = 0;
    EXPECT_EQ(GetProcAddress(&notAModule, "zr_test_plugin_answer"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(FreeLibrary(lib));
}

}  // namespace
