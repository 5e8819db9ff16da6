#include "testing/client_host/playback_port_double.h"

#include <string>

namespace clienthost {

namespace {

std::string StampText(const orvik::tagFrameStamp& s) { return std::to_string(s.word0) + " " + std::to_string(s.word1); }

}  // namespace

void CRecordingPlaybackPort::SetAudioSync(int on) {
    m_audioSync.store(on ? 1 : 0);
    Record("SetAudioSync", std::to_string(on));
}

void CRecordingPlaybackPort::ResetTiming(int jump) { Record("ResetTiming", std::to_string(jump)); }

void CRecordingPlaybackPort::OnEmptyFrameStamp(const orvik::tagFrameStamp& stamp, int fiftyHz, int framePresent,
                                               int streamKey, int jump) {
    Record("OnEmptyFrameStamp", StampText(stamp) + " " + std::to_string(fiftyHz) + " " +
                                    std::to_string(framePresent) + " " + std::to_string(streamKey) + " " +
                                    std::to_string(jump));
}

win::BOOL CRecordingPlaybackPort::OnFrameStamp(int channel, const orvik::tagFrameStamp& stamp, int fiftyHz,
                                               int framePresent, int streamKey, int jump) {
    return Record("OnFrameStamp", std::to_string(channel) + " " + StampText(stamp) + " " + std::to_string(fiftyHz) +
                                      " " + std::to_string(framePresent) + " " + std::to_string(streamKey) + " " +
                                      std::to_string(jump));
}

orvik::tagFrameStamp CRecordingPlaybackPort::GetCurrentStamp() const {
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_stamp;
}

win::BOOL CRecordingPlaybackPort::IsPlayoutBacklogged(const orvik::tagFrameStamp&) const {
    return m_backlogged.load();
}

void CRecordingPlaybackPort::SendPlayRequest(int level) { Record("SendPlayRequest", std::to_string(level)); }

void CRecordingPlaybackPort::Stop(int keepTile) { Record("Stop", std::to_string(keepTile)); }

void CRecordingPlaybackPort::DecreasePendingRequests() {
    m_pending.fetch_sub(1);
    Record("DecreasePendingRequests");
}

void CRecordingPlaybackPort::ClearPendingRequests() {
    int count = m_pending.load();
    while (count > 0 && !m_pending.compare_exchange_weak(count, 0)) {
    }
    Record("ClearPendingRequests");
}

void CRecordingPlaybackPort::SetCurrentStamp(const orvik::tagFrameStamp& stamp) {
    std::lock_guard<std::mutex> g(m_stampLock);
    m_stamp = stamp;
}

}  // namespace clienthost
