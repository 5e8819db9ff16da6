#include "testing/client_host/playback_port_double.h"

namespace clienthost {

namespace {
std::string Words(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}
}  // namespace

void CRecordingPlaybackPort::PushVideo(int site, const orvik::tagFrameHeader& head, const orvik::tagFrameInfo& info,
                                       const orvik::tagFrameStamp&, uint32_t codecClass, uint32_t streamFlag,
                                       const uint8_t*) {
    Record("PushVideo", Words({site, head.codec, head.kind, info.words[1], info.words[2], codecClass, streamFlag}));
}

int CRecordingPlaybackPort::PushAudio(int site, const orvik::tagFrameHeader& head, const orvik::tagFrameInfo&,
                                      const orvik::tagFrameStamp& stamp, uint32_t size, const uint8_t*, int split) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_lastAudio = stamp;
    }
    return Record("PushAudio", Words({site, head.codec, size, split}));
}

orvik::tagFrameStamp CRecordingPlaybackPort::LastAudioStamp() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_lastAudio;
}

void CRecordingPlaybackPort::StartPlayout() { Record("StartPlayout"); }

orvik::tagFrameStamp CRecordingPlaybackPort::GetVideoBackStamp() {
    Record("GetVideoBackStamp");
    std::lock_guard<std::mutex> g(m_lock);
    return videoBackStamp;
}

int CRecordingPlaybackPort::TileForSiteFrame(const orvik::tagFrameHeader& head, int site) {
    Record("TileForSiteFrame", Words({site, head.camera}));
    return tile.load();
}

void CRecordingPlaybackPort::AddPendingRequests(int delta) {
    pending += delta;
    Record("AddPendingRequests", Words({delta}));
}

void CRecordingPlaybackPort::OnFrameStamp(int channel, const orvik::tagFrameStamp& stamp, int pal, int present,
                                          int streamKey, int jump) {
    Record("OnFrameStamp", Words({channel, stamp.word0, stamp.word1, pal, present, streamKey, jump}));
}

void CRecordingPlaybackPort::OnEmptyFrameStamp() { Record("OnEmptyFrameStamp"); }

bool CRecordingPlaybackPort::IsPlayoutBacklogged(const orvik::tagFrameStamp&) {
    Record("IsPlayoutBacklogged");
    return backlogged.load();
}

void CRecordingPlaybackPort::SendPlayRequest(int level) { Record("SendPlayRequest", Words({level})); }

orvik::tagFrameStamp CRecordingPlaybackPort::GetCurrentStamp() {
    Record("GetCurrentStamp");
    std::lock_guard<std::mutex> g(m_lock);
    return currentStamp;
}

}  // namespace clienthost
