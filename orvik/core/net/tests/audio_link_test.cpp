// The two-way audio link against the simulated recorder's audio port, and
// against a bare loopback peer for the answers the recorder never gives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/audio_capture.h"
#include "orvik/core/net/audio_link.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/view_messages.h"
#include "common/media/audio_player.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/playout_audio_output.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"
#include "platform/win/sync.h"
#include "testing/client_host/playout_doubles.h"

using namespace orvik;

namespace {

// An upper bound for waits on other threads, not a delay: a wait ends as soon as its condition
// holds.
constexpr win::DWORD kWaitMs = 10000;

bool WaitUntil(const std::function<bool()>& done) { return win::PumpWaitFor(done, kWaitMs) != 0; }

using Post = std::tuple<win::UINT, win::WPARAM, win::LPARAM>;

// A client side around the link: the store with one site on the recorder's
// addresses, the live play-out over the null audio device and the capture
// on the null microphone.
struct LinkSide {
    LinkSide(int mainPort, int audioPort, bool littleEndian, uint32_t capabilities = 0, int receiveWaitSeconds = 1)
        : store(nettest::MakeStore({{"127.0.0.1", std::to_string(mainPort)}})),
          player(false, media::CreateNullWaveOut()),
          output(player),
          requests(&flags),
          playout(PlayoutPorts{store.get(), &flags, &output, &painter, &requests}),
          link(AudioLinkPorts{store.get(), &playout, &player, [this](int) { return grantSync; },
                              [this](win::UINT m, win::WPARAM w, win::LPARAM l) {
                                  // The link can post from its worker while the test thread
                                  // searches the list in Posted(), so both take this lock.
                                  std::lock_guard<std::mutex> g(postLock);
                                  posts.emplace_back(m, w, l);
                              },
                              receiveWaitSeconds}),
          capture(&link, media::CreateNullWaveIn) {
        // No log-in runs in these tests, so the record is filled by hand to look like a connected
        // site with four channels.
        SITE_INFO* info = store->GetSiteInfo(0);
        info->byConnectState = 3;
        info->byStatus[0] = littleEndian ? 1 : 0;
        info->Device.dwCapability = capabilities;
        info->Device.wChannelCount = 4;
        info->nUserLevel = 3;
        store->SetAudioPort(0, audioPort);
        // Camera n sits on tile n, which lets a test use one number for both.
        for (int camera = 0; camera < 4; ++camera) {
            store->GetTileMap().AssignCameraToTile(camera, camera, 0);
            store->GetTileMap().SetTileState(camera, 2);
        }
        // The listening test counts on tile 1 being the selected one.
        store->GetTileMap().SelectTile(1);
    }
    bool Posted(const Post& p) {
        std::lock_guard<std::mutex> g(postLock);
        return std::find(posts.begin(), posts.end(), p) != posts.end();
    }

    std::unique_ptr<CSiteInfo> store;
    CFrameFlags flags;
    CAudioPlayer player;
    CPlayoutAudioOutput output;
    clienthost::CRecordingPlayoutVideo painter;
    clienthost::CRecordingPlayoutRequests requests;
    CAVPlayout playout;
    bool grantSync = true;
    std::mutex postLock;
    std::vector<Post> posts;
    // Declared after the store, the play-out, the lock and the post list, because its worker may
    // use them: they exist before the link does and are destroyed after it. The capture holds a
    // pointer to the link and therefore comes last.
    CAudioLink link;
    CAudioCapture capture;
};

// Port 0 asks for a free port, so parallel runs do not collide; RecorderLink reads the real number
// back from AudioPort().
tk_recorder::TkScenario AudioScenario() {
    tk_recorder::TkScenario s = nettest::Scenario();
    s.audioPort = 0;
    return s;
}

// The recorder must be declared before the side: the side's constructor needs its port numbers,
// and on the way out the link is gone before the recorder it talks to.
struct RecorderLink {
    explicit RecorderLink(tk_recorder::TkScenario s = AudioScenario())
        : recorder(std::move(s)),
          side(recorder.recorder.Port(), recorder.recorder.AudioPort(), recorder.recorder.Scenario().LittleEndian()) {}
    // Keeps just the messages that came over the audio connection, so one with the same code on
    // the main connection cannot shift the indexes the tests use.
    std::vector<tk_recorder::TkReceived> Audio(const std::string& code) {
        std::vector<tk_recorder::TkReceived> out;
        for (auto& r : recorder.recorder.ReceivedWithCode(code))
            if (r.audioLink) out.push_back(r);
        return out;
    }
    nettest::Recorder recorder;
    LinkSide side;
};

TEST(AudioLink, ListenedSoundReachesThePlayoutOnlyAfterTheTilesFirstPicture) {
    RecorderLink r;
    CAudioLink& link = r.side.link;
    ASSERT_EQ(r.side.store->SetAudioState(0, 1, 0, 1), 1);
    ASSERT_EQ(link.StartListen(0, 1), 1);
    ASSERT_TRUE(r.recorder.recorder.WaitForReceived("231", 1, kWaitMs));
    // The body is a channel mask: channel 1 gives 1 << 1 = 2.
    EXPECT_EQ(win::LoadLE32(r.Audio("231")[0].body.data()), 1u << 1);
    EXPECT_EQ(link.GetPlayoutTile(), 1);  // the selected tile is paced by the play-out

    // Blocks arrive every 100 ms; none is taken before the tile's first picture.
    win::Sleep(400);
    // About four blocks have arrived in 400 ms, so silence here means they were held back, not
    // that none had come yet.
    EXPECT_FALSE(link.IsAudioFlowing());
    EXPECT_EQ(r.side.playout.GetQueue().GetAudioCount(), 0);
    // Marks the first picture of tile 1 as seen, which is the one thing that changes before sound
    // is expected to flow.
    r.side.store->GetTileMap().SetKeyFrameSeen(1, 1);
    ASSERT_TRUE(WaitUntil([&] { return link.IsAudioFlowing(); }));
    EXPECT_TRUE(link.IsListeningInSync());

    // Nobody is talking, so ending the listening also closes the connection and gives up the
    // play-out tile.
    ASSERT_EQ(link.StopListen(), 1);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.GetPlayoutTile(), -1);
    // The count covers the whole run: the first "231" was the start, the second is the stop, and
    // its mask is 0 because no channel is wanted any more.
    ASSERT_TRUE(r.recorder.recorder.WaitForReceived("231", 2, kWaitMs));
    EXPECT_EQ(win::LoadLE32(r.Audio("231")[1].body.data()), 0u);
}

struct TalkCase {
    int recorderCodec;  // word 1 of "206"
    // Differs from the recorder's codec in the first case, where 12 is answered with blocks marked
    // 13.
    int sentCodec;
    uint32_t rate, bits;
};

TEST(AudioLink, AcceptedTalkCapturesAndSendsTheMicrophone) {
    // Codecs 12 and 13 both capture 16-bit sound and send it as 13; codec 9 captures 8-bit sound
    // and sends it as 9.
    const TalkCase cases[] = {{12, 13, 8000, 16}, {13, 13, 8000, 16}, {9, 9, 8000, 8}};
    for (const TalkCase& c : cases) {
        SCOPED_TRACE(c.recorderCodec);
        tk_recorder::TkScenario s = AudioScenario();
        s.talkCodec = c.recorderCodec;
        RecorderLink r(s);
        ASSERT_EQ(r.side.link.StartTalk(0, 2), 1);
        // Two blocks are awaited because the time in the second one is checked as well.
        ASSERT_TRUE(r.recorder.recorder.WaitForReceived("202", 2, kWaitMs));
        // The channel is sent as a mask here too: channel 2 gives 1 << 2 = 4.
        EXPECT_EQ(win::LoadLE32(r.Audio("205")[0].body.data()), 1u << 2);
        EXPECT_EQ(r.side.capture.GetFormat().sampleRate, c.rate);
        EXPECT_EQ(r.side.capture.GetFormat().bitsPerSample, c.bits);
        const auto blocks = r.Audio("202");
        const std::vector<uint8_t>& body = blocks[0].body;
        // Asserted before the words inside the 32-byte block header are read.
        ASSERT_GE(body.size(), 32u);
        // The word at offset 16 counts the sound bytes behind the header. It is 800 in all three
        // cases: codec 13 makes one byte of each 16-bit sample, and codec 9 gives 800 * 8 / 8.
        const uint32_t n = win::LoadLE32(body.data() + 16);
        EXPECT_EQ(body.size(), 32u + n);  // length word 36 + n with the code and flag
        EXPECT_EQ(win::LoadLE32(body.data()), 1u);
        EXPECT_EQ(win::LoadLE32(body.data() + 4), uint32_t(c.sentCodec));
        EXPECT_EQ(win::LoadLE32(body.data() + 8), c.bits);
        EXPECT_EQ(win::LoadLE32(body.data() + 12), c.rate);
        // 800 sample frames a buffer; G.711 sends one byte a sample.
        EXPECT_EQ(n, c.sentCodec == 13 ? 800u : 800u * c.bits / 8);
        // 800 frames at 8000 a second last 100 ms, which is the time the second block has to
        // carry.
        EXPECT_EQ(win::LoadLE32(blocks[1].body.data() + 24), 100u);  // the second buffer 100 ms on

        // The capture must be off by the time StopTalk returns, so that is checked at once, while
        // the "207" has to cross the connection and is waited for.
        ASSERT_EQ(r.side.link.StopTalk(), 1);
        EXPECT_FALSE(r.side.capture.IsRecording());
        EXPECT_TRUE(r.recorder.recorder.WaitForReceived("207", 1, kWaitMs));
    }
}

// A refusal of talk must undo the talk alone: the listening state, the connection and the worker
// stay, and no failure of the listening is reported.
TEST(AudioLink, RefusedTalkWhileListeningKeepsTheLink) {
    tk_recorder::TkScenario s = AudioScenario();
    s.talkRefused = true;
    RecorderLink r(s);
    CAudioLink& link = r.side.link;
    ASSERT_EQ(r.side.store->SetAudioState(0, 1, 0, 1), 1);
    ASSERT_EQ(link.StartListen(0, 1), 1);
    // The store is told of the talk before the link starts it, so the refusal has a state to take
    // back.
    ASSERT_EQ(r.side.store->SetAudioState(0, 1, 0, 2), 1);
    // The result 1 says only that the start went out; the recorder's refusal arrives later and
    // shows up in the posts.
    ASSERT_EQ(link.StartTalk(0, 1), 1);
    // The checks below do not wait, so the link must have posted the talk event and corrected the
    // store before it posts this message.
    ASSERT_TRUE(WaitUntil([&] { return r.side.Posted({WM_LOGIN_FAILED, 0, 6}); }));
    EXPECT_TRUE(r.side.Posted({WM_SERVER_EVENT, SERVER_EVENT_TALK_FAILED, 0}));
    int32_t audio[5];
    r.side.store->GetAudioState(audio);
    EXPECT_EQ(audio[0], 1);  // still listening
    EXPECT_EQ(audio[1], 0);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.IsWorkerRunning());
    EXPECT_FALSE(r.side.Posted({WM_SERVER_EVENT, SERVER_EVENT_LISTEN_FAILED, 0}));
}

// Both directions share one connection and one worker, which end only when the second direction
// stops.
TEST(AudioLink, StoppingOneDirectionKeepsTheOther) {
    RecorderLink r;
    CAudioLink& link = r.side.link;
    ASSERT_EQ(link.StartListen(0, 0), 1);
    ASSERT_EQ(link.StartTalk(0, 0), 1);
    // Recording shows that the recorder has accepted the talk, so the listening is stopped with
    // both directions really in use.
    ASSERT_TRUE(WaitUntil([&] { return r.side.capture.IsRecording(); }));
    ASSERT_EQ(link.StopListen(), 1);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.IsWorkerRunning());
    ASSERT_EQ(link.StopTalk(), 1);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.IsWorkerRunning());
}

// A peer on loopback that sends what the test gives it.
class RawPeer {
public:
    RawPeer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 in the cleared address, so the system picks a free one; getsockname()
        // below reads which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 1);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~RawPeer() {
        if (m_peer >= 0) close(m_peer);
        close(m_listen);
    }
    int Port() const { return m_port; }
    // Blocks until somebody connects. An earlier connection is closed first, which lets one peer
    // serve a link that connects twice.
    void Accept() {
        if (m_peer >= 0) close(m_peer);
        m_peer = accept(m_listen, nullptr, nullptr);
    }
    void Send(const std::vector<uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a send to a closed connection into a failed check instead of a signal
        // that would end the whole test program.
        ASSERT_EQ(send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // The length is written as given and not worked out from the body, so a test can send a false
    // one. An honest length is 4 for the code and flag plus the body: 8 body bytes give 12, and 16
    // bytes on the wire.
    static std::vector<uint8_t> Message(uint32_t length, const char* code, std::vector<uint8_t> body) {
        std::vector<uint8_t> m(8);
        win::StoreLE32(m.data(), length);
        std::memcpy(m.data() + 4, code, 3);
        m.insert(m.end(), body.begin(), body.end());
        return m;
    }

private:
    int m_listen = -1, m_peer = -1, m_port = 0;
};

// The link starts talking to the peer, which takes the connection.
int StartTalkTo(RawPeer& peer, LinkSide& side) {
    // Accepting on a second thread lets the start and the accept overlap; after the join the
    // peer's socket is set and the test may send.
    std::thread accept([&] { peer.Accept(); });
    const int started = side.link.StartTalk(0, 0);
    accept.join();
    return started;
}

TEST(AudioLink, TalkAnswersOfOtherLengthsAndBrokenLengths) {
    struct Case {
        uint32_t capabilities;
        int bodyBytes;  // of "206"
        uint32_t rate, bits;
    };
    // The same 8-byte answer leads to 16000 Hz and 16 bits with the capability, and to 8000 Hz and
    // 8 bits without it.
    for (const Case& c : {Case{CAP_TALK_16K, 8, 16000, 16}, Case{0, 8, 8000, 8}}) {
        RawPeer peer;
        // The first argument is a filler for the main port; the link connects to the audio port,
        // where the peer listens.
        LinkSide side(1, peer.Port(), true, c.capabilities);
        ASSERT_EQ(StartTalkTo(peer, side), 1);
        // The body is all zeros, so the codec 9 expected below is the link's own choice for this
        // answer and not a number read from it.
        peer.Send(RawPeer::Message(4 + c.bodyBytes, "206", std::vector<uint8_t>(c.bodyBytes)));
        ASSERT_TRUE(WaitUntil([&] { return side.capture.IsRecording(); }));
        EXPECT_EQ(side.capture.GetFormat().sampleRate, c.rate);
        EXPECT_EQ(side.capture.GetFormat().bitsPerSample, c.bits);
        EXPECT_EQ(side.link.GetTalkCodec(), 9);

        // An empty message and a 16-byte "202" change nothing; a length
        // above the limit ends the worker, which reports the link down.
        peer.Send({3, 0, 0, 0, 'x', 'y', 'z'});
        peer.Send(RawPeer::Message(4 + 16, "202", std::vector<uint8_t>(16)));
        EXPECT_TRUE(side.link.IsWorkerRunning());
        // No body follows, so the worker has to give up on the length alone and not wait for the
        // bytes it promises.
        peer.Send(RawPeer::Message(48020, "202", {}));
        // The connection, the capture and the post are checked without another wait, so the worker
        // must have dealt with all three before it counts as ended.
        ASSERT_TRUE(WaitUntil([&] { return !side.link.IsWorkerRunning(); }));
        EXPECT_FALSE(side.link.IsConnected());
        EXPECT_FALSE(side.capture.IsRecording());
        EXPECT_TRUE(side.Posted({WM_SERVER_EVENT, SERVER_EVENT_LISTEN_FAILED, 0}));
    }
}

// A worker that ended by itself is joined at the next start, and the new one
// receives on the new connection.
TEST(AudioLink, AWorkerThatEndedIsStartedAgain) {
    RawPeer peer;
    LinkSide side(1, peer.Port(), true, 0);
    ASSERT_EQ(StartTalkTo(peer, side), 1);
    // The impossible length is the quickest way to make the worker end without a stop from the
    // caller.
    peer.Send(RawPeer::Message(48020, "202", {}));
    ASSERT_TRUE(WaitUntil([&] { return !side.link.IsWorkerRunning(); }));
    EXPECT_FALSE(side.link.IsConnected());

    ASSERT_EQ(StartTalkTo(peer, side), 1);
    EXPECT_TRUE(side.link.IsWorkerRunning());
    peer.Send(RawPeer::Message(4 + 8, "206", std::vector<uint8_t>(8)));
    EXPECT_TRUE(WaitUntil([&] { return side.capture.IsRecording(); }));
}

// A message too short for a code is passed over with its bytes: the refusal
// after it is still read as one.
TEST(AudioLink, AShortMessageKeepsTheStreamInStep) {
    RawPeer peer;
    LinkSide side(1, peer.Port(), true, 0);
    ASSERT_EQ(StartTalkTo(peer, side), 1);
    peer.Send(RawPeer::Message(4 + 8, "206", std::vector<uint8_t>(8)));
    ASSERT_TRUE(WaitUntil([&] { return side.capture.IsRecording(); }));
    // A length of 3 is less than the 4 bytes of code and flag. If x, y and z were left unread,
    // they would be taken for the start of the next length and the refusal would be lost.
    peer.Send({3, 0, 0, 0, 'x', 'y', 'z'});
    peer.Send(RawPeer::Message(4, "912", {}));
    EXPECT_TRUE(WaitUntil([&] { return side.Posted({WM_LOGIN_FAILED, 0, 6}); }));
}

// A stop does not wait out the worker's receive wait: the connection is
// closed first, which ends the wait. The wait here is an hour, so a stop that
// joined first would hang the test.
TEST(AudioLink, StopEndsTheWorkersReceiveWait) {
    constexpr int kHour = 3600;
    {
        RawPeer peer;
        LinkSide side(1, peer.Port(), true, 0, kHour);
        ASSERT_EQ(StartTalkTo(peer, side), 1);
        ASSERT_EQ(side.link.StopTalk(), 1);
        EXPECT_FALSE(side.link.IsConnected());
        EXPECT_FALSE(side.link.IsWorkerRunning());
    }
    {
        RawPeer peer;
        LinkSide side(1, peer.Port(), true, 0, kHour);
        // StartTalkTo() covers talking only, so the listening case runs its own accept thread.
        std::thread accept([&] { peer.Accept(); });
        ASSERT_EQ(side.link.StartListen(0, 0), 1);
        accept.join();
        ASSERT_EQ(side.link.StopListen(), 1);
        EXPECT_FALSE(side.link.IsConnected());
        EXPECT_FALSE(side.link.IsWorkerRunning());
    }
    {
        // Half a message in: the wait for the rest ends too.
        RawPeer peer;
        LinkSide side(1, peer.Port(), true, 0, kHour);
        ASSERT_EQ(StartTalkTo(peer, side), 1);
        // The length promises 12 bytes and 2 follow, which leaves the worker waiting for 10 more.
        peer.Send({12, 0, 0, 0, '2', '0'});
        side.link.CloseLink();
        EXPECT_FALSE(side.link.IsWorkerRunning());
    }
}

TEST(AudioLink, ConnectFailureClosesEverything) {
    int port = 0;
    {
        // Borrows a free port and gives it back at the end of the block, which yields a number
        // that should refuse connections.
        RawPeer gone;
        port = gone.Port();
    }  // nothing listens there any more
    LinkSide side(1, port, true);
    // A failed connect is answered with -1, and the listening flag must not stay set after it.
    EXPECT_EQ(side.link.StartListen(0, 0), -1);
    EXPECT_FALSE(side.link.IsConnected());
    EXPECT_FALSE(side.link.IsWorkerRunning());
    EXPECT_FALSE(side.link.IsListening());
}

}  // namespace
