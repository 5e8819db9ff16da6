/*
 * Paces recorded playback by asking for one step of pictures, waiting for the answer, and arming a
 * one-shot timer with the delay that the distance between two picture stamps calls for. Commands
 * set state and direction and arm the timer; Tick does the work, and OnFrameStamp tells it which
 * frame came. With sound in step, the play-out sets the pace instead and Tick stops arming the
 * timer. m_lock guards changes of state and position, m_stampLock the stamps and counters; where
 * both are held, m_lock is taken first. Neither is held while a tick waits for an answer.
 */
#include "orvik/media/pipeline/play_engine.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/media/pipeline/av_playout.h"
#include "platform/win/clock.h"
#include "platform/win/tick_math.h"

namespace orvik {

namespace {

// The info record between a frame head and its payload.
constexpr uint32_t kFrameInfoBytes = 24;

constexpr win::DWORD kStopSettleMs = 50;
constexpr int kProtocolTk = 0;
constexpr int kProtocolQd = 1;
constexpr int kNoRespond = 51;

bool IsZero(const media::tagFrameStamp& s) { return s.word0 == 0 && s.word1 == 0; }

// A range test on the enumerators: a state whose value falls between PLAY_PREVIOUS and PLAY_LAST
// counts as running, and Pause acts on it.
bool IsRunningState(int state) { return state >= PLAY_PREVIOUS && state <= PLAY_LAST; }

}  // namespace

int PlayStateToCommand(int state) {
    switch (state) {
    case PLAY_STOPPED: return PLAY_CMD_STOP;
    case PLAY_PAUSED: return PLAY_CMD_PAUSE;
    case PLAY_PREVIOUS: return PLAY_CMD_PREVIOUS;
    case PLAY_NEXT: return PLAY_CMD_NEXT;
    case PLAY_PLAYING: return PLAY_CMD_PLAY;
    case PLAY_REVERSE: return PLAY_CMD_REVERSE;
    case PLAY_FIRST: return PLAY_CMD_FIRST;
    case PLAY_LAST: return PLAY_CMD_LAST;
    default: return PLAY_CMD_STOP;
    }
}

// A null key means that there is no message to show. The `stops` field is separate from the text:
// codes 9 and 22 both give ID_MSG_ENDDATA, but only 22 ends a playback. Codes 8, 53 and 55 have a
// text in the protect context alone.
PlayResultText LookUpPlayResult(int code, int context) {
    const bool protect = context == RESULT_PROTECT;
    switch (code) {
    case -4: return {"ID_MSG_ENDDATA", u"", true, context};
    case -2:
    case -1: return {"ID_MSG_NODATA", u"", true, context};
    case 1:
    case 2:
    case 7: return {"ID_MSG_NODATA", u"", false, context};
    case 3:
    case 4:
    case 5: return {"ID_MSG_FILEACCESS", u"", false, context};
    case 6:
        if (context == RESULT_EVENT_SEARCH) return {"ID_MSG_NOEVENT", u"", false, context};
        if (context == RESULT_PLAYBACK || context == RESULT_LOG_SEARCH || context == RESULT_PROTECT)
            return {"ID_MSG_NODATA", u"", false, context};
        // Any context not handled above becomes the bookmark one, so ShowResultMessage marks the
        // bookmark search as ended.
        return {"ID_MSG_NOBOOKMARK", u"", false, RESULT_BOOKMARK};
    case 8: return {protect ? "ID_MSG_PROTECTION_FAIL" : nullptr, u"", false, context};
    case 9: return {"ID_MSG_ENDDATA", u"", false, context};
    case 10: return {"ID_MSG_BEGINDATA", u"", false, context};
    case 20: return {"ID_MSG_NODATA", u"", true, context};
    case 21:
    case 22: return {"ID_MSG_ENDDATA", u"", true, context};
    case 23: return {"ID_MSG_FILEACCESS", u"", true, context};
    case 41: return {"ID_MSG_FILEACCESS", u"File access Error.", false, context};
    case kNoRespond: return {"ID_MSG_NORESPOND", u"", false, context};
    case 53: return {protect ? "ID_MSG_INVALID_PROTECT" : nullptr, u"", false, context};
    case 55: return {protect ? "ID_MSG_FULL_PROTECT" : nullptr, u"", false, context};
    default: return {nullptr, u"", false, context};
    }
}

// The engine registers itself with the play-out and takes itself off again in the destructor, so
// the play-out has to outlive it.
CPlayEngine::CPlayEngine(PlayEnginePorts ports) : m_ports(ports), m_timer([this] { RunTick(); }, 10) {
    if (m_ports.playout) m_ports.playout->SetRequests(this);
}

CPlayEngine::~CPlayEngine() {
    // The timer goes first: its Shutdown waits for a tick under way, which may still use the
    // play-out and the members.
    m_timer.Shutdown();
    if (m_ports.playout) m_ports.playout->SetRequests(nullptr);
}

void CPlayEngine::Shutdown() {
    // Stop comes before the timer's Shutdown because it ends the wait of a tick that is expecting
    // an answer; Shutdown then has only the rest of that tick to wait for.
    Stop(FALSE);
    m_timer.Shutdown();
}

// ---- small readers ----

double CPlayEngine::GetSpeed() const { return m_dSpeed.load(); }

int CPlayEngine::SelectedTile() const { return m_ports.store ? m_ports.store->GetTileMap().GetSelectedTile() : -1; }

int CPlayEngine::SplitCount() const { return m_ports.store ? m_ports.store->GetTileMap().GetSplitCount() : 0; }

int CPlayEngine::ScreenMode() const { return m_ports.frame ? m_ports.frame->m_nScreenMode.load() : SCREEN_PLAYBACK; }

bool CPlayEngine::PlaybackAudioOn() const {
    if (!m_ports.store) return false;
    int32_t play[4] = {};
    m_ports.store->GetPlaybackAudio(play);
    return play[0] != 0;
}

uint32_t CPlayEngine::SiteMask(int site) const {
    // A site without mapped cameras gives 0, which is widened to all channels so that the request
    // does not go out with an empty mask.
    const uint32_t mapped = m_ports.store ? m_ports.store->GetMappedCameraMask(site) : 0;
    return mapped ? mapped : kAllChannels;
}

bool CPlayEngine::CameraIsPal(int site, int camera) const {
    if (!m_ports.store || camera < 0 || camera >= MAX_CAMERAS) return false;
    // The table lock is held until the sizes are read, as the site record belongs to the store.
    std::lock_guard<std::recursive_mutex> g(m_ports.store->GetTableLock());
    const SITE_INFO* info = m_ports.store->GetSiteInfo(site);
    if (!info) return false;
    const uint32_t code = media::GetResolutionCode(info->Camera[camera].wWidth, info->Camera[camera].wHeight);
    // Only bit 1 set with bit 0 clear counts as PAL: code 2 does, codes 1 and 3 do not.
    return (code & 1) == 0 && (code & 2) != 0;
}

uint32_t CPlayEngine::ShownToCurrent(uint32_t shown) const {
    if (!CCommonAPI::GetCheckServerTime()) return shown;
    // The play position is kept as the PC's reading of the recorder's calendar.
    win::SYSTEMTIME st{};
    const time_t t = shown;
    if (!CCommonAPI::ConvertTimetToSystemtime(&st, &t)) return shown;
    const int64_t local = CCommonAPI::GetTime(st, 0);
    return local < 0 ? shown : static_cast<uint32_t>(local);
}

// ---- the timer ----

void CPlayEngine::StartPacingTimer(win::UINT delay) {
    m_nDelay.store(static_cast<int>(delay));
    m_timer.Start(delay);
}

void CPlayEngine::KillPacingTimer() { m_timer.Kill(); }

void CPlayEngine::RunTick() { Tick(ScreenMode() == SCREEN_BACKUP); }

// ---- stamps ----

void CPlayEngine::ClearHistory() {
    // With the stamps at zero, StampDistance gives 0 until a channel has a current and a previous
    // stamp again, so the next step is not timed across the break. The lock is not recursive:
    // callers must not hold m_stampLock.
    std::lock_guard<std::mutex> g(m_stampLock);
    for (int c = 0; c < kChannels; ++c) {
        m_current[c] = m_previous[c] = media::tagFrameStamp{};
        m_counter[c] = 0;
    }
}

win::BOOL CPlayEngine::OnFrameStamp(int channel, const media::tagFrameStamp& stamp, win::BOOL pal, win::BOOL present,
                                    int streamKey, int) {
    // A frame that will not be shown still used up a request of the play-out, so the pending count
    // goes down here while sound is in step.
    if (!present) {
        if (m_bSync.load() && m_ports.playout) m_ports.playout->AddPending(-1);
        return TRUE;
    }
    if (IsZero(stamp)) {
        // A frame that cannot be placed still answers the request.
        {
            std::lock_guard<std::mutex> g(m_stampLock);
            m_bAwaitingAnswer = false;
        }
        m_bAnswered.store(true);
        m_bFrameReceived.store(true);
        return TRUE;
    }
    // Stamps of another stream cannot be compared with the ones kept, so a change of key drops the
    // history before the new stamp is stored.
    if (m_nStreamKey.exchange(streamKey) != streamKey) ClearHistory();
    bool answers = false;
    {
        std::lock_guard<std::mutex> g(m_stampLock);
        if (channel >= 0 && channel < kChannels) {
            m_current[channel] = stamp;
            // A recorder answers a request with the pictures of the asked
            // cameras at one moment, in camera order. A frame that goes on
            // the previous frame's answer (a later camera, the same moment)
            // is the rest of an earlier answer still coming in, not the
            // answer of the request now waiting.
            const bool goesOn = m_nLastFrameChannel >= 0 && channel > m_nLastFrameChannel &&
                                stamp.word0 == m_lastFrameStamp.word0 && stamp.word1 == m_lastFrameStamp.word1;
            m_nLastFrameChannel = channel;
            m_lastFrameStamp = stamp;
            // Say the cameras 0, 2 and 5 answer with one stamp, and a new request goes out after 2
            // has come. Frame 5 goes on that answer and is passed over; camera 0 with the next
            // stamp is taken as the answer. The backup path asks with inOrder false, so there the
            // first frame counts.
            if (m_bAwaitingAnswer && !(goesOn && m_bAnswerInOrder)) {
                m_bAwaitingAnswer = false;
                answers = true;
            }
            // The first picture of an answer names the channel that paces
            // the steps, so that it stays the same from one step to the next
            // however far the rest of the answer has come in.
            if (answers || m_nChannel < 0) m_nChannel = channel;
        }
        m_bPal = pal != 0;
    }
    // The flags are raised after the stamp and m_nChannel are written, so a tick woken by them
    // reads this frame's values.
    m_bStream.store(true);
    if (answers) m_bAnswered.store(true);
    m_bFrameReceived.store(true);
    return TRUE;
}

void CPlayEngine::ExpectAnswer(bool inOrder) {
    // To be called before the request is sent. Called after it, this could wipe out the flags of
    // an answer that has already come in.
    m_bFrameReceived.store(false);
    m_bAnswered.store(false);
    m_bEndMark.store(false);
    std::lock_guard<std::mutex> g(m_stampLock);
    m_bAwaitingAnswer = true;
    m_bAnswerInOrder = inOrder;
}

void CPlayEngine::AdvanceCounters(int channel, int64_t delay) {
    // The wait until the next step counts for every channel but the one
    // whose distance it was computed from.
    std::lock_guard<std::mutex> g(m_stampLock);
    for (int c = 0; c < kChannels; ++c)
        if (c != channel) m_counter[c] += delay;
}

int CPlayEngine::GetPalFlag() const {
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_bPal ? 1 : 0;
}

void CPlayEngine::OnEmptyFrameStamp(const media::tagFrameStamp&, int, int, int, int) {
    // The end mark ends AwaitFrameOrEnd. When no frame came with it, Tick finds m_bFrameReceived
    // still false and stops the playback.
    ClearHistory();
    m_bEndMark.store(true);
}

int CPlayEngine::GetPendingRequests() const { return m_ports.playout ? m_ports.playout->GetPending() : 0; }

void CPlayEngine::DecreasePendingRequests() {
    if (m_ports.playout) m_ports.playout->AddPending(-1);
}

void CPlayEngine::ClearPendingRequests() {
    // Only a positive count is reset; zero or less is left as it is.
    if (m_ports.playout && m_ports.playout->GetPending() > 0) m_ports.playout->SetPending(0);
}

void CPlayEngine::ResetTiming(win::BOOL jump) {
    ClearHistory();
    if (!jump) return;
    // Two flags with separate uses: m_bJump lets Tick ask repeatedly until it has a distance, and
    // m_bJumpPending keeps CanSyncAudio from starting the sound and makes the next timed delay
    // 1000 ms.
    m_bJump.store(true);
    m_bJumpPending.store(true);
    // With sound in step no timer may be running, so a jump has to start one itself.
    if (m_bSync.load() && m_nState.load() != PLAY_STOPPED) StartPacingTimer(1);
}

media::tagFrameStamp CPlayEngine::GetCurrentStamp() const {
    std::lock_guard<std::mutex> g(m_stampLock);
    return m_nChannel >= 0 ? m_current[m_nChannel] : media::tagFrameStamp{};
}

int64_t CPlayEngine::StampDistance(int channel, int direction) const {
    const int kind = m_ports.transport ? m_ports.transport->GetStampKind(m_nSite.load()) : media::STAMP_KIND_CLOCK;
    std::lock_guard<std::mutex> g(m_stampLock);
    // 0 stands for "no distance known" as well as for two equal stamps; Tick treats both alike and
    // goes on after 1 ms.
    if (channel < 0 || channel >= kChannels || IsZero(m_previous[channel]) || IsZero(m_current[channel])) return 0;
    const double interval = m_bPal ? 40.0 : 33.0;
    // The arguments change places for reverse play, so that the difference is taken in the
    // direction of play.
    return direction == 2 ? media::StampDiffMs(m_current[channel], m_previous[channel], kind, interval)
                          : media::StampDiffMs(m_previous[channel], m_current[channel], kind, interval);
}

// ---- commands ----

void CPlayEngine::DoCommand(int command, int value, win::BOOL checkData) {
    (void)value;
    if (m_ports.store) m_nSite.store(m_ports.store->GetTileMap().GetSelectedSite());
    const int site = m_nSite.load();
    // The wish to check for data is taken over only while no stream runs; during one, the earlier
    // choice stays in force.
    if (!m_bStream.load()) m_bDataCheck.store(checkData != 0);
    if (command != PLAY_CMD_PLAY && m_ports.transport) m_ports.transport->SetPlaybackAudio(0);

    // Pause and stop need no recorded data, so they go through even where the position has none.
    // Other commands end here with a message when the check finds nothing.
    if (command != PLAY_CMD_PAUSE && command != PLAY_CMD_STOP && m_bDataCheck.load()) {
        const int data = CheckDataAtPosition();
        if (data == 0) {
            if (m_ports.host) {
                m_ports.host->ShowMessage("ID_MSG_NODATA", u"");
                m_ports.host->PostPaneResetPlayState();
            }
            return;
        }
        // A result of 2 means that the minute was recorded more than once. The user picks one of
        // the recordings; a negative choice leaves the selection as it was.
        if (data == 2 && m_ports.transport && m_ports.host) {
            win::SYSTEMTIME position;
            {
                std::lock_guard<std::recursive_mutex> g(m_lock);
                position = m_position;
            }
            const int n = m_ports.transport->GetDuplicateCount(site, position.wHour, position.wMinute);
            if (n >= 2) {
                const int choice = m_ports.host->RunDataSelectDialog(n);
                if (choice >= 0) m_ports.transport->SelectDuplicate(site, choice);
            }
        }
    }

    // Done before the command itself: ending the sound sync may arm the timer, and the play, step
    // and pause commands below kill it before they set their own state.
    ResyncAudio(RESYNC_COMMAND, command);
    switch (command) {
    case PLAY_CMD_PLAY: Play(); break;
    case PLAY_CMD_REVERSE: Reverse(); break;
    case PLAY_CMD_PAUSE: Pause(); break;
    case PLAY_CMD_STOP: Stop(FALSE); break;
    case PLAY_CMD_NEXT: Next(); break;
    case PLAY_CMD_PREVIOUS: Previous(); break;
    case PLAY_CMD_FIRST: First(); break;
    case PLAY_CMD_LAST: Last(); break;
    default: break;  // not a command of the engine
    }
    if (m_ports.host) {
        m_ports.host->RepaintIfPending();
        const int state = m_nState.load();
        m_ports.host->SetCloseItemEnabled(state != PLAY_PLAYING && state != PLAY_REVERSE);
    }
}

// Returns 0 for no data, 1 for data and 2 when a tile in question has a duplicate recording in
// that minute. It can also open a dialog and move m_tCurrent, so it is more than a query.
int CPlayEngine::CheckDataAtPosition() {
    if (!m_ports.host) return 0;
    auto table = std::make_unique<CHANNEL_PLAY_INFO[]>(TILE_COUNT);
    m_ports.host->CopyPlayTable(table.get());
    win::SYSTEMTIME position;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        position = m_position;
    }
    // Keeps the index inside the day: 13:45 gives 13 * 60 + 45 = 825, and the largest value let
    // through is 23:59, or 1439.
    if (position.wHour > 23 || position.wMinute > 59) return 0;
    const int minute = position.wHour * 60 + position.wMinute;
    const bool repeated = m_ports.host->IsRepeatedHour(position);
    int first = 0, last = TILE_COUNT - 1;
    if (!m_bAllChannels.load()) {
        first = last = SelectedTile();
        if (first < 0 || first >= TILE_COUNT) return 0;
    }
    int result = 0;
    for (int t = first; t <= last; ++t) {
        uint8_t flags = PlayMinuteFlags(table[t], minute);
        if (repeated) flags |= table[t].repeatFlags[position.wMinute];
        if (flags > 0 && result == 0) result = 1;
        // A duplicate on any tile outranks plain data on the others, whichever comes first.
        if (flags & PLAY_MINUTE_DUPLICATE) result = 2;
    }
    if (result && repeated) {
        const int answer = m_ports.host->RunDstDialog();
        // An hour that occurs twice has one reading for two moments. Any answer but 1 takes the
        // time 3600 seconds back.
        if (answer != 1) m_tCurrent.fetch_sub(3600);
        m_ports.host->NoteDstChoice(answer);
    }
    return result;
}

void CPlayEngine::StartPlayOrReverse(int state, int direction, int mode) {
    std::unique_lock<std::recursive_mutex> g(m_lock);
    KillPacingTimer();
    // On a change of direction the time restarts from the picture shown and the next tick opens a
    // new stream. Stop sets the direction to 0, so the first play after a stop also counts as a
    // change.
    if (m_nDirection.load() != direction) {
        m_bStream.store(false);
        m_tCurrent.store(ShownToCurrent(m_tShown.load()));
    }
    m_nState.store(state);
    m_nDirection.store(direction);
    const int site = m_nSite.load();
    const uint32_t time = m_tCurrent.load();
    const uint32_t mask = m_dwMask.load();
    const int speed = static_cast<int>(m_dSpeed.load());
    // The values were copied under the lock, and it is let go here so that the calls to the host
    // and the transport run without it.
    g.unlock();
    if (m_ports.host) {
        if (m_ports.frame && m_ports.frame->m_nSearchKind.load() == 3) m_ports.host->EnableSmartSearchButton(false);
        m_ports.host->EnableSearchTabs(false);
    }
    const int byItself = m_ports.transport ? m_ports.transport->StartPlayback(site, time, mask, speed, mode) : 0;
    // The timer is armed only when StartPlayback returns 0; with another result no tick is started
    // from here.
    if (byItself == 0) StartPacingTimer(1);
}

void CPlayEngine::Play() { StartPlayOrReverse(PLAY_PLAYING, 1, 4); }
void CPlayEngine::Reverse() { StartPlayOrReverse(PLAY_REVERSE, 2, 5); }

// Carries out the single steps. The tick armed here fetches one picture and then calls Pause
// itself. With m_bStream false that tick sends the opening request (kind 0) instead of a
// follow-up; First and Last always ask for this, Next and Previous only when the direction turns.
void CPlayEngine::StartCommand(int state, int direction, bool resetsStream) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    KillPacingTimer();
    if (resetsStream || m_nDirection.load() != direction) m_bStream.store(false);
    m_nState.store(state);
    m_nDirection.store(direction);
    StartPacingTimer(1);
}

void CPlayEngine::Next() { StartCommand(PLAY_NEXT, 1, false); }
void CPlayEngine::Previous() { StartCommand(PLAY_PREVIOUS, 2, false); }
void CPlayEngine::First() { StartCommand(PLAY_FIRST, 1, true); }
void CPlayEngine::Last() { StartCommand(PLAY_LAST, 2, true); }

void CPlayEngine::Pause() {
    std::unique_lock<std::recursive_mutex> g(m_lock);
    KillPacingTimer();
    const int state = m_nState.load();
    if (IsRunningState(state)) {
        // The kept stamps go, so that playing on after the pause is not timed from a picture taken
        // before it.
        ClearHistory();
        m_nState.store(PLAY_PAUSED);
        g.unlock();
        if (m_ports.frame && m_ports.frame->m_nSearchKind.load() == 3 && m_ports.host) m_ports.host->RepaintDisplay();
        if (m_ports.transport) m_ports.transport->StopPlayback();
    } else if (state == PLAY_STOPPED && m_bStopNotify.load() && m_ports.host) {
        g.unlock();
        m_ports.host->PostPaneResetPlayState();
    }
}

void CPlayEngine::Stop(win::BOOL keepTile) {
    // A second stop does nothing, so the host is not told twice and the settling wait is not
    // repeated.
    if (m_nState.load() == PLAY_STOPPED) return;
    IPlaybackHost* host = m_ports.host;
    IPlaybackTransport* transport = m_ports.transport;
    if (host) host->SetPlaybackActive(false);
    if (host && m_bStopNotify.load() && !(transport && transport->IsShuttingDown())) host->PostPaneResetPlayState();
    // A tick waiting for an answer ends its wait and finds the engine stopped.
    if (transport && transport->IsPlaybackWaiting()) {
        // The state changes before the wait is ended. The other way round, the woken tick could
        // find its state unchanged and an answer of 0, and would arm the timer again.
        m_nState.store(PLAY_STOPPED);
        transport->ClearPlaybackWait();
    }
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        KillPacingTimer();
        if (transport) transport->StopPlayback();
        ClearHistory();
        m_bStream.store(false);
        m_bFrameReceived.store(false);
        m_bEndMark.store(false);
        m_bJump.store(false);
        m_bJumpPending.store(false);
        m_nState.store(PLAY_STOPPED);
        m_nDirection.store(0);
    }
    if (m_ports.store) {
        CTileMap& tiles = m_ports.store->GetTileMap();
        const PlaybackTileRecord play = tiles.GetPlaybackTile();
        if (play.active) {
            // A recorded picture on a borrowed tile is cleared away, and on the live screen the
            // site's live video is asked for again, unless the caller keeps the tile.
            if (host) host->RestoreTileOsd(play.tile);
            if (!keepTile) {
                tiles.ClearPlaybackTile(1);
                if (ScreenMode() == SCREEN_LIVE && transport) transport->RequestLiveVideo(play.site);
                if (host) host->RepaintTile(play.tile);
            }
        }
    }
    // The request time may have run ahead of the screen, so it is set back to the shown picture,
    // where the next play begins.
    m_tCurrent.store(ShownToCurrent(m_tShown.load()));
    if (host) host->SetEventTabPlayTime(m_tCurrent.load());
    if (transport) transport->SetPlaybackAudio(0);
    SetAudioSync(FALSE);
    // The controls are enabled again only after this pause, with state, timer and sound already
    // down.
    win::ClockSleep(kStopSettleMs);
    if (host) {
        host->EnableSmartSearchButton(true);
        host->EnableSearchTabs(true);
        host->SetCloseItemEnabled(true);
    }
}

void CPlayEngine::SetSpeed(int code, double speed) {
    // Zero would be a divisor in the delay of Tick, and infinity or NaN would give no usable
    // delay, so the old speed stays. Negative values are allowed and mean slow motion: -2 doubles
    // the distance between pictures.
    if (code != PLAY_CMD_SPEED || !(speed != 0.0) || !std::isfinite(speed)) return;
    m_dSpeed.store(speed);
    if (speed != 1.0 && m_ports.transport) m_ports.transport->SetPlaybackAudio(0);
    if (m_ports.transport) m_ports.transport->SetPlaybackSpeed(static_cast<int>(speed));
    ResyncAudio(RESYNC_SPEED, 0, speed);
}

void CPlayEngine::SelectChannel(int channel) {
    uint32_t mask;
    if (channel == -1) mask = kAllChannels;
    else if (channel >= 0 && channel < kChannels) mask = 1u << channel;
    else return;
    m_bAllChannels.store(channel == -1);
    // Tick sees the flag, drops the stream and opens a new one with the new mask. Choosing the
    // same channel again leaves the stream alone.
    if (m_dwMask.exchange(mask) != mask) m_bMaskChanged.store(true);
}

// ---- position and time display ----

uint32_t CPlayEngine::SetPlayPosition(const win::SYSTEMTIME& position, win::BOOL keepShown) {
    // Times before the epoch become 0. A new time while stopped drops the stream, so the next step
    // opens one at that position; m_tShown follows unless the caller keeps it.
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_position = position;
    const int64_t t = CCommonAPI::GetTime(position, 0);
    const uint32_t time = t < 0 ? 0 : static_cast<uint32_t>(t);
    if (time != m_tCurrent.load() && m_nState.load() == PLAY_STOPPED) m_bStream.store(false);
    m_tCurrent.store(time);
    if (!keepShown) m_tShown.store(time);
    return time;
}

void CPlayEngine::SetCurrentTime(uint32_t time) { m_tCurrent.store(time); }

void CPlayEngine::UpdateTimeDisplay(uint32_t time) {
    const uint32_t shown = m_tShown.load();
    const int direction = m_nDirection.load();
    // Movement in the play direction, in seconds.
    const int64_t moved = direction == 2 ? int64_t(shown) - int64_t(time) : int64_t(time) - int64_t(shown);
    // Small steps against the direction of play are ignored, so that frames slightly out of order
    // do not make the clock flicker. Forward with 100 shown: 101 is taken, 97 to 99 are not, and
    // 96 is taken as a jump. An equal time is taken only when paused.
    const bool update = moved > 0 || moved < -3 || (moved < 0 && m_tShownBefore.load() == 0) ||
                        (moved == 0 && m_nState.load() == PLAY_PAUSED);
    if (!update) return;
    m_tShownBefore.store(shown);
    m_tShown.store(time);
    win::SYSTEMTIME st{}, before{};
    const time_t t = time, b = shown;
    if (!CCommonAPI::ConvertTimetToSystemtime(&st, &t)) return;
    const bool hadBefore = shown != 0 && CCommonAPI::ConvertTimetToSystemtime(&before, &b);
    if (st.wYear >= 2000 && m_ports.host) {
        m_ports.host->SetPaneFrameTime(st);
        // The search date is set only when the calendar day differs from the one shown before, or
        // when there was none.
        if (!hadBefore || before.wYear != st.wYear || before.wMonth != st.wMonth || before.wDay != st.wDay)
            m_ports.host->SetSearchDate(st);
        m_ports.host->SetViewTime(st);
    }
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        m_position = st;
    }
    m_tCurrent.store(ShownToCurrent(time));
}

// ---- requests ----

int CPlayEngine::GetRequestMode() const {
    const int all = m_bAllChannels.load() ? 1 : 0;
    const double speed = m_dSpeed.load();
    // The order of the tests decides: reverse play gives 1 at any speed, even at 8. Forward at 2,
    // all channels give 1 and a single one 0; from 4 upwards the mode is 2. The user level counts
    // only for the speeds left over, slow motion among them.
    if (m_nDirection.load() == 2) return 1;
    if (speed == 2.0) return all;
    if (speed >= 4.0) return 2;
    const int level = m_ports.store ? m_ports.store->GetUserLevel(m_nSite.load()) : 0;
    if (level == 3) return 0;
    if (level == 4) return ScreenMode() == SCREEN_BACKUP && all && SplitCount() > 1 ? 1 : 0;
    return all;
}

// -1 means that no sound is asked for. Sound needs forward play in a layout of one tile, and on
// the live screen also an active playback tile.
int CPlayEngine::GetAudioSite() const {
    if (m_nState.load() != PLAY_PLAYING || m_nDirection.load() != 1 || !PlaybackAudioOn() || SplitCount() != 1)
        return -1;
    if (ScreenMode() == SCREEN_LIVE && !(m_ports.store && m_ports.store->GetTileMap().GetPlaybackTile().active))
        return -1;
    return m_nSite.load();
}

void CPlayEngine::SendPlayRequest(int level) {
    if (!m_ports.transport || level <= 0) return;
    const int site = m_nSite.load();
    const uint32_t mask = m_bAllChannels.load() ? SiteMask(site) : m_dwMask.load();
    m_ports.transport->SendPlay343NoWait(site, m_tCurrent.load(), mask, static_cast<uint32_t>(GetRequestMode()),
                                         static_cast<uint32_t>(GetAudioSite()), level);
}

void CPlayEngine::SendBackupPlayRequest(int level) {
    if (!m_ports.backup || level <= 0) return;
    const bool all = m_bAllChannels.load();
    const uint32_t mask = all ? SiteMask(m_nSite.load()) : m_dwMask.load();
    // The pending count rises only when the backup worker took the request; otherwise no answer
    // would come to lower it again.
    if (m_ports.backup->PostRequest(m_tCurrent.load(), mask, all, GetRequestMode(), GetAudioSite(), level) &&
        m_ports.playout)
        m_ports.playout->AddPending(1);
}

bool CPlayEngine::IsRecorderConnectionValid() {
    return m_ports.transport && m_ports.transport->IsConnectionValid(m_nSite.load());
}

// Gives the index of the first tile with data in the minute of the position, or -1 with false.
// With a single channel chosen, only the selected tile is looked at.
bool CPlayEngine::FindChannelWithData(int* channel, bool selectedTileOnly) {
    if (channel) *channel = -1;
    if (!m_ports.host) return false;
    auto table = std::make_unique<CHANNEL_PLAY_INFO[]>(TILE_COUNT);
    m_ports.host->CopyPlayTable(table.get());
    win::SYSTEMTIME position;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        position = m_position;
    }
    if (position.wHour > 23 || position.wMinute > 59) return false;
    const int minute = position.wHour * 60 + position.wMinute;
    int first = 0, last = TILE_COUNT - 1;
    if (selectedTileOnly || m_dwMask.load() != kAllChannels) {
        first = last = SelectedTile();
        if (first < 0 || first >= TILE_COUNT) return false;
    }
    for (int t = first; t <= last; ++t) {
        if (table[t].hasData && PlayMinuteFlags(table[t], minute) > 0) {
            if (channel) *channel = t;
            return true;
        }
    }
    return false;
}

// ---- A/V sync ----

void CPlayEngine::PushVideo(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                            const media::tagFrameStamp& stamp, uint32_t codecClass, uint32_t streamFlag,
                            const uint8_t* payload) {
    // The length in the head includes the 24 info bytes. A shorter one is dropped here, as the
    // unsigned subtraction below would wrap to a huge size; a length of 1024 leaves 1000 payload
    // bytes.
    if (!m_ports.playout || site < 0 || head.length < kFrameInfoBytes) return;
    tagMediaFrame frame;
    frame.dwSite = static_cast<uint32_t>(site);
    frame.head = head;
    frame.info = info;
    frame.stamp = stamp;
    frame.dwStreamFlag = streamFlag;
    frame.dwUnchecked = codecClass;
    frame.dwPayloadSize = head.length - kFrameInfoBytes;
    frame.pPayload = payload;
    m_ports.playout->GetQueue().PushVideo(frame);
}

int CPlayEngine::PushAudio(int site, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                           const media::tagFrameStamp& stamp, uint32_t size, const uint8_t* payload, int split) {
    if (!m_ports.playout) return 0;
    return m_ports.playout->PushAudio(site, head, info, stamp, size, payload, split ? TRUE : FALSE) ? 1 : 0;
}

int CPlayEngine::GetPlayoutState() const { return m_ports.playout ? m_ports.playout->GetState() : 0; }

void CPlayEngine::StartPlayout() {
    if (m_ports.playout) m_ports.playout->Play();
}

media::tagFrameStamp CPlayEngine::GetVideoBackStamp() const {
    return m_ports.playout ? m_ports.playout->GetQueue().GetVideoBackStamp() : media::tagFrameStamp{};
}

int CPlayEngine::TileForSiteFrame(const media::tagFrameHeader& head, int site) const {
    const int tile = m_ports.playout ? m_ports.playout->TileForSiteFrame(head, site) : -1;
    // A pause holds the pictures on the screen, and with them the shown
    // time, at once: the answers still under way go to no tile, neither
    // shown nor queued for the play-out. A tile on the screen that shows no
    // recorded picture yet takes one, so that the pause has a picture to hold.
    if (tile < 0 || m_nState.load() != PLAY_PAUSED) return tile;
    const bool wantsPicture = m_ports.store && m_ports.store->GetTileMap().IsTileVisible(tile) && m_ports.host &&
                              !m_ports.host->TileShowsRecordedPicture(tile);
    return wantsPicture ? tile : -1;
}

win::BOOL CPlayEngine::IsPlayoutBacklogged(const media::tagFrameStamp& stamp) const {
    if (!m_bSync.load() || !m_ports.playout) return FALSE;
    CFrameQueue& queue = m_ports.playout->GetQueue();
    // One frame alone is no backlog. With two or more, the new stamp must lie at least 2001 ms
    // after the front one.
    if (queue.GetVideoCount() < 2) return FALSE;
    return m_ports.playout->StampDiffMs(queue.GetVideoFrontStamp(), stamp) >= 2001;
}

// A command of -1 asks about the present state, as Tick does; a real command is judged before the
// state has changed. A pending jump says no until a timed tick has passed.
win::BOOL CPlayEngine::CanSyncAudio(int site, int command) const {
    if (!m_ports.store || site < 0 || site >= MAX_SITES || !m_ports.store->GetSiteInfo(site)) return FALSE;
    if (m_ports.store->GetProtocol(site) != kProtocolTk || SelectedTile() < 0) return FALSE;
    const bool forward =
        command == PLAY_CMD_PLAY || (command == -1 && m_nState.load() == PLAY_PLAYING && m_nDirection.load() == 1);
    const double speed = m_dSpeed.load();
    return forward && (speed == 1.0 || speed == 2.0) && SplitCount() == 1 && !m_bJumpPending.load();
}

void CPlayEngine::SetAudioSync(win::BOOL on) {
    CAVPlayout* playout = m_ports.playout;
    if (!playout || !m_ports.store) return;
    if (on) {
        const int tile = SelectedTile();
        TILE_MAP_ENTRY entry{};
        // Without a camera on the selected tile nothing is touched: a play-out already running
        // goes on.
        if (tile < 0 || !m_ports.store->GetTileMap().GetTileEntry(tile, &entry) || entry.camera < 0) return;
        playout->Stop();
        if (m_ports.transport) {
            m_ports.transport->SetAudioListen(0);
            m_ports.transport->SetAudioTalk(0);
        }
        m_nAudioSite.store(entry.site);
        m_nAudioTile.store(tile);
        if (m_ports.video) m_ports.video->ClearFirstDecodable(tile);
        if (!m_bSync.load() && m_ports.store->GetProtocol(entry.site) != kProtocolQd) {
            const int kind = m_ports.transport ? m_ports.transport->GetStampKind(entry.site) : media::STAMP_KIND_CLOCK;
            playout->Begin(ScreenMode() == SCREEN_BACKUP ? PLAYOUT_BACKUP : PLAYOUT_RECORDER, kind,
                           CameraIsPal(entry.site, entry.camera), static_cast<int>(m_dSpeed.load()));
            m_bSync.store(true);
        }
        return;
    }
    if (!m_bSync.load()) return;
    playout->Stop();
    if (m_ports.video) m_ports.video->ClearFirstDecodable(m_nAudioTile.load());
    m_nAudioSite.store(-1);
    m_nAudioTile.store(-1);
    // With the stream flag down, the next tick opens a new stream instead of following on from
    // requests that were made for the play-out.
    ClearHistory();
    m_bStream.store(false);
    m_bSync.store(false);
}

void CPlayEngine::ResyncAudio(int kind, int command, double speed) {
    if (!m_bSync.load() || !m_ports.playout) return;
    bool end = false;
    switch (kind) {
    // The play-out itself decides whether it can carry on through a command; false hands the
    // pacing back to the timer.
    case RESYNC_COMMAND: end = !m_ports.playout->OnPlayCommand(command); break;
    case RESYNC_SPEED:
        if (speed == 1.0 || speed == 2.0) m_ports.playout->SetSpeed(static_cast<int>(speed));
        else end = true;
        break;
    default: end = true; break;
    }
    if (!end) return;
    SetAudioSync(FALSE);
    // Ticks arm no timer while sound is in step, so without this start an unstopped playback would
    // stand still after the hand-back.
    if (m_nState.load() != PLAY_STOPPED) StartPacingTimer(1);
}

// ---- result codes ----

void CPlayEngine::ShowResultMessage(int code, int context) {
    const PlayResultText text = LookUpPlayResult(code, context);
    // One box at a time: a result that comes while one is open shows nothing.
    if (text.key && m_ports.host && !m_bBoxOpen.exchange(true)) {
        m_ports.host->ShowMessage(text.key, text.defaultText);
        m_bBoxOpen.store(false);
        switch (text.context) {
        case RESULT_EVENT_SEARCH:
        case RESULT_LOG_SEARCH:
        case RESULT_BOOKMARK:
        case RESULT_PROTECT: m_ports.host->MarkSearchEnded(text.context); break;
        default: break;
        }
    }
    // Outside the block above on purpose of effect: a stopping code ends the playback even when
    // its box was held back by an open one.
    if (text.stops && context == RESULT_PLAYBACK) Stop(FALSE);
}

// ---- the ticks ----

int CPlayEngine::Request(bool backup, int kind, uint32_t time, uint32_t mask, bool all) {
    // Kind 0 opens a stream, 1 follows it forward and 2 in reverse. Tick reads the result as:
    // above 0 answered, 0 no answer in time, below 0 failed, which includes a port that is not
    // there.
    const int site = m_nSite.load();
    if (backup) {
        if (!m_ports.backup) return -1;
        return m_ports.backup->SendRequestAndWait(kind, time, mask, all, GetRequestMode(), GetAudioSite());
    }
    if (!m_ports.transport) return -1;
    switch (kind) {
    case 0: return m_ports.transport->SendPlay331(site, time, all ? kAllChannels : mask, all ? 1 : 0);
    case 1:
        return m_ports.transport->SendPlay343(site, time, mask, static_cast<uint32_t>(GetRequestMode()),
                                              static_cast<uint32_t>(GetAudioSite()));
    default: return m_ports.transport->SendPlay344(site, time, mask, static_cast<uint32_t>(GetRequestMode()));
    }
}

// Returns nothing about why the wait ended; the caller reads the flags and the state afterwards.
// Besides a frame or the end mark, a command, a shutdown, a lost connection or the time limit ends
// it. Messages are pumped meanwhile, so commands can arrive during the wait.
void CPlayEngine::AwaitFrameOrEnd(int startState) {
    IPlaybackTransport* transport = m_ports.transport;
    if (!transport) return;
    const int site = m_nSite.load();
    const win::DWORD start = win::ClockGetTickCount();
    win::ClockPumpWaitFor(
        [&] {
            // Frames that only finish an earlier answer are taken for this
            // one when nothing else follows them for a while.
            const bool onlyEarlier =
                m_bFrameReceived.load() && win::TickElapsed(win::ClockGetTickCount(), start) >= kEarlierAnswerMs;
            return m_bAnswered.load() || onlyEarlier || m_bEndMark.load() || m_nState.load() != startState ||
                   transport->IsShuttingDown() || !transport->IsConnectionValid(site);
        },
        kFrameAfterAnswerMs, 1);
}

// One pass sends one request, or several after a jump, and then arms the next tick, hands over to
// the play-out, pauses after a single step or stops. A pass that returns without any of these
// leaves the pacing to whoever changed the state or runs the play-out.
void CPlayEngine::Tick(bool backup) {
    // 1. Nothing to pace.
    const int startState = m_nState.load();
    if (m_nDirection.load() == 0 || startState == PLAY_PAUSED || startState == PLAY_STOPPED) return;
    if (m_bSync.load() && m_ports.playout) {
        const int playout = m_ports.playout->GetState();
        if (playout == PLAYOUT_PLAYING || playout == PLAYOUT_PAUSED) return;
    }
    // 2. This tick's stopwatch and mask.
    stopwatch::CStopwatch stopwatch = MakeClockStopwatch();
    // Started before the request, so that the time spent waiting for the answer can be taken off
    // the delay.
    stopwatch.Start();
    const int site = m_nSite.load();
    const bool all = m_bAllChannels.load();
    const uint32_t mask = all ? SiteMask(site) : m_dwMask.load();
    if (m_bMaskChanged.exchange(false)) m_bStream.store(false);

    // 3. The request, sent and awaited outside the engine's lock.
    bool hadStream;
    int direction;
    uint32_t time;
    {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        // Copied before the request because OnFrameStamp sets m_bStream when the answer comes.
        // Read later, it would be true for the opening picture as well, which has no earlier one
        // to be measured from.
        hadStream = m_bStream.load();
        direction = m_nDirection.load();
        time = m_tCurrent.load();
        ExpectAnswer(!backup);
    }
    int answer;
    if (hadStream) {
        answer = Request(backup, direction == 1 ? 1 : 2, time, mask, all);
    } else {
        ClearHistory();
        if (!backup && ScreenMode() == SCREEN_LIVE && m_ports.store && m_ports.store->GetConnectState(site) == 3 &&
            m_ports.transport)
            m_ports.transport->RequestLiveVideo(site);
        if (m_ports.host) m_ports.host->SetPaneBusy(true, true);
        m_bPaneBusy.store(true);
        answer = Request(backup, 0, time, mask, all);
        if (m_ports.host) m_ports.host->SetPaneBusy(false, false);
        m_bPaneBusy.store(false);
    }

    // 4. The answer. A recorder that gave its position before the pictures
    // has answered before the frame arrived: the frame (or the end of the
    // data) is still awaited. A recorder that did not answer in time is
    // asked again; the backup worker that did not is given up. A command
    // given while the request waited is carried out below instead.
    if (answer > 0 && !backup) AwaitFrameOrEnd(startState);
    const bool changed = m_nState.load() != startState;
    if (answer == 0 && !backup && !changed) {
        // The time has not moved, so the next tick asks for the same position again.
        StartPacingTimer(1);
        return;
    }
    // An answer without a frame means that the data has ended, and this stops the playback just as
    // a failed request does. A state changed during the wait gets past this test unless the
    // request failed.
    if (answer < 0 || (!changed && (answer == 0 || !m_bFrameReceived.load()))) {
        if (m_nState.load() != PLAY_STOPPED) {
            Stop(FALSE);
            if (backup && answer == 0 && m_ports.host) m_ports.host->PostViewResult(kNoRespond, 0);
        }
        return;
    }

    std::unique_lock<std::recursive_mutex> g(m_lock);
    // 5. A state that changed while the request waited.
    const int state = m_nState.load();
    if (state != startState) {
        ClearHistory();
        // The lock is recursive, so the unlock inside StartPlayOrReverse would not free it while
        // this level is still held.
        g.unlock();
        switch (state) {
        case PLAY_PLAYING: Play(); break;
        case PLAY_REVERSE: Reverse(); break;
        case PLAY_FIRST: First(); break;
        case PLAY_LAST: Last(); break;
        case PLAY_STOPPED: m_bStream.store(false); break;
        default: break;
        }
        return;
    }
    // The step has its picture; Pause ends it and stops the transport, so no further tick follows.
    if (state == PLAY_PREVIOUS || state == PLAY_NEXT || state == PLAY_FIRST || state == PLAY_LAST) {
        g.unlock();
        Pause();
        return;
    }

    // 6. The delay from the current channel's stamp distance.
    int channel;
    {
        std::lock_guard<std::mutex> s(m_stampLock);
        channel = m_nChannel;
    }
    // The picture that opened the stream has no distance, so the next request follows after 1 ms.
    int64_t d = hadStream ? StampDistance(channel, direction) : 0;
    const bool continuous = state == PLAY_PLAYING || state == PLAY_REVERSE;
    // The exchange stands last in the test, so the jump flag is used up only by a tick of running
    // play that really lacks a distance.
    if (d == 0 && hadStream && continuous && m_bJump.exchange(false)) {
        // After a jump: ask again until a frame with another stamp gives a distance.
        for (int i = 0; i < kRequestFramesTries && d == 0 && m_nState.load() == state; ++i) {
            {
                std::lock_guard<std::mutex> s(m_stampLock);
                // The picture at hand becomes the starting point, so the next frame with another
                // stamp gives the distance.
                if (channel >= 0 && channel < kChannels) m_previous[channel] = m_current[channel];
            }
            g.unlock();
            ExpectAnswer(!backup);
            const int again = Request(backup, direction == 1 ? 1 : 2, m_tCurrent.load(), mask, all);
            if (again > 0 && !backup) AwaitFrameOrEnd(state);
            g.lock();
            if (again <= 0 || !m_bFrameReceived.load()) break;
            {
                std::lock_guard<std::mutex> s(m_stampLock);
                channel = m_nChannel;
            }
            d = StampDistance(channel, direction);
        }
    }
    int64_t delay;
    const double speed = m_dSpeed.load();
    // Taken after the repeated requests, so their waiting time is subtracted too.
    const int64_t elapsed = static_cast<int64_t>(stopwatch.GetElapsedSeconds() * 1000.0);
    const bool synchronised = m_bSync.load() && direction == 1;
    // The pacing owed to the current channel: the time of the steps since
    // its previous stamp was taken. Its previous stamp is taken below, so
    // its count starts again; the others' go on.
    int64_t owed = 0;
    if (!synchronised) {
        std::lock_guard<std::mutex> s(m_stampLock);
        // Say channel 0 paces a step with 10 ms elapsed and a delay of 30: the counter of channel
        // 1 grows by 10 here and by 30 in AdvanceCounters. If channel 1 paces the next step with a
        // distance of 100 and again 10 elapsed, the delay is 100 - 10 - 40 = 50.
        if (channel >= 0 && channel < kChannels) owed = m_counter[channel];
        for (int c = 0; c < kChannels; ++c) m_counter[c] = c == channel ? 0 : m_counter[c] + elapsed;
    }
    if (synchronised || d == 0) {
        delay = 1;
    } else {
        // A positive speed divides and a negative one multiplies: a distance of 100 ms becomes 50
        // at speed 2 and 200 at speed -2.
        const double scaled = speed > 0 ? std::llabs(d) / speed : std::llabs(d) * std::fabs(speed);
        delay = static_cast<int64_t>(scaled) - elapsed - owed;
    }

    // 7. Clamp.
    if (delay <= 0) {
        delay = 1;
    } else if (delay > 1000) {
        // Longer waits are kept only within the limit of their speed. At speed 1, 1500 ms stays
        // and 2500 becomes 1000; at speed 4, 1500 becomes 800; at -4, 4500 stays. From 60001 ms
        // on, the gap is skipped with a delay of 1.
        const bool keep = (speed == 1.0 && delay <= 2000) || (speed == -2.0 && delay <= 3000) ||
                          (speed == -4.0 && delay <= 5000) || (speed == -8.0 && delay <= 10000);
        if (!keep) delay = delay < 60001 ? (speed > 1.0 ? 800 : 1000) : 1;
    }

    // 8. The next tick, or the play-out takes over.
    {
        std::lock_guard<std::mutex> s(m_stampLock);
        // Only now, with the distance worked out, does the current stamp become the previous one;
        // done earlier, the distance would be 0.
        if (channel >= 0 && channel < kChannels) m_previous[channel] = m_current[channel];
    }
    g.unlock();
    if (!m_bSync.load() && CanSyncAudio(site, -1)) SetAudioSync(TRUE);
    // A stop may have come while the lock was free, and arming the timer now would bring the
    // playback back to life.
    if (m_nState.load() == PLAY_STOPPED) return;
    if (!m_bSync.load()) {
        if (m_bJumpPending.exchange(false)) delay = 1000;
        // Counted before the timer starts, so that the next tick finds the counters complete.
        AdvanceCounters(channel, delay);
        StartPacingTimer(static_cast<win::UINT>(delay));
    } else {
        m_nDelay.store(static_cast<int>(delay));
        // No timer is armed on this path. One request goes out without waiting, and its frames
        // feed the play-out, which then keeps the pace.
        if (backup) SendBackupPlayRequest(1);
        else SendPlayRequest(1);
    }
}

}  // namespace orvik
