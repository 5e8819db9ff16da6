/*
 * Records what the frame parser side asks of the engine and answers from values the test has
 * scripted. Calls with a result take it from Record, while state queries read an atomic or copy a
 * stamp under m_stampLock. Some recorded calls also change the scripted state, namely the audio
 * switch, the pending count and the last audio stamp, so later queries see their effect. Script
 * setters and stamp getters leave no record.
 */
#include "testing/client_host/playback_port_double.h"

#include <string>

namespace clienthost {

namespace {

// Both words in decimal, word0 first; a zero stamp reads "0 0" and so takes two places in the
// recorded text.
std::string StampText(const media::tagFrameStamp& s) { return std::to_string(s.word0) + " " + std::to_string(s.word1); }

}  // namespace

void CRecordingPlaybackPort::SetAudioSync(int on) {
    // The switch is reduced to 0 or 1 while the text keeps the raw argument: SetAudioSync(5)
    // stores 1 and records "5".
    m_audioSync.store(on ? 1 : 0);
    Record("SetAudioSync", std::to_string(on));
}

void CRecordingPlaybackPort::ResetTiming(int jump) { Record("ResetTiming", std::to_string(jump)); }

void CRecordingPlaybackPort::OnEmptyFrameStamp(const media::tagFrameStamp& stamp, int fiftyHz, int framePresent,
                                               int streamKey, int jump) {
    // No channel is recorded here, so the stamp opens the text; in OnFrameStamp it follows the
    // channel.
    Record("OnEmptyFrameStamp", StampText(stamp) + " " + std::to_string(fiftyHz) + " " + std::to_string(framePresent) +
                                    " " + std::to_string(streamKey) + " " + std::to_string(jump));
}

win::BOOL CRecordingPlaybackPort::OnFrameStamp(int channel, const media::tagFrameStamp& stamp, int fiftyHz,
                                               int framePresent, int streamKey, int jump) {
    // The scripted result is the answer, so a test can make the engine refuse a frame by scripting
    // 0 under this name.
    return Record("OnFrameStamp", std::to_string(channel) + " " + StampText(stamp) + " " + std::to_string(fiftyHz) +
                                      " " + std::to_string(framePresent) + " " + std::to_string(streamKey) + " " +
                                      std::to_string(jump));
}

media::tagFrameStamp CRecordingPlaybackPort::GetCurrentStamp() const {
    // Taken so that a two-word stamp is not read while SetCurrentStamp is halfway through writing
    // it.
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_stamp;
}

// The stamp is not compared with anything; the scripted answer holds for every frame.
win::BOOL CRecordingPlaybackPort::IsPlayoutBacklogged(const media::tagFrameStamp&) const { return m_backlogged.load(); }

// Leaves the pending count unchanged. A test that wants it to grow calls SetPendingRequests.
void CRecordingPlaybackPort::SendPlayRequest(int level) { Record("SendPlayRequest", std::to_string(level)); }

void CRecordingPlaybackPort::Stop(int keepTile) { Record("Stop", std::to_string(keepTile)); }

void CRecordingPlaybackPort::DecreasePendingRequests() {
    // Changed before the record is made, so a thread that sees the record also sees the lower
    // count. There is no floor: from 0 it goes to -1.
    m_pending.fetch_sub(1);
    Record("DecreasePendingRequests");
}

void CRecordingPlaybackPort::ClearPendingRequests() {
    int count = m_pending.load();
    // A failed exchange reloads count, so a change made meanwhile is judged afresh. From 3 the
    // result is 0, while 0 or a negative count ends the loop untouched.
    while (count > 0 && !m_pending.compare_exchange_weak(count, 0)) {
    }
    Record("ClearPendingRequests");
}

void CRecordingPlaybackPort::SetCurrentStamp(const media::tagFrameStamp& stamp) {
    std::lock_guard<std::mutex> g(m_stampLock);
    m_stamp = stamp;
}

void CRecordingPlaybackPort::PushVideo(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                                       const media::tagFrameStamp&, uint32_t codecClass, uint32_t streamFlag,
                                       const uint8_t*) {
    // Order is site, codec, kind, info words 1 and 2, codec class and stream flag. In "0 6 1 704
    // 480 1 0" the 704 and 480 are the two info words. Stamp and payload are left out.
    Record("PushVideo", std::to_string(site) + " " + std::to_string(head.codec) + " " + std::to_string(head.kind) +
                            " " + std::to_string(info.words[1]) + " " + std::to_string(info.words[2]) + " " +
                            std::to_string(codecClass) + " " + std::to_string(streamFlag));
}

int CRecordingPlaybackPort::PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo&,
                                      const media::tagFrameStamp& stamp, uint32_t size, const uint8_t*, int split) {
    {
        std::lock_guard<std::mutex> g(m_stampLock);
        // Kept before the result is known, so LastAudioStamp also reports a block that the script
        // then refuses.
        m_lastAudio = stamp;
    }
    return Record("PushAudio", std::to_string(site) + " " + std::to_string(head.codec) + " " + std::to_string(size) +
                                   " " + std::to_string(split));
}

void CRecordingPlaybackPort::StartPlayout() { Record("StartPlayout"); }

media::tagFrameStamp CRecordingPlaybackPort::GetVideoBackStamp() const {
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_videoBack;
}

// Neither the header nor the site matters: all frames map to the scripted tile.
int CRecordingPlaybackPort::TileForSiteFrame(const media::tagFrameHeader&, int) const { return m_tile.load(); }

void CRecordingPlaybackPort::SetVideoBackStamp(const media::tagFrameStamp& stamp) {
    std::lock_guard<std::mutex> g(m_stampLock);
    m_videoBack = stamp;
}

media::tagFrameStamp CRecordingPlaybackPort::LastAudioStamp() const {
    // Reads a zero stamp until the first PushAudio.
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_lastAudio;
}

}  // namespace clienthost
