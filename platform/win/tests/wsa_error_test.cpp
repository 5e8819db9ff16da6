#include "platform/win/wsa_error.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <cerrno>

namespace {

TEST(WsaError, ErrnoAndResolverCodes) {
    const struct {
        int err;
        win::DWORD code;
    } errnos[] = {{ECONNRESET, 10054}, {EADDRINUSE, 10048}, {ENOTSOCK, 10038}, {EHOSTUNREACH, 10065},
                  {EPIPE, 10058},      {EAGAIN, 10035},     {0x7FFF, 0x7FFF}};
    for (const auto& c : errnos) EXPECT_EQ(win::WsaErrorFromErrno(c.err), c.code) << c.err;
    const struct {
        int gai, err;
        win::DWORD code;
    } resolver[] = {{0, 0, 0}, {EAI_NONAME, 0, 11001}, {EAI_SERVICE, 0, 10109}, {EAI_SYSTEM, ECONNREFUSED, 10061}};
    for (const auto& c : resolver) EXPECT_EQ(win::WsaErrorFromResolver(c.gai, c.err), c.code) << c.gai;
}

}  // namespace
