#include "orvik/core/net/audio_link.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/audio_codecs/g711.h"
#include "libs/tamsin/tamsin.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tk_reply_common.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "common/media/audio_player.h"
#include "orvik/media/pipeline/av_playout.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

namespace orvik {

namespace {

constexpr int kAudioSite = 0;  // the events of the link name no site

struct LinkSite {
    std::string address;
    int port = 0;
    bool littleEndian = false;
    int talk16k = 0;
    bool valid = false;
};

LinkSite ReadSite(CSiteInfo* store, int site) {
    LinkSite s;
    if (!store) return s;
    std::lock_guard<std::recursive_mutex> g(store->GetTableLock());
    const SITE_INFO* info = store->GetSiteInfo(site);
    if (!info) return s;
    s.address.assign(info->szAddress, strnlen(info->szAddress, sizeof info->szAddress));
    s.port = info->nAudioPort;
    s.littleEndian = info->byStatus[0] == 1;
    s.talk16k = (info->Device.dwCapability & CAP_TALK_16K) ? 1 : 0;
    s.valid = true;
    return s;
}

bool CameraIsPal(CSiteInfo* store, int site, int camera) {
    std::lock_guard<std::recursive_mutex> g(store->GetTableLock());
    const SITE_INFO* info = store->GetSiteInfo(site);
    if (!info || camera < 0 || camera >= MAX_CAMERAS) return false;
    return (media::GetResolutionCode(info->Camera[camera].wWidth, info->Camera[camera].wHeight) & 2) != 0;
}

}  // namespace

CAudioLink::CAudioLink(AudioLinkPorts ports)
    : m_ports(std::move(ports)), m_encodeBuffer(kEncodeBufferSize), m_sendBuffer(kReceiveBufferSize) {
    G711BuildTables();
}

CAudioLink::~CAudioLink() { CloseLink(); }

void CAudioLink::Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (m_ports.post) m_ports.post(message, wParam, lParam);
}

// ---- the facade's switches ----

int CAudioLink::StartListen(int site, int camera) {
    if (m_bListening.load()) StopListening();
    if (camera < 0 || camera >= 32 || !Connect(site)) {
        CloseLink();
        return -1;
    }
    StartWorker(site);
    BeginLivePlayout();
    ResetPlayer();
    m_bListening.store(true);
    if (!SendMask("231", 1u << camera)) {
        CloseLink();
        return -1;
    }
    return 1;
}

int CAudioLink::StopListen() {
    if (!SendMask("231", 0)) {
        CloseLink();
        return -1;
    }
    StopListening();
    if (!m_bTalking.load()) StopWorkerAndClose();
    m_bAudioFlowing.store(false);
    return 1;
}

int CAudioLink::StartTalk(int site, int camera) {
    if (m_bTalking.load()) StopCapture();
    if (camera < 0 || camera >= 32 || !Connect(site)) {
        CloseLink();
        return -1;
    }
    StartWorker(site);
    if (!SendMask("205", 1u << camera)) {
        CloseLink();
        return -1;
    }
    m_bTalking.store(true);
    return 1;
}

int CAudioLink::StopTalk() {
    if (m_bTalking.load()) StopCapture();
    m_bTalking.store(false);
    if (!SendMask("207", 0)) {
        CloseLink();
        return -1;
    }
    if (!m_bListening.load()) StopWorkerAndClose();
    return 1;
}

void CAudioLink::ResetPlayer() {
    if (m_ports.player) m_ports.player->ResetOutput(8000, 16, 0);
}

// ---- the microphone ----

void CAudioLink::AttachCapture(IAudioCapture* capture) {
    std::lock_guard<std::mutex> g(m_captureLock);
    m_pCapture = capture;
}

void CAudioLink::SetTalkCapture(int on, int codec, int rateFlag) {
    std::lock_guard<std::mutex> g(m_captureLock);
    if (on) {
        m_nTalkCodec.store(codec);
        if (m_pCapture) m_pCapture->Start(1, codec, rateFlag);
    } else {
        if (m_pCapture) m_pCapture->Start(0, 0, 0);
        m_nTalkCodec.store(0);
    }
}

void CAudioLink::StopCapture() { SetTalkCapture(0, 0, 0); }

int CAudioLink::SendAudio(const AudioBlockInfo& info, const uint8_t* pcm, int length) {
    const int codec = m_nTalkCodec.load();
    if (codec == 0 || !pcm || length <= 0) return 1;
    const uint8_t* data = pcm;
    uint32_t size = static_cast<uint32_t>(length);
    std::lock_guard<std::mutex> g(m_sendLock);
    if (codec == 13) {
        const int samples = std::min(length, kEncodeBufferSize * 2);
        const int encoded = G711Encode(1, m_encodeBuffer.data(), reinterpret_cast<const int16_t*>(pcm), samples);
        if (encoded <= 0) return 1;
        data = m_encodeBuffer.data();
        size = static_cast<uint32_t>(encoded);
    } else if (codec != 9) {
        return 1;
    }
    size = std::min<uint32_t>(size, kReceiveBufferSize - 40);
    uint8_t words[32];
    for (int i = 0; i < 8; ++i) win::StoreLE32(words + 4 * i, info.words[i]);
    win::StoreLE32(words + 4, static_cast<uint32_t>(codec));
    win::StoreLE32(words + 16, size);
    // Head and body go out in one send, so no other message cuts in.
    const uint32_t rest = 4 + 32 + size;
    m_sendBuffer.resize(4 + rest);
    win::StoreLE32(m_sendBuffer.data(), rest);
    std::memcpy(m_sendBuffer.data() + 4, "202", 3);
    m_sendBuffer[7] = 0;
    std::memcpy(m_sendBuffer.data() + 8, words, 32);
    std::memcpy(m_sendBuffer.data() + 40, data, size);
    return m_socket.SendData(reinterpret_cast<const char*>(m_sendBuffer.data()),
                             static_cast<int>(m_sendBuffer.size())) < 0
               ? 0
               : 1;
}

bool CAudioLink::SendMessage(const char code[4], const uint8_t* body, uint32_t size) {
    std::lock_guard<std::mutex> g(m_sendLock);
    std::vector<uint8_t> message(8 + size);
    win::StoreLE32(message.data(), 4 + size);
    std::memcpy(message.data() + 4, code, 3);
    message[7] = 0;
    if (size) std::memcpy(message.data() + 8, body, size);
    return m_socket.SendData(reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size())) >= 0;
}

bool CAudioLink::SendMask(const char code[4], uint32_t mask) {
    uint8_t body[4];
    win::StoreLE32(body, mask);
    return SendMessage(code, body, sizeof body);
}

// ---- the receive side's questions ----

bool CAudioLink::IsListeningInSync() { return m_bPlayoutActive.load() && m_bAudioFlowing.load(); }

bool CAudioLink::IsLiveAudioBacklogged(const media::tagFrameStamp& stamp) {
    if (!m_bPlayoutActive.load() || !m_ports.playout) return false;
    CFrameQueue& queue = m_ports.playout->GetQueue();
    if (queue.GetVideoCount() < 2) return false;
    return m_ports.playout->StampDiffMs(queue.GetVideoFrontStamp(), stamp) >= 1001;
}

// ---- the connection ----

int CAudioLink::Connect(int site) {
    if (m_bConnected.load()) return 1;
    const LinkSite s = ReadSite(m_ports.store, site);
    if (!s.valid || s.address.empty() || s.port <= 0 || s.port > 65535) return 0;
    if (m_socket.Connect(s.address.c_str(), s.port) != 0) return 0;
    m_bConnected.store(true);
    return 1;
}

int CAudioLink::Close() {
    if (!m_bConnected.exchange(false)) return 0;
    m_socket.Close();
    return 1;
}

bool CAudioLink::ReceiveExactly(uint8_t* buffer, int size, bool first, int timeoutSeconds, int* result) {
    int got = 0;
    while (got < size) {
        const int r = m_socket.ReceiveData(reinterpret_cast<char*>(buffer + got), size - got,
                                           first && got == 0 ? timeoutSeconds : ReceiveWaitSeconds());
        if (r > 0) {
            got += r;
            continue;
        }
        const bool timedOut = r == 0 && win::GetLastError() == ERR_RECEIVE_TIMEOUT;
        if (!timedOut || m_worker.IsStopping()) {
            *result = -1;  // an error, the peer closed, or a stop during an empty wait
            return false;
        }
        if (first && got == 0) {
            *result = 0;  // nothing came
            return false;
        }
    }
    return true;
}

int CAudioLink::ReceiveMessage(uint8_t* buffer, int size, int timeoutSeconds) {
    if (!buffer || size <= 0) return -1;
    uint8_t word[4];
    int result = 0;
    if (!ReceiveExactly(word, 4, true, timeoutSeconds, &result)) return result;
    const uint32_t length = win::LoadLE32(word);
    if (length <= 3) {
        // Too short for a code: an empty result, its bytes read past so that
        // the next length is read where it starts.
        uint8_t skipped[3];
        if (length > 0 && !ReceiveExactly(skipped, static_cast<int>(length), false, timeoutSeconds, &result)) return -1;
        return 0;
    }
    if (length > static_cast<uint32_t>(kMaxMessage) || length > static_cast<uint32_t>(size)) return -1;
    std::memset(buffer, 0, length);
    if (!ReceiveExactly(buffer, static_cast<int>(length), false, timeoutSeconds, &result)) return -1;
    return static_cast<int>(length);
}

void CAudioLink::StopWorkerAndClose() {
    m_worker.RequestStop();
    Close();
    m_worker.Stop();
}

void CAudioLink::CloseLink() {
    if (!m_worker.IsCurrentThread()) StopWorkerAndClose();
    StopListening();
    StopCapture();
    Close();
    m_bListening.store(false);
    m_bTalking.store(false);
    m_bAudioFlowing.store(false);
}

// ---- the worker ----

void CAudioLink::StartWorker(int site) {
    if (m_worker.IsRunning()) return;
    const LinkSite s = ReadSite(m_ports.store, site);
    m_worker.Start(s.littleEndian, s.talk16k);
}

void CAudioLink::OnWorkerEnded() {
    CloseLink();
    Post(WM_SERVER_EVENT, SERVER_EVENT_LISTEN_FAILED, kAudioSite);
    if (m_ports.store) m_ports.store->ClearAudioState(0);
}

void CAudioLink::OnAudioBlock(const uint8_t* body, uint32_t size, bool littleEndian) {
    media::MediaFrameView frame{};
    if (media::ParseMediaFrame(body, size, true, littleEndian, &frame) != media::FrameParseResult::Ok) return;
    if (frame.head.length < media::FRAME_MIN_LENGTH || frame.head.length > kMaxAudioBytes) return;
    if (!m_ports.store || !m_ports.playout) return;
    int32_t audio[5];
    m_ports.store->GetAudioState(audio);
    const int site = audio[2];
    if (site < 0 || site >= MAX_SITES) return;
    const int tile = m_ports.playout->TileForSiteCamera(site, frame.head.camera);
    if (tile < 0 || !m_ports.store->GetTileMap().GetKeyFrameSeen(tile)) return;
    std::lock_guard<std::mutex> g(m_audioLock);
    if (!m_ports.player) return;
    m_ports.playout->PushAudio(site, frame.head, frame.info, frame.stamp, frame.payloadSize, frame.payload, FALSE);
    m_bAudioFlowing.store(true);
}

void CAudioLink::OnTalkAccepted(const uint8_t* body, uint32_t size, bool littleEndian, int talk16k) {
    if (size == 36) {
        const uint32_t codec = littleEndian ? win::LoadLE32(body + 4) : win::LoadBE32(body + 4);
        SetTalkCapture(1, codec == 9 ? 9 : 13, 0);
    } else {
        SetTalkCapture(1, 9, talk16k);
    }
}

bool CAudioLink::OnTalkRefused() {
    SetTalkCapture(0, 0, 0);
    int32_t audio[5] = {};
    if (m_ports.store) m_ports.store->GetAudioState(audio);
    const bool end = audio[0] == 0;
    if (!end) {
        Post(WM_SERVER_EVENT, SERVER_EVENT_TALK_FAILED, kAudioSite);
        if (m_ports.store) m_ports.store->ClearAudioState(2);
        m_bTalking.store(false);
    }
    Post(WM_LOGIN_FAILED, 0, 6);
    return end;
}

// ---- the live play-out hook ----

void CAudioLink::BeginLivePlayout() {
    if (m_bPlayoutActive.load() || !m_ports.playout || !m_ports.store) return;
    CTileMap& tiles = m_ports.store->GetTileMap();
    const int tile = tiles.GetSelectedTile();
    const int site = tiles.GetSelectedSite();
    const int camera = tiles.GetSelectedCamera();
    if (tile < 0 || site < 0) return;
    if (!m_ports.grantsSyncListen || !m_ports.grantsSyncListen(site)) return;
    m_ports.playout->Stop();
    tiles.SetKeyFrameSeen(tile, 0);
    m_nPlayoutTile.store(tile);
    m_ports.playout->Begin(PLAYOUT_LIVE, 1, CameraIsPal(m_ports.store, site, camera) ? TRUE : FALSE, 1);
    m_bPlayoutActive.store(true);
}

void CAudioLink::EndLivePlayout() {
    if (!m_bPlayoutActive.exchange(false)) return;
    if (m_ports.playout) m_ports.playout->Stop();
    m_nPlayoutTile.store(-1);
}

void CAudioLink::StopListening() {
    EndLivePlayout();
    m_bListening.store(false);
}

}  // namespace orvik
