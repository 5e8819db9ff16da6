#pragma once
// The Veltro command protocol of a session: log-in and attach, the command
// loop's commands, status and time exchanges, application data, file
// transfer and media sent to the server. The executors fill request blocks
// (stream_request.h) and ask the server callback.
#include "bclib/brask_api.h"
#include "nssvr/stream_server.h"
#include "nssvr/veltro_message.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace brask {

struct VELTRO_OPTIONS {
    // Largest body (application data, status start) or upstream block the
    // server takes from a client.
    uint32_t maxBodyBytes = 4u << 20;
    // Larger bodies are read and dropped up to this size to keep the
    // connection in step; beyond it the connection ends after the reply.
    uint32_t maxDropBytes = 64u << 20;
};

class BRASK_API VeltroProtocol final : public SessionProtocol {
public:
    explicit VeltroProtocol(const VELTRO_OPTIONS& options = {}) : m_options(options) {}

    int LoginRequest(STREAM_SESSION& s, char* text, int length) override;
    int Command(STREAM_SESSION& s, char* text, int length) override;
    int RunState(STREAM_SESSION& s) override;
    void CommandLoopEnded(STREAM_SESSION& s) override;
    void SessionEnded(STREAM_SESSION& s) override;

    // The command name of a request type, or null.
    static const char* CommandName(int type);

private:
    struct SessionData;
    static SessionData& Data(STREAM_SESSION& s);

    int Login(STREAM_SESSION& s, const VeltroMessage& m);
    int Setup(STREAM_SESSION& s, const VeltroMessage& m);
    int Realtime(STREAM_SESSION& s, const VeltroMessage& m);
    int AppData(STREAM_SESSION& s, const VeltroMessage& m);
    int StatusStart(STREAM_SESSION& s, const VeltroMessage& m);
    int GetTime(STREAM_SESSION& s);
    int SetTime(STREAM_SESSION& s, const VeltroMessage& m);
    int Upload(STREAM_SESSION& s, const VeltroMessage& m);
    int Download(STREAM_SESSION& s, const VeltroMessage& m);
    int UpStreaming(STREAM_SESSION& s, const VeltroMessage& m);
    int EndUpstream(STREAM_SESSION& s);

    struct Body;
    // Reads an announced body (a NUL follows it). 1 when it is there;
    // otherwise the refusal has been answered and this is the command's
    // result.
    int ReadBody(STREAM_SESSION& s, int64_t length, Body& b);

    // A key issued to a log-in lives while a connection of that peer holds it.
    void HoldKey(STREAM_SESSION& s, int64_t key);
    void ReleaseKey(STREAM_SESSION& s);
    bool KeyLive(int64_t key, uint32_t peer);

    VELTRO_OPTIONS m_options;
    std::mutex m_keyLock;
    std::map<std::pair<int64_t, uint32_t>, int> m_keys;  // (key, peer) -> holders
};

}  // namespace brask
