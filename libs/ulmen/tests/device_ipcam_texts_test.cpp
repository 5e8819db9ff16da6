// What the IP camera group reads from outside: the recorder's answer to a
// verification, the addresses a web client may open, and whether a camera's
// web server answers.
#include "libs/ulmen/ipcam_ex_data.h"
#include "libs/ulmen/web_client_dlg.h"
#include "libs/ulmen/web_reach_check.h"
#include "libs/ulmen/tests/loopback_listener.h"

#include "common/setup_pages/field_text.h"
#include "platform/win/pump_wait.h"
#include "testing/support/recording_target.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ulmen;
using ulmen_test::LoopbackListener;

std::string Repeat(const std::string& line, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line;
    return text;
}

TEST(VerifyReplyText, KeysValuesAndTheirCuts) {
    const struct {
        const char* name;
        std::string text;
        uint32_t code;
        std::string model, mac;
        uint32_t count;
        std::vector<std::string> profiles;
    } cases[] = {
        {"accepted",
         "model:IPC-2100\r\nmac:00:1A:07:00:00:09\r\nurl:http://192.168.0.9/"
         "\r\nprofilecnt:2\r\nprofile:MAIN\r\nprofile:SUB\r\n"
         "selectprofile:1\r\nresultcode:1\r\n",
         1,
         "IPC-2100",
         "00:1A:07:00:00:09",
         2,
         {"MAIN", "SUB"}},
        {"refused login", "resultcode:3\r\n", 3, "", "", 0, {}},
        {"no result code", "model:IPC\r\n", 0, "IPC", "", 0, {}},
        {"empty lines are not counted", Repeat("\r\n", 30) + "resultcode:1\r\n", 1, "", "", 0, {}},
        {"the 21st line is not read", Repeat("mac:1\r\n", 20) + "resultcode:1\r\n", 0, "", "1", 0, {}},
        {"21 profile lines", "profilecnt:21\r\n" + Repeat("profile:P\r\n", 19) + "profile:LAST\r\n", 0, "", "", 21,
         std::vector<std::string>(19, "P")},
        {"a value past its field",
         "model:" + std::string(300, 'M') + "\r\nmac:" + std::string(40, 'A') + "\r\nresultcode:1",
         1,
         std::string(63, 'M'),
         std::string(31, 'A'),
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IPCAM_EX_RECORD camera;
        std::memset(&camera, 0x55, sizeof camera);
        EXPECT_EQ(ParseIpCamVerifyText(c.text, &camera), c.code);
        EXPECT_EQ(std::string(camera.szModel), c.model);
        EXPECT_EQ(std::string(camera.szMac), c.mac);
        EXPECT_EQ(camera.dwProfileCount, c.count);
        EXPECT_LE(IpCamProfileCount(camera), kIpCamProfileMax);
        for (size_t i = 0; i < c.profiles.size(); ++i) EXPECT_EQ(std::string(camera.szProfile[i]), c.profiles[i]) << i;
    }
    // The 21st profile line fills nothing.
    IPCAM_EX_RECORD camera;
    ParseIpCamVerifyText(Repeat("profile:P\r\n", 20) + "profile:EXTRA\r\n", &camera);
    EXPECT_EQ(std::string(camera.szProfile[19]), "P");
}

WEB_CLIENT_TARGET Target(const std::u16string& address, const std::u16string& port) {
    WEB_CLIENT_TARGET target{};
    setup_pages::WriteWideFieldText(target.szAddress, address);
    setup_pages::WriteWideFieldText(target.szHttpPort, port);
    setup_pages::WriteWideFieldText(target.szUser, u"admin");
    setup_pages::WriteWideFieldText(target.szPassword, u"p@ss:/#");
    return target;
}

TEST(WebClientUrl, FromTheCamerasFieldsWithoutItsLogin) {
    const struct {
        std::u16string address, port;
        const char* url;  // empty: refused
    } cases[] = {
        {u"192.168.0.5", u"8080", "http://192.168.0.5:8080/"},
        {u"cam.example", u"", "http://cam.example:80/"},
        {u"fe80::1", u"81", "http://[fe80::1]:81/"},
        {u" 10.0.0.1 ", u"80", "http://10.0.0.1:80/"},
        {u"evil.example@10.0.0.1", u"80", ""},
        {u"10.0.0.1/x", u"80", ""},
        {u"", u"80", ""},
        {u"10.0.0.1", u"70000", ""},
        {u"10.0.0.1", u"-1", ""},
        {u"10.0.0.1", u"0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.address + u" " + c.port).toStdString());
        const QUrl url = WebClientUrlFromFields(Target(c.address, c.port));
        EXPECT_EQ(url.isValid() ? url.toString().toStdString() : std::string(), c.url);
        EXPECT_TRUE(url.userInfo().isEmpty());
    }
}

TEST(WebClientUrl, AStoredAddressOpensOnlyAsHttpWithAHost) {
    const struct {
        const char* stored;
        const char* url;  // empty: refused
    } cases[] = {
        {"http://admin:secret@10.0.0.2:81/live", "http://10.0.0.2:81/live"},
        {"HTTPS://10.0.0.2/", "https://10.0.0.2/"},
        {"http://10.0.0.2", "http://10.0.0.2"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"http:///nohost", ""},
        {"admin:pw@10.0.0.2", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QUrl url = WebClientUrlFromAddress(c.stored);
        EXPECT_EQ(url.isValid() ? url.toString().toStdString() : std::string(), c.url);
    }
}

TEST(WebReachCheck, ConnectsToAListenerAndNothingElse) {
    LoopbackListener open;
    ASSERT_NE(open.Port(), 0);
    EXPECT_TRUE(TcpReachable("127.0.0.1", open.Port(), CWebReachCheck::kBoundMs, -1));
    LoopbackListener closed;
    const uint16_t refused = closed.Port();
    closed.Close();
    EXPECT_FALSE(TcpReachable("127.0.0.1", refused, CWebReachCheck::kBoundMs, -1));
    EXPECT_FALSE(TcpReachable("", open.Port(), CWebReachCheck::kBoundMs, -1));
    EXPECT_FALSE(TcpReachable("127.0.0.1", 0, CWebReachCheck::kBoundMs, -1));
}

TEST(WebReachCheck, PostsItsOutcomeOnceAndNothingAfterItIsDeleted) {
    testutil::RecordingTarget receiver;
    constexpr win::UINT kChecked = WM_WEBCLIENT_CHECKED;
    LoopbackListener open;
    {
        CWebReachCheck check;
        const uint32_t serial = check.Start("127.0.0.1", open.Port(), receiver.GetSafeHwnd(), kChecked);
        ASSERT_NE(serial, 0u);
        ASSERT_TRUE(receiver.WaitFor(kChecked));
        EXPECT_EQ(receiver.messages.back(),
                  (testutil::RecordingTarget::Message{kChecked, 1, static_cast<win::LPARAM>(serial)}));
    }
    // A listener whose queue is full takes no more connections: the check
    // waits until it is deleted, and then tells nobody.
    LoopbackListener full(0);
    std::vector<int> queued;
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(full.Port());
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        queued.push_back(s);
    }
    receiver.messages.clear();
    {
        CWebReachCheck check;
        ASSERT_NE(check.Start("127.0.0.1", full.Port(), receiver.GetSafeHwnd(), kChecked), 0u);
    }
    win::PumpPendingMessages();
    EXPECT_EQ(receiver.Count(kChecked), 0u);
    for (int s : queued) ::close(s);
}

}  // namespace
