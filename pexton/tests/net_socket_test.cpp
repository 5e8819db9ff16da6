#include "pexton/core/net_socket.h"

#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace pexton {
namespace {

bool HaveIPv6Loopback() {
    CNetSocket s;
    return s.CreateBound("::1", "0", WIN_AF_INET6, WIN_SOCK_STREAM, 0);
}

std::string PortText(const CNetSocket& s) {
    CNetAddress a;
    socklen_t len = CNetAddress::kStorageSize;
    getsockname(s.GetHandle(), static_cast<sockaddr*>(a.Data()), &len);
    return std::to_string(a.Port());
}

TEST(NetAddress, CopyEqualityAndNull) {
    CNetAddress a, b;
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(a.Size(), 128);
    ASSERT_TRUE(a.SetIPv4(0x7F000001, 9002, true));
    EXPECT_EQ(a.Size(), 16);
    EXPECT_EQ(a.Port(), 9002);
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    CNetAddress v6;
    ASSERT_TRUE(v6.Resolve("::1", "80", WIN_AF_INET6));
    EXPECT_EQ(v6.Size(), 128);
    EXPECT_EQ(v6.Port(), 80);
    char16_t text[64];
    ASSERT_TRUE(CNetSocket::AddressText(v6, text, 64));
    EXPECT_EQ(std::u16string(text), u"::1");
    ASSERT_TRUE(CNetSocket::AddressText(a, text, 10));
    EXPECT_EQ(std::u16string(text), u"127.0.0.1");
    win::SetLastError(0);
    EXPECT_FALSE(CNetSocket::AddressText(a, text, 8));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(CNetSocket::AddressText(a, text, 9));  // "127.0.0.1" needs 10 with its terminator
}

TEST(NetSocket, PassiveListenersShareOnePortAcrossFamilies) {
    CNetSocket v4;
    ASSERT_TRUE(v4.CreatePassive(nullptr, "0", WIN_AF_INET, WIN_SOCK_STREAM, 0));
    EXPECT_EQ(v4.QueryType(), WIN_SOCK_STREAM);
    std::string port = PortText(v4);
    CNetSocket v6;
    bool six = v6.CreatePassive(nullptr, port.c_str(), WIN_AF_INET6, WIN_SOCK_STREAM, 0);
    if (HaveIPv6Loopback()) {
        EXPECT_TRUE(six) << win::GetLastError();
    } else {
        EXPECT_FALSE(six);
        EXPECT_FALSE(v6.IsValid());
    }
    // A second listener of the same family on that port is refused.
    CNetSocket again;
    win::SetLastError(0);
    EXPECT_FALSE(again.CreatePassive(nullptr, port.c_str(), WIN_AF_INET, WIN_SOCK_STREAM, 0));
    EXPECT_EQ(win::GetLastError(), win::WSAEADDRINUSE);
    EXPECT_FALSE(again.IsValid());
    // An object that holds a socket refuses to make another.
    EXPECT_FALSE(v4.CreatePassive(nullptr, "0", WIN_AF_INET, WIN_SOCK_STREAM, 0));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    CNetSocket bad;
    EXPECT_FALSE(bad.CreatePassive(nullptr, "no-such-port-text", WIN_AF_INET, WIN_SOCK_STREAM, 0));
    EXPECT_FALSE(bad.IsValid());
}

TEST(NetSocket, HandleOwnership) {
    CNetSocket s;
    EXPECT_EQ(s.QueryType(), -1);
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(s.Adopt(fd));
    int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_FALSE(s.Adopt(other));
    EXPECT_EQ(s.GetHandle(), fd);
    EXPECT_EQ(s.QueryType(), WIN_SOCK_DGRAM);
    EXPECT_EQ(s.TakeHandle(), fd);
    EXPECT_FALSE(s.IsValid());
    ::close(fd);
    EXPECT_TRUE(s.Adopt(other));
    s.CloseSocket();
    s.CloseSocket();  // closes once
    EXPECT_FALSE(s.IsValid());
    CNetAddress peer;
    EXPECT_FALSE(s.QueryPeerAddress(&peer));
    char buf[4];
    EXPECT_EQ(s.ReceiveWait(buf, 4, nullptr, 0), -1);
}

TEST(NetSocket, WaitBasedTransfers) {
    CNetSocket listener;
    ASSERT_TRUE(listener.CreateBound("127.0.0.1", "0", WIN_AF_INET, WIN_SOCK_STREAM, NET_OPT_REUSEADDR));
    std::string port = PortText(listener);
    CNetSocket client;
    ASSERT_TRUE(client.ConnectBound("127.0.0.1", "127.0.0.1", port.c_str(), WIN_AF_INET, WIN_SOCK_STREAM))
        << win::GetLastError();
    CNetSocket server;
    ASSERT_TRUE(server.Adopt(CNetSocket::AcceptOne(listener.GetHandle())));
    CNetAddress peer;
    ASSERT_TRUE(server.QueryPeerAddress(&peer));
    EXPECT_EQ(peer.Family(), AF_INET);

    char buf[16] = {};
    EXPECT_EQ(server.ReceiveWait(buf, sizeof buf, nullptr, 20), 0);  // time-out, no data
    EXPECT_EQ(client.SendWait("hello", 5, nullptr, 1000), 5);
    EXPECT_EQ(server.ReceiveWait(buf, sizeof buf, nullptr, 5000), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(server.ReceiveWait(nullptr, 4, nullptr, 10), -1);
    client.CloseSocket();
    win::SetLastError(0);
    EXPECT_EQ(server.ReceiveWait(buf, sizeof buf, nullptr, 5000), -1);
    EXPECT_EQ(win::GetLastError(), win::WSAECONNRESET);
    EXPECT_TRUE(CNetSocket::CloseConnection(server.TakeHandle()));
}

TEST(NetSocket, GroupsOnlyOnDatagramSockets) {
    CNetSocket stream;
    ASSERT_TRUE(stream.CreateBound("127.0.0.1", "0", WIN_AF_INET, WIN_SOCK_STREAM, 0));
    CNetAddress group, any;
    group.SetIPv4(0xEF010203, 0, true);
    win::SetLastError(0);
    EXPECT_FALSE(stream.JoinGroup(group, any));
    EXPECT_EQ(win::GetLastError(), win::WSAENOPROTOOPT);
}

TEST(NetSocket, NameAndNumberHelpers) {
    const struct {
        const char* service;
        uint16_t port;
    } ports[] = {{"9002", 9002}, {"0", 0}, {"70000", 0}, {"", 0}, {nullptr, 0}, {"no-such-service-name", 0}};
    for (const auto& c : ports) EXPECT_EQ(CNetSocket::ServicePort(c.service), c.port);
    EXPECT_EQ(CNetSocket::ResolveIPv4("192.168.1.20"), 0xC0A80114u);
    EXPECT_EQ(CNetSocket::ResolveIPv4("255.255.255.255"), 0xFFFFFFFFu);
    char text[16];
    ASSERT_TRUE(CNetSocket::DottedIPv4(0xC0A80114u, text, sizeof text, true));
    EXPECT_STREQ(text, "192.168.1.20");
    EXPECT_FALSE(CNetSocket::DottedIPv4(0xC0A80114u, text, 8, true));
    EXPECT_FALSE(CNetSocket::DottedIPv4(0xC0A80114u, text, 12, true));  // needs 13
    EXPECT_TRUE(CNetSocket::IsUnicastByte(1));
    EXPECT_TRUE(CNetSocket::IsUnicastByte(223));
    EXPECT_FALSE(CNetSocket::IsUnicastByte(0));
    EXPECT_TRUE(CNetSocket::IsMulticastByte(224));
    EXPECT_FALSE(CNetSocket::IsMulticastByte(240));
    std::string name;
    EXPECT_TRUE(CNetSocket::LocalHostName(&name));
    EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace pexton
