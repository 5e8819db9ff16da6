#include "libs/tamsin/socket_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <string>

using namespace tamsin;

namespace {

std::string TextOf(win::DWORD code) {
    char16_t wide[256];
    ComposeErrorText(code, wide);
    char text[255];
    std::memset(text, 'x', sizeof text);
    CopyErrorText(wide, text);
    return text;
}

}  // namespace

TEST(SocketErrorText, FixedTextsAndFallback) {
    const struct {
        win::DWORD code;
        const char* text;
    } cases[] = {
        {4000, "Listen Socket Closesd"},
        {4001, "Connection Socket Not Created"},
        {4002, "Connection Socket Not Created Or Closed Already"},
        {4003, "Connection Socket Timedout In Receiving Data"},
        {10004, "The (blocking) Windows Socket 1.1 call was canceled through WSACancelBlockingCall"},
        {10054, "The virtual circuit was reset by the remote side"},
        {10060, "The attempt to connect timed out without establishing a connection"},
        {10061, "The attempt to connect was forcefully rejected"},
        {10093, "A successful initialization (by WSAStartup() or AfxSocketInit()) must occur before using this API"},
        {12345, "Error Code : 12345"},
        {11001, "Error Code : 11001"},
        {10042, "Error Code : 10042"},  // a Windows Sockets code without a text of its own
        {0, "Error Code : 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextOf(c.code), c.text) << c.code;
}

TEST(SocketErrorText, LongestTextsFitAndEveryTableCodeHasOne) {
    for (win::DWORD code : {10040u, 10058u, 10092u}) {
        const std::string text = TextOf(code);
        ASSERT_NE(FixedErrorText(code), nullptr);
        EXPECT_EQ(text, FixedErrorText(code));
        EXPECT_LT(text.size(), 255u);
    }
    for (win::DWORD code :
         {10013u, 10014u, 10022u, 10024u, 10035u, 10036u, 10037u, 10038u, 10039u, 10041u, 10043u, 10044u, 10045u,
          10047u, 10048u, 10049u, 10050u, 10051u, 10052u, 10053u, 10055u, 10056u, 10057u, 10065u, 10067u, 10091u}) {
        EXPECT_NE(FixedErrorText(code), nullptr) << code;
    }
}

TEST(SocketErrorText, CopyCutsAtTwoHundredFiftyFourCharacters) {
    char16_t wide[256];
    for (int i = 0; i < 255; ++i) wide[i] = u'a';
    wide[255] = 0;
    char text[300];
    std::memset(text, 'x', sizeof text);
    CopyErrorText(wide, text);
    EXPECT_EQ(std::strlen(text), 254u);
    EXPECT_EQ(text[255], 'x');  // nothing written past the 255 bytes
}

TEST(SocketErrorCodes, ErrnoAndResolverMapping) {
    const struct {
        int err;
        win::DWORD code;
    } errnos[] = {{ECONNREFUSED, 10061}, {ECONNRESET, 10054}, {ETIMEDOUT, 10060}, {EAGAIN, 10035},
                  {EINPROGRESS, 10036},  {ENOTCONN, 10057},   {EPIPE, 10058},     {EHOSTUNREACH, 10065},
                  {ENETUNREACH, 10051},  {EADDRINUSE, 10048}, {EMFILE, 10024},    {EINTR, 10004}};
    for (const auto& e : errnos) EXPECT_EQ(WsaErrorFromErrno(e.err), e.code) << e.err;
    EXPECT_EQ(WsaErrorFromResolver(EAI_NONAME, 0), 11001u);
    EXPECT_EQ(WsaErrorFromResolver(EAI_AGAIN, 0), 11002u);
    EXPECT_EQ(WsaErrorFromResolver(EAI_FAIL, 0), 11003u);
    EXPECT_EQ(WsaErrorFromResolver(EAI_SYSTEM, ECONNREFUSED), 10061u);
}
