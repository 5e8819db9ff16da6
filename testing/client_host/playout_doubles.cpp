/*
 * Replaces sound output, video decode and data requests of the play-out with versions that keep
 * what they were handed. Stamps, sizes, painted frames and cleared channels go into lists under a
 * mutex, and the getters return copies, so a test may read while the play-out thread runs. The
 * request double also raises the shared pending count, which the engine then sees as outstanding
 * work.
 */
#include "testing/client_host/playout_doubles.h"

#include <cstring>
#include <string>

#include "orvik/core/frame_flags.h"

namespace clienthost {

bool CScriptedPlayoutAudio::GetAudioClock(media::tagFrameStamp* stamp) {
    std::lock_guard<std::mutex> g(m_mutex);
    *stamp = m_clock;
    // The stamp is written in either case. One nonzero word is enough for a valid clock; {0, 0}
    // reports none.
    return m_clock.word0 != 0 || m_clock.word1 != 0;
}

int CScriptedPlayoutAudio::PlayAudio(const orvik::tagAudioFrame& piece) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Stamps and sizes are appended under one lock, so index i in both lists belongs to the
        // same piece. Pieces with a failing scripted result are listed too.
        m_stamps.push_back(piece.stamp);
        m_sizes.push_back(piece.dwPieceSize);
    }
    return Record("PlayAudio", std::to_string(piece.dwPieceSize));
}

void CScriptedPlayoutAudio::SetClock(media::tagFrameStamp stamp) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_clock = stamp;
}

std::vector<media::tagFrameStamp> CScriptedPlayoutAudio::PlayedStamps() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_stamps;
}

std::vector<uint32_t> CScriptedPlayoutAudio::PlayedSizes() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_sizes;
}

win::BOOL CRecordingPlayoutVideo::DecodeFrame(int, const media::tagFrameHeader& head, const media::tagFrameInfo&,
                                              const uint8_t** payload, int channel, uint32_t) {
    // The subtraction is unsigned, so a length below the minimum would wrap to a huge size; it
    // yields 0 instead. A length of the minimum plus 100 gives 100.
    const uint32_t size = head.length >= media::FRAME_MIN_LENGTH ? head.length - media::FRAME_MIN_LENGTH : 0;
    uint32_t tag = 0;
    // Copied bytewise because the payload need not be aligned. With no payload or fewer than four
    // bytes the tag stays 0.
    if (payload && *payload && size >= sizeof tag) std::memcpy(&tag, *payload, sizeof tag);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_painted.push_back({channel, head.time, tag});
    }
    // Moves the caller's pointer past this payload, so it must be done after the tag is read.
    if (payload && *payload) *payload += size;
    return TRUE;
}

void CRecordingPlayoutVideo::ClearFirstDecodable(int channel) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_cleared.push_back(channel);
}

std::vector<PaintedFrame> CRecordingPlayoutVideo::Painted() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_painted;
}

int CRecordingPlayoutVideo::PaintedCount() {
    std::lock_guard<std::mutex> g(m_mutex);
    return static_cast<int>(m_painted.size());
}

std::vector<int> CRecordingPlayoutVideo::ClearedFlags() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_cleared;
}

void CRecordingPlayoutRequests::SendPlayRequest(int level) {
    // Counted before the record is made, so a test that waits for the record finds the count
    // already raised. The connection flag is not consulted.
    if (m_pFlags) m_pFlags->m_nPendingPlayRequests.fetch_add(level);
    Record("SendPlayRequest", std::to_string(level));
}

void CRecordingPlayoutRequests::SendBackupPlayRequest(int level) {
    // Feeds the same counter as SendPlayRequest, so the recorded name is what tells the two apart.
    if (m_pFlags) m_pFlags->m_nPendingPlayRequests.fetch_add(level);
    Record("SendBackupPlayRequest", std::to_string(level));
}

}  // namespace clienthost
