#include "platform/win/secret_store.h"

#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& p) { return testutil::ReadBytes<Bytes>(p); }

std::string AsText(const win::SecretBytes& b) { return std::string(b.begin(), b.end()); }

// Each test gets its own settings folder, hence its own key.
class SecretStore : public ::testing::Test {
protected:
    void SetUp() override { UseFolder("a"); }
    void TearDown() override { unsetenv("ZR_CONFIG_DIR"); }
    fs::path UseFolder(const std::string& name) {
        const fs::path dir = root_ / name;
        setenv("ZR_CONFIG_DIR", dir.c_str(), 1);
        return dir;
    }
    fs::path KeyFile(const std::string& name = "a") const { return root_ / name / "secret.key"; }

    testutil::TempFolder folder_{"zr-secret"};
    const fs::path root_ = folder_.path();
};

TEST_F(SecretStore, RoundTripsAndMakesAPrivateKeyOnce) {
    Bytes binary(1000);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7);
    const Bytes texts[] = {{}, {'x'}, {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'}, binary};
    Bytes key;
    for (const Bytes& clear : texts) {
        SCOPED_TRACE(clear.size());
        const auto blob = win::ProtectSecret(clear);
        ASSERT_TRUE(blob);
        EXPECT_EQ(blob->size(), clear.size() + win::kSecretBlobOverhead);
        EXPECT_EQ((*blob)[0], win::kSecretBlobVersion);
        const auto back = win::UnprotectSecret(*blob);
        ASSERT_TRUE(back);
        EXPECT_EQ(Bytes(back->begin(), back->end()), clear);
        if (key.empty()) key = ReadFile(KeyFile());
        EXPECT_EQ(ReadFile(KeyFile()), key);  // made on first use, then kept
    }
    struct stat st {};
    ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // Fresh nonce each time: equal texts give different blobs.
    EXPECT_NE(*win::ProtectSecret("same"), *win::ProtectSecret("same"));
    // Nothing but the key is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "a"), fs::directory_iterator()), 1);
}

TEST_F(SecretStore, AlteredOrTruncatedBlobsFail) {
    const auto blob = win::ProtectSecret("secret12");
    ASSERT_TRUE(blob);
    for (size_t i = 0; i < blob->size(); ++i) {
        Bytes bad = *blob;
        bad[i] ^= 0x01;
        EXPECT_FALSE(win::UnprotectSecret(bad)) << "byte " << i;
    }
    for (size_t n = 0; n < blob->size(); ++n) {
        const Bytes cut(blob->begin(), blob->begin() + static_cast<long>(n));
        EXPECT_FALSE(win::UnprotectSecret(cut)) << "length " << n;
    }
    Bytes longer = *blob;
    longer.push_back(0);
    EXPECT_FALSE(win::UnprotectSecret(longer));
    // Old files hold plain passwords where blobs now go.
    const std::string plain = "1234";
    EXPECT_FALSE(win::UnprotectSecret(Bytes(plain.begin(), plain.end())));
    EXPECT_TRUE(win::UnprotectSecret(*blob));
}

TEST_F(SecretStore, BlobsOfAnotherKeyFail) {
    const auto blob = win::ProtectSecret("secret12");
    ASSERT_TRUE(blob);
    UseFolder("b");
    EXPECT_FALSE(win::UnprotectSecret(*blob));  // no key there yet: none is made
    EXPECT_FALSE(fs::exists(KeyFile("b")));
    ASSERT_TRUE(win::ProtectSecret("other"));
    EXPECT_FALSE(win::UnprotectSecret(*blob));
    UseFolder("a");
    EXPECT_TRUE(win::UnprotectSecret(*blob));
}

TEST_F(SecretStore, UnsafeKeyFilesAreRefusedAndKept) {
    const auto blob = win::ProtectSecret("secret12");
    ASSERT_TRUE(blob);
    const Bytes key = ReadFile(KeyFile());
    struct Case {
        const char* what;
        void (*spoil)(const fs::path&);
        const char* message;
    } const cases[] = {
        {"readable by others", [](const fs::path& p) { chmod(p.c_str(), 0644); }, "mode 0600"},
        {"too short", [](const fs::path& p) { fs::resize_file(p, 31); }, "wrong size"},
        {"too long", [](const fs::path& p) { fs::resize_file(p, 33); }, "wrong size"},
        {"a link",
         [](const fs::path& p) {
             fs::rename(p, p.string() + ".real");
             fs::create_symlink(p.string() + ".real", p);
         },
         "symbolic link"},
        {"a folder",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseFolder(c.what);
        ASSERT_TRUE(win::ProtectSecret("x"));
        c.spoil(KeyFile(c.what));
        const auto before = fs::symlink_status(KeyFile(c.what)).type();
        const Bytes content =
            fs::is_regular_file(fs::symlink_status(KeyFile(c.what))) ? ReadFile(KeyFile(c.what)) : Bytes{};
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(win::ProtectSecret("y"));
        EXPECT_FALSE(win::UnprotectSecret(*blob));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(fs::symlink_status(KeyFile(c.what)).type(), before);
        if (before == fs::file_type::regular) {
            EXPECT_EQ(ReadFile(KeyFile(c.what)), content);
        }
    }
    UseFolder("a");
    EXPECT_EQ(ReadFile(KeyFile()), key);
    EXPECT_TRUE(win::UnprotectSecret(*blob));
}

TEST_F(SecretStore, RacingFirstUsersShareOneKey) {
    constexpr int kThreads = 8;
    std::vector<std::optional<Bytes>> blobs(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&blobs, i] { blobs[i] = win::ProtectSecret("pw" + std::to_string(i)); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(blobs[i]) << i;
        const auto back = win::UnprotectSecret(*blobs[i]);
        ASSERT_TRUE(back) << i;
        EXPECT_EQ(AsText(*back), "pw" + std::to_string(i));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "a"), fs::directory_iterator()), 1);
}

TEST(HexText, WritesAndReadsBlankSeparatedPairs) {
    struct {
        Bytes bytes;
        const char* text;
    } const cases[] = {
        {{}, ""},
        {{0x00}, "00"},
        {{0x0A, 0xFF, 0x3C}, "0A FF 3C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::BytesToHexText(c.bytes), c.text);
        EXPECT_EQ(win::HexTextToBytes(c.text), c.bytes);
    }
    EXPECT_EQ(win::HexTextToBytes("0a ff"), (Bytes{0x0A, 0xFF}));
    for (const char* bad : {"0", "0G", "000", "00  FF", " 00", "00 ", "00,FF", "00 F", "password"}) {
        EXPECT_FALSE(win::HexTextToBytes(bad)) << bad;
    }
}

}  // namespace
