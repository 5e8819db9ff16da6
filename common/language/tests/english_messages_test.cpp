// The message texts the setup pages look up with an empty default: the
// English language file gives each of them, so no question or error box of
// a setup page is ever empty.
#include "common/language/lang_ini_reader.h"

#include "testing/support/scoped_working_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(EnglishLanguageFile, HoldsEveryMessageTheSetupPagesAsk) {
    const char* root = std::getenv("ZR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    testutil::ScopedWorkingFolder work(std::string(root) + "/data");
    zr::CLangIniReader reader;
    reader.SelectLanguage(1033);
    for (const char16_t* key :
         {u"ID_MSG_SETUPCHANGE", u"ID_MSG_SMTPPORT", u"ID_MSG_EMERPORT", u"ID_MSG_INVALIDPORT", u"ID_MSG_SPECIALFULL",
          u"ID_MSG_SPECIALNAME", u"ID_MSG_SPECIALDATE", u"ID_MSG_IPCAMERA_ACCESS_FAIL", u"ID_MSG_EXISTED_USEID",
          u"ID_MSG_SHORT_PASS", u"ID_MSG_INPUTUSER", u"ID_MSG_INPUTPASS", u"ID_MSG_INCORRECTPASS",
          u"ID_MSG_FAIL_CONFIRMPASS", u"ID_MSG_REBOOT_SERVER_NVR", u"ID_MSG_DELETE_CHECK"}) {
        std::u16string text;
        EXPECT_FALSE(reader.GetString(text, u"MESSAGE", key, u"").empty())
            << std::string(key, key + std::char_traits<char16_t>::length(key));
    }
}

}  // namespace
