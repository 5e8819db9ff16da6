#pragma once
// The playback engine's recorder side in the program: the recorder-control
// facade for the family-neutral operations and its TK client for the
// playback requests and their waits, addressed by the site's connection.
#include "orvik/media/pipeline/playback_ports.h"

namespace orvik {

class CServerControl;
class CServerControlTK;
class CSiteInfo;

class CServerPlaybackTransport : public IPlaybackTransport {
public:
    CServerPlaybackTransport(CServerControl& facade, CSiteInfo& store);

    int StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode) override;
    void StopPlayback() override;
    void SetPlaybackSpeed(int speed) override;
    int GetDuplicateCount(int site, int hour, int minute) override;
    void SelectDuplicate(int site, int choice) override;
    int RequestLiveVideo(int site) override;
    void SetPlaybackAudio(int on) override;
    void SetAudioListen(int on) override;
    void SetAudioTalk(int on) override;
    // Recorders above the first model group stamp their streams with the
    // clock, the first group with frame counters.
    int GetStampKind(int site) override;
    bool IsShuttingDown() override;

    int SendPlay331(int site, uint32_t time, uint32_t mask, uint32_t allChannels) override;
    int SendPlay343(int site, uint32_t time, uint32_t mask, uint32_t requestMode, uint32_t audioSite) override;
    int SendPlay344(int site, uint32_t time, uint32_t mask, uint32_t requestMode) override;
    int SendPlay343NoWait(int site, uint32_t time, uint32_t mask, uint32_t requestMode, uint32_t audioSite,
                          int count) override;
    bool IsPlaybackWaiting() override;
    void ClearPlaybackWait() override;
    bool IsConnectionValid(int site) override;

private:
    win::UINT Connection(int site) const;

    CServerControl& m_facade;
    CServerControlTK& m_tk;
    CSiteInfo& m_store;
};

}  // namespace orvik
