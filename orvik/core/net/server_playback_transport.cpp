/*
 * Carries the playback engine's calls to the recorder side. General playback, live and audio
 * operations go to the facade, while the numbered play requests and the playback wait go to the TK
 * client taken from that same facade. The engine names a recorder by site index, and the send
 * methods exchange the index for the connection handle held in the store just before they call the
 * client. Results are handed back as the callee gave them.
 */
#include "orvik/core/net/server_playback_transport.h"

#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "common/media/frame_format.h"

namespace orvik {

// Only references are kept, so the facade, its TK client and the store must outlive this object.
CServerPlaybackTransport::CServerPlaybackTransport(CServerControl& facade, CSiteInfo& store)
    : m_facade(facade), m_tk(facade.GetTkClient()), m_store(store) {}

// Returns 0 for "no connection". The range test comes before the store lookup, so -1 or MAX_SITES
// gives 0 without touching the table.
win::UINT CServerPlaybackTransport::Connection(int site) const {
    return site >= 0 && site < MAX_SITES ? static_cast<win::UINT>(m_store.GetConnectHandle(site)) : 0;
}

int CServerPlaybackTransport::StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode) {
    return m_facade.StartPlayback(site, time, cameraMask, speed, mode);
}
void CServerPlaybackTransport::StopPlayback() { m_facade.StopPlayback(); }
void CServerPlaybackTransport::SetPlaybackSpeed(int speed) { m_facade.SetPlaybackSpeed(speed); }
int CServerPlaybackTransport::GetDuplicateCount(int site, int hour, int minute) {
    return m_facade.GetDuplicateCount(site, hour, minute);
}
void CServerPlaybackTransport::SelectDuplicate(int site, int choice) { m_facade.SelectDuplicate(site, choice); }
int CServerPlaybackTransport::RequestLiveVideo(int site) { return m_facade.RequestLiveVideo(site); }
void CServerPlaybackTransport::SetPlaybackAudio(int on) { m_facade.SetPlaybackAudio(on); }
void CServerPlaybackTransport::SetAudioListen(int on) { m_facade.SetAudioListen(on); }
void CServerPlaybackTransport::SetAudioTalk(int on) { m_facade.SetAudioTalk(on); }

int CServerPlaybackTransport::GetStampKind(int site) {
    return m_facade.IsModelAboveFirstGroup(site) ? media::STAMP_KIND_CLOCK : media::STAMP_KIND_COUNTER;
}

// Either side can announce the end; the client is asked only while the facade is not closing.
bool CServerPlaybackTransport::IsShuttingDown() { return m_facade.IsClosing() != 0 || m_tk.IsStopping(); }

int CServerPlaybackTransport::SendPlay331(int site, uint32_t time, uint32_t mask, uint32_t allChannels) {
    return m_tk.SendPlay331(Connection(site), time, mask, allChannels);
}

int CServerPlaybackTransport::SendPlay343(int site, uint32_t time, uint32_t mask, uint32_t requestMode,
                                          uint32_t audioSite) {
    // Only site becomes a connection; audioSite is passed on as given.
    return m_tk.SendPlay343(Connection(site), time, mask, requestMode, audioSite);
}

int CServerPlaybackTransport::SendPlay344(int site, uint32_t time, uint32_t mask, uint32_t requestMode) {
    return m_tk.SendPlay344(Connection(site), time, mask, requestMode);
}

int CServerPlaybackTransport::SendPlay343NoWait(int site, uint32_t time, uint32_t mask, uint32_t requestMode,
                                                uint32_t audioSite, int count) {
    return m_tk.SendPlay343NoWait(Connection(site), time, mask, requestMode, audioSite, count);
}

bool CServerPlaybackTransport::IsPlaybackWaiting() { return m_tk.IsPlaybackWaiting(); }
void CServerPlaybackTransport::ClearPlaybackWait() { m_tk.ClearPlaybackWait(); }

bool CServerPlaybackTransport::IsConnectionValid(int site) {
    // The handle is read once, so the zero test and the library's check speak of the same
    // connection even if the store changes in between.
    const win::UINT connection = Connection(site);
    // The socket library answers 0 for a connection that is still up.
    return connection != 0 && m_tk.GetTamsin().IsValidConnection(connection) == 0;
}

}  // namespace orvik
