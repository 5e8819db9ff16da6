#include "nssvr/stream_request.h"
#include "nssvr/veltro_protocol.h"
#include "testing/veltro_client/veltro_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace {

using namespace brask;
using veltro_testing::Step;
using veltro_testing::VeltroClient;

struct Seen {
    int type, phase;
    std::string name, data;
};

// A server callback that handles application data, transfers and the
// upstream, and records what reached it.
class TransferHost {
public:
    TransferHost() {
        VELTRO_OPTIONS o;
        o.maxBodyBytes = 4096;
        o.maxDropBytes = 16384;
        m_protocol = std::make_unique<VeltroProtocol>(o);
    }
    ~TransferHost() { m_server.Stop(); }
    bool Start() {
        STREAM_SERVER_OPTIONS o;
        o.bindAddr = INADDR_LOOPBACK;
        return m_server.Start(0, 2, 4, &TransferHost::Callback, this, m_protocol.get(), o) == 1;
    }
    uint16_t Port() const { return m_server.Port(); }
    std::vector<Seen> Taken() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_seen;
    }
    bool SawName(const std::string& name) {
        for (const auto& s : Taken())
            if (s.name == name) return true;
        return false;
    }
    std::string uploaded;

private:
    void Record(Seen s) {
        std::lock_guard<std::mutex> g(m_lock);
        m_seen.push_back(std::move(s));
    }

    static int Callback(STREAM_REQUEST* r) {
        auto* h = static_cast<TransferHost*>(r->user);
        switch (r->type) {
        case REQUEST_LOGIN: static_cast<STREAM_LOGIN_PARAMS*>(r->params)->key = 7; return 0;
        case REQUEST_SUBSESSION_SETUP: static_cast<STREAM_SETUP_PARAMS*>(r->params)->subsession = 7; return 0;
        case REQUEST_APP_DATA: {
            auto* p = static_cast<STREAM_BODY_PARAMS*>(r->params);
            EXPECT_EQ(p->body[p->length], 0);  // a NUL behind the body
            h->Record({r->type, 0, {}, std::string(reinterpret_cast<const char*>(p->body), p->length)});
            static const char kReply[] = "pong!";
            p->reply = kReply;
            p->replyLength = 5;
            return 0;
        }
        case REQUEST_FILE_UPLOAD: {
            auto* p = static_cast<STREAM_UPLOAD_PARAMS*>(r->params);
            h->Record({r->type, p->phase, p->filename, {}});
            if (p->phase == TRANSFER_PHASE_OPEN) {
                p->errcode = std::string(p->filename) == "deny.bin" ? 3 : 0;
                return 0;
            }
            std::string data(p->length, '\0');
            if (p->receive(p->sock, data.data(), p->length, p->timeoutMs) != static_cast<int>(p->length)) return -1;
            h->uploaded = data;
            return 0;
        }
        case REQUEST_FILE_DOWNLOAD: {
            auto* p = static_cast<STREAM_DOWNLOAD_PARAMS*>(r->params);
            h->Record({r->type, p->phase, p->filename, {}});
            if (p->phase == TRANSFER_PHASE_OPEN) {
                p->length = 4;
                p->outFilename = "out.bin";
                return 0;
            }
            return p->send(p->sock, "DATA", 4, p->timeoutMs) == 4 ? 0 : -1;
        }
        case REQUEST_UP_STREAMING: {
            auto* p = static_cast<STREAM_UPSTREAM_PARAMS*>(r->params);
            std::string data;
            if (p->phase == UPSTREAM_PHASE_DATA) data.assign(reinterpret_cast<const char*>(p->block), p->length);
            else data = std::to_string(p->list->count);
            h->Record({r->type, p->phase, {}, data});
            return 0;
        }
        default: return 0;
        }
    }

    std::unique_ptr<VeltroProtocol> m_protocol;
    STREAM_SERVER m_server;
    std::mutex m_lock;
    std::vector<Seen> m_seen;
};

class Transfer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Start());
        ASSERT_TRUE(login.Connect(host.Port()));
        ASSERT_EQ(login.Login("u", "p"), 7u);
        ASSERT_TRUE(c.Connect(host.Port()));
        ASSERT_TRUE(c.Attach(7));
    }
    void Run(const std::vector<Step>& steps) {
        std::string why;
        EXPECT_TRUE(RunScript(c, steps, &why)) << why;
    }
    TransferHost host;
    VeltroClient login, c;
};

const Step kStillInStep[] = {
    {Step::SEND, "device_info"},
    {Step::EXPECT, "type=\nvendir=\nmodel="},
};

std::vector<Step> Then(std::vector<Step> steps) {
    steps.insert(steps.end(), std::begin(kStillInStep), std::end(kStillInStep));
    return steps;
}

TEST_F(Transfer, AppDataReachesTheCallbackAndItsReplyComesBack) {
    const std::string big(2000, 'q');
    Run({
        {Step::SEND, "app_data\nlength=5"},
        {Step::SEND_BYTES, "abcde"},
        {Step::EXPECT, "errcode=0\nlength=5"},
    });
    char reply[5];
    ASSERT_TRUE(c.Raw().ReadExact(reply, 5, 3000));
    EXPECT_EQ(std::string(reply, 5), "pong!");
    Run({{Step::SEND, "app_data\nlength=2000"}, {Step::SEND_BYTES, big}, {Step::EXPECT, "errcode=0\nlength=5"}});
    ASSERT_TRUE(c.Raw().ReadExact(reply, 5, 3000));
    // Beyond the cap: read, dropped, refused with 2; the connection stays in step.
    Run(Then({
        {Step::SEND, "app_data\nlength=5000"},
        {Step::SEND_BYTES, std::string(5000, 'x')},
        {Step::EXPECT, "errcode=2"},
    }));
    const auto seen = host.Taken();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].data, "abcde");
    EXPECT_EQ(seen[1].data, big);
}

TEST_F(Transfer, UploadSendsTheFileOnlyAfterSuccess) {
    Run(Then({
        {Step::SEND, "file_upload\ndescription=clip\nfilename=clip.bin\nlength=6"},
        {Step::EXPECT, "errcode=0"},
        {Step::SEND_BYTES, "123456"},
        {Step::EXPECT, "errcode=0"},
    }));
    EXPECT_EQ(host.uploaded, "123456");
    // Refused when opened: no second phase, the next request is a command.
    Run(Then({
        {Step::SEND, "file_upload\nfilename=deny.bin\nlength=6"},
        {Step::EXPECT, "errcode=3"},
    }));
    int deniedCalls = 0;
    for (const auto& s : host.Taken()) deniedCalls += s.name == "deny.bin";
    EXPECT_EQ(deniedCalls, 1);
    Run({{Step::SEND, "file_upload\nfilename=clip.bin\nlength=0"}, {Step::EXPECT, "errcode=1"}});
}

TEST_F(Transfer, DownloadSendsAfterTheClientAgrees) {
    Run({
        {Step::SEND, "file_download\nfilename=want.bin"},
        {Step::EXPECT, "errcode=0\nfilename=out.bin\nlength=4"},
        {Step::SEND, "errcode=0"},
    });
    char data[4];
    ASSERT_TRUE(c.Raw().ReadExact(data, 4, 3000));
    EXPECT_EQ(std::string(data, 4), "DATA");
    Run(Then({{Step::SEND, "errcode=0"}}));
    // The client declines: nothing is sent.
    Run(Then({
        {Step::SEND, "file_download\ndescription=d\nfilename=want.bin"},
        {Step::EXPECT, "errcode=0\ndescription=d\nfilename=out.bin\nlength=4"},
        {Step::SEND, "errcode=1"},
    }));
}

TEST_F(Transfer, HostileFileNamesNeverReachTheHost) {
    const char* names[] = {"../etc/passwd", "/etc/passwd", "a/b", "a\\b", "C:boot.ini", "..", "."};
    for (const char* n : names) {
        Run(Then({
            {Step::SEND, std::string("file_upload\nfilename=") + n + "\nlength=4"},
            {Step::EXPECT, "errcode=1"},
            {Step::SEND, std::string("file_download\nfilename=") + n},
            {Step::EXPECT, "errcode=1"},
        }));
        EXPECT_FALSE(host.SawName(n)) << n;
    }
}

TEST_F(Transfer, UpstreamBlocksUntilZeroLength) {
    Run({{Step::SEND, "up_streaming\nch=V0,A0"}, {Step::EXPECT, "errcode=0"}});
    ASSERT_TRUE(c.SendBlock("abc", 3));
    const std::string oversize(5000, 'o');  // above the cap: skipped
    ASSERT_TRUE(c.SendBlock(oversize.data(), static_cast<uint32_t>(oversize.size())));
    ASSERT_TRUE(c.SendBlock("de", 2));
    ASSERT_TRUE(c.SendBlock(nullptr, 0));
    Run(Then({}));
    const auto seen = host.Taken();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].phase, UPSTREAM_PHASE_START);
    EXPECT_EQ(seen[0].data, "2");
    EXPECT_EQ(seen[1].data, "abc");
    EXPECT_EQ(seen[2].data, "de");
    EXPECT_EQ(seen[3].phase, UPSTREAM_PHASE_STOP);

    // A length with its top bit set ends the upstream as well; a block
    // beyond what can be dropped ends the session.
    Run({{Step::SEND, "up_streaming\nch=V1"}, {Step::EXPECT, "errcode=0"}});
    ASSERT_TRUE(c.SendBytes(std::string("\x80\x00\x00\x01", 4)));
    Run(Then({}));
    Run({{Step::SEND, "up_streaming\nch=V1"}, {Step::EXPECT, "errcode=0"}});
    ASSERT_TRUE(c.SendBytes(std::string("\x7f\xff\xff\xff", 4)));
    Run({{Step::EXPECT_CLOSED, ""}});
}

}  // namespace
