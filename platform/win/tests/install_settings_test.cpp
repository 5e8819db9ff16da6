#include "platform/win/install_settings.h"

#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

class InstallSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(win::SetAnsiCodePage("UTF-8")); }
    void TearDown() override {
        win::SetInstallSettingsFile("");
        unsetenv("ZR_SETTINGS_FILE");
    }
    // Reads `file` and returns what it printed on standard error.
    std::string Use(const std::string& file, win::InstallSettings& out) {
        win::SetInstallSettingsFile(file);
        ::testing::internal::CaptureStderr();
        out = win::CurrentInstallSettings();
        return ::testing::internal::GetCapturedStderr();
    }
    testutil::TempFolder dir;
};

TEST_F(InstallSettingsTest, DefaultsHaveTheDocumentedForm) {
    win::InstallSettings s;
    EXPECT_EQ(Use(dir / "absent.ini", s), "");  // a missing file is not an error
    for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(std::isprint(s.protocolKey[i]) && s.protocolKey[i] != ' ') << i;
    for (size_t i = 12; i < 16; ++i) EXPECT_EQ(s.protocolKey[i], 0) << i;
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(std::isupper(s.protocolVector[i])) << i;
    for (size_t i = 5; i < 8; ++i) EXPECT_EQ(s.protocolVector[i], 0) << i;
    EXPECT_EQ(s.setupKey, s.protocolKey);
    EXPECT_EQ(s.setupVector, s.protocolVector);
    ASSERT_EQ(s.defaultClientPassword.size(), 6u);
    for (char c : s.defaultClientPassword) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    EXPECT_FALSE(s.printCaption.empty());
    EXPECT_EQ(s.ansiCodePage, "UTF-8");
    if (const char* home = std::getenv("HOME")) {
        EXPECT_EQ(s.exportRoot, std::string(home) + "/ZR Exported Files");
    }
    EXPECT_EQ(std::filesystem::path(s.tempExportFolder).filename(), "ZR Temp Exported files");
    EXPECT_EQ(s.diagnosticShowCode, "TWUP");
    EXPECT_EQ(s.diagnosticCountCode, "TWVEIL");
    EXPECT_EQ(s.diagnosticEndCode, "TWEND");
    // The single accessors and the defaults agree.
    const win::InstallSettings d = win::DefaultInstallSettings();
    EXPECT_EQ(win::ProtocolCipherKey(), d.protocolKey);
    EXPECT_EQ(win::ProtocolCipherVector(), d.protocolVector);
    EXPECT_EQ(win::DefaultClientPassword(), d.defaultClientPassword);
    EXPECT_EQ(win::PrintCaption(), d.printCaption);
}

TEST_F(InstallSettingsTest, FileOverridesEveryValue) {
    const std::string file = dir / "install.ini";
    testutil::WriteBytes(file,
                         "\xEF\xBB\xBF[Cipher]\r\n"
                         "ProtocolKey=41424344 45464748 494A4B4C 00000000\r\n"
                         "ProtocolVector=5859 5A51 5200 0000\r\n"
                         "[Client]\r\n"
                         "DefaultPassword=246813\r\n"
                         "PrintCaption=Caf\xC3\xA9 Security\r\n"
                         "[Text]\r\n"
                         "AnsiCodePage=CP949\r\n"
                         "[Folders]\r\n"
                         "ExportRoot=/srv/exports\r\n"
                         "TempExport=/srv/tmp-export\r\n"
                         "[Disc]\r\n"
                         "Drives= stdio:/srv/disc.iso ;/dev/sr0;;\r\n"
                         "PseudoDiscSize=4700000000\r\n"
                         "[Link]\r\n"
                         "SilenceLimit=4500\r\n"
                         "[Diagnostics]\r\n"
                         "FrameRateShow=ABCD\r\n");
    win::InstallSettings s;
    EXPECT_EQ(Use(file, s), "");
    const std::array<uint8_t, 16> key = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 0, 0, 0, 0};
    const std::array<uint8_t, 8> vec = {'X', 'Y', 'Z', 'Q', 'R', 0, 0, 0};
    EXPECT_EQ(s.protocolKey, key);
    EXPECT_EQ(s.protocolVector, vec);
    EXPECT_EQ(s.setupKey, key);  // follows the recorders' pair unless set
    EXPECT_EQ(s.setupVector, vec);
    EXPECT_EQ(s.defaultClientPassword, "246813");
    EXPECT_EQ(s.printCaption, "Caf\xC3\xA9 Security");
    EXPECT_EQ(s.ansiCodePage, "CP949");
    EXPECT_EQ(s.exportRoot, "/srv/exports");
    EXPECT_EQ(s.tempExportFolder, "/srv/tmp-export");
    EXPECT_EQ(s.discDrives, (std::vector<std::string>{"stdio:/srv/disc.iso", "/dev/sr0"}));
    EXPECT_EQ(s.pseudoDiscBytes, 4700000000u);
    EXPECT_EQ(s.linkSilenceLimitMs, 4500u);
    EXPECT_EQ(s.diagnosticShowCode, "ABCD");
    EXPECT_EQ(s.diagnosticEndCode, "TWEND");
    EXPECT_EQ(win::ExportRootFolder(), "/srv/exports");
    EXPECT_EQ(win::MapWindowsPath("C:\\ZR Temp Exported files\\20240131\\a.exp"), "/srv/tmp-export/20240131/a.exp");
    EXPECT_EQ(win::InstallSettingsPath(), file);
}

TEST_F(InstallSettingsTest, MalformedValuesFallBackWithOneMessage) {
    const std::string file = dir / "install.ini";
    testutil::WriteBytes(file,
                         "[Cipher]\n"
                         "ProtocolKey=4142\n"
                         "SetupVector=ZZZZZZZZZZZZZZZZ\n"
                         "[Client]\n"
                         "DefaultPassword=12345a\n"
                         "PrintCaption=Kept\n"
                         "[Text]\n"
                         "AnsiCodePage=NOT-A-CODE-PAGE\n"
                         "[Folders]\n"
                         "ExportRoot=relative/path\n"
                         "[Link]\n"
                         "SilenceLimit=-1\n");
    win::InstallSettings s;
    const std::string err = Use(file, s);
    const win::InstallSettings d = win::DefaultInstallSettings();
    EXPECT_EQ(s.protocolKey, d.protocolKey);
    EXPECT_EQ(s.setupVector, d.setupVector);
    EXPECT_EQ(s.defaultClientPassword, d.defaultClientPassword);
    EXPECT_EQ(s.linkSilenceLimitMs, 30000u);
    EXPECT_EQ(s.ansiCodePage, "UTF-8");
    EXPECT_EQ(s.exportRoot, d.exportRoot);
    EXPECT_EQ(s.printCaption, "Kept");
    EXPECT_NE(err.find(file), std::string::npos);
    for (const char* key :
         {"ProtocolKey", "SetupVector", "DefaultPassword", "AnsiCodePage", "ExportRoot", "SilenceLimit"})
        EXPECT_NE(err.find(key), std::string::npos) << key;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST_F(InstallSettingsTest, QdSetupDefaultsAreEmptyUnlessSetAndChecked) {
    win::InstallSettings s;
    Use(dir / "absent.ini", s);
    EXPECT_EQ(s.qdDefaultDns1, "");
    EXPECT_EQ(s.qdDdnsDomain, "");
    const std::string file = dir / "install.ini";
    testutil::WriteBytes(file,
                         "[QdSetup]\n"
                         "DefaultDns1=10.1.1.53\n"
                         "DefaultDns2=10.1.1.54.10.1.1.54.99\n"  // longer than the setup file's field
                         "DdnsServer=ddns.example.net\n"
                         "DdnsDomain=bad domain\n");
    const std::string err = Use(file, s);
    EXPECT_EQ(s.qdDefaultDns1, "10.1.1.53");
    EXPECT_EQ(s.qdDefaultDns2, "");
    EXPECT_EQ(s.qdDdnsServer, "ddns.example.net");
    EXPECT_EQ(s.qdDdnsDomain, "");
    EXPECT_NE(err.find("DefaultDns2"), std::string::npos);
    EXPECT_NE(err.find("DdnsDomain"), std::string::npos);
}

TEST_F(InstallSettingsTest, UnreadableFileGivesDefaultsAndAMessage) {
    const std::string file = dir / "install.ini";
    std::filesystem::create_directory(file);
    win::InstallSettings s;
    const std::string err = Use(file, s);
    EXPECT_EQ(s.defaultClientPassword, win::DefaultInstallSettings().defaultClientPassword);
    EXPECT_NE(err.find("cannot read"), std::string::npos);
    EXPECT_NE(err.find(file), std::string::npos);
}

TEST_F(InstallSettingsTest, EnvironmentNamesTheFile) {
    const std::string file = dir / "from-env.ini";
    testutil::WriteBytes(file, "[Client]\r\nDefaultPassword=975310\r\n");
    setenv("ZR_SETTINGS_FILE", file.c_str(), 1);
    win::SetInstallSettingsFile("");  // read again from the environment's file
    EXPECT_EQ(win::InstallSettingsPath(), file);
    EXPECT_EQ(win::DefaultClientPassword(), "975310");
}

}  // namespace
