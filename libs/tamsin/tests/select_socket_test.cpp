#include "libs/tamsin/select_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "libs/tamsin/tests/loopback.h"

namespace {

std::string ErrorText(CSelectSocket& s) {
    char text[255] = {};
    EXPECT_EQ(s.GetSocketError(text), 0);
    return text;
}

}  // namespace

TEST(SelectSocket, WithoutConnection) {
    CSelectSocket s;
    char buffer[8];
    char text[255];
    EXPECT_EQ(s.IsConnected(), 1);
    EXPECT_EQ(s.GetSocketError(text), 1);
    EXPECT_EQ(s.SendData("x", 1), -1);
    EXPECT_EQ(s.ReceiveData(buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(s.Close(), 0);

    // A failed connect leaves no connection behind.
    EXPECT_EQ(s.Connect("127.0.0.1", loopback::ClosedPort()), 1);
    EXPECT_EQ(s.IsConnected(), 1);
    EXPECT_EQ(s.Connect("no..such..host.invalid", 80), 1);
    EXPECT_EQ(s.Connect(nullptr, 80), 1);
    EXPECT_EQ(s.GetSocketError(text), 1);
}

TEST(SelectSocket, ConnectSendReceiveTimeOutAndPeerEnd) {
    loopback::Listener listener;
    CSelectSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", listener.Port()), 0);
    EXPECT_EQ(s.IsConnected(), 0);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    // Connecting again keeps the existing connection.
    EXPECT_EQ(s.Connect("127.0.0.1", listener.Port()), 0);
    EXPECT_LT(listener.Accept(100), 0);

    EXPECT_EQ(s.SendData("ping", 4), 4);
    char got[4];
    ASSERT_TRUE(loopback::ReadAll(peer, got, 4));
    EXPECT_EQ(std::string(got, 4), "ping");

    ASSERT_TRUE(loopback::SendAll(peer, "pong", 4));
    char buffer[16];
    EXPECT_EQ(s.ReceiveData(buffer, sizeof buffer, 5), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");

    // A silent peer: the wait ends after about 2 s with error 4003.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.ReceiveData(buffer, sizeof buffer, 2), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(ErrorText(s), "Connection Socket Timedout In Receiving Data");

    // Bad arguments are refused.
    EXPECT_EQ(s.ReceiveData(nullptr, 4, 0), -1);
    EXPECT_EQ(s.ReceiveData(buffer, 0, 0), -1);
    EXPECT_EQ(s.SendData(nullptr, 4), -1);

    // The peer's end reads as 0 bytes.
    close(peer);
    EXPECT_EQ(s.ReceiveData(buffer, sizeof buffer, 5), 0);
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.IsConnected(), 1);
    EXPECT_EQ(s.SendData("x", 1), -1);
}

TEST(SelectSocket, PeerResetIsASocketError) {
    loopback::Listener listener;
    CSelectSocket s;
    ASSERT_EQ(s.Connect("127.0.0.1", listener.Port()), 0);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    loopback::Reset(peer);
    char buffer[16];
    EXPECT_EQ(s.ReceiveData(buffer, sizeof buffer, 5), -1);
    EXPECT_EQ(ErrorText(s), "The virtual circuit was reset by the remote side");
}
