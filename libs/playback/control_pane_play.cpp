// The play buttons, the speed slider and the two audio buttons of the pane.
#include "libs/playback/control_pane_wnd.h"

#include "platform/win/clock.h"
#include "platform/win/win_time.h"

namespace playback {

namespace {

// The result indexes m_playButtons, whose order is that of kPlayCommands in control_pane_wnd.cpp,
// so a reordered button row needs this table changed too. Codes outside the range from Play to
// Last give -1, which stands for no button.
int ButtonIndexOf(int code) {
    static constexpr int kIndexOfCode[PANE_CMD_LAST + 1] = {-1, 3, 2, 4, 5, 6, 1, 0, 7};
    return code >= PANE_CMD_PLAY && code <= PANE_CMD_LAST ? kIndexOfCode[code] : -1;
}

// Indexed by the speed slider's position, 0 to 6, which OnSpeed checks first. Position 3 is the
// middle entry, "1"; each step up doubles the speed and each step down halves it.
const char* const kSpeedTexts[7] = {"1/8", "1/4", "1/2", "1", "2", "4", "8"};

// A recorder time (seconds since 1970) as the PC's local calendar time.
bool ToLocalTime(int32_t seconds, win::SYSTEMTIME* local) {
    // Each conversion runs only if the one before it succeeded. On false the caller must not use
    // the result.
    win::FILETIME utc{}, wall{};
    return win::UnixSecondsToFileTime(seconds, &utc) && win::FileTimeToLocalFileTime(&utc, &wall) &&
           win::FileTimeToSystemTime(&wall, local);
}

}  // namespace

// Posted just before a play, audio or talk command, so that the host knows which camera the
// command is for when it arrives. The value is -1 while Select all is checked, and also when no
// camera is shown, since m_nCamera is then -1 itself.
void CControlPaneWnd::PostChannelSelection() {
    const bool all = m_selectAll.GetCheck() == ui::BST_CHECKED;
    Notify(WM_PANE_COMMAND, PANE_CMD_CHANNEL, all ? -1 : m_nCamera);
}

// First and Last set the pane's time to the day's first or last recorded
// time of the selected channel (Last one minute earlier, so that playback
// starts inside the recording). A time that does not lie on the pane's day
// leaves the time as it is.
void CControlPaneWnd::JumpToRecording(bool last) {
    if (!m_info.table) return;
    const CHANNEL_PLAY_INFO& record = m_info.table->channel[m_nChannel];
    win::SYSTEMTIME local{};
    if (!ToLocalTime(last ? record.lastTime : record.firstTime, &local)) return;
    // The comparison comes after the conversion to local time, because m_time is a local time too.
    // A recording that begins late on one day in UTC may belong to the next day here.
    if (local.wYear != m_time.wYear || local.wMonth != m_time.wMonth || local.wDay != m_time.wDay) return;
    m_time.wHour = local.wHour;
    m_time.wMinute = local.wMinute;
    m_time.wSecond = local.wSecond;
    // The test keeps the unsigned minute from wrapping below 0, and the hour is not touched:
    // 14:23:10 becomes 14:22:10, while 14:00:10 stays as it is.
    if (last && m_time.wMinute > 0) --m_time.wMinute;
    ShowTime();
    // The 1 tells this jump from the spin buttons and the table's cursor, which post the same
    // message with 0.
    Notify(WM_PANE_SET_TIME, TimeParam(), 1);
    m_timeTable.SetCursorMinute(m_time.wHour * 60 + m_time.wMinute);
}

// Play shows pressed while playing, Back while playing backward, Pause for
// every other button but Stop.
void CControlPaneWnd::ShowPlayLooks(int code) {
    // Remembered so that OnPlayButton and EnableControls can put the same look back later. Code 0,
    // set when the mode or the play state is reset, leaves all the buttons released.
    m_nPressedLook = code;
    int pressed = -1;
    if (code == PANE_CMD_PLAY || code == PANE_CMD_BACK) pressed = ButtonIndexOf(code);
    else if (code != 0 && code != PANE_CMD_STOP) pressed = ButtonIndexOf(PANE_CMD_PAUSE);
    for (int i = 0; i < kPlayButtonCount; ++i) m_playButtons[i].SetCheck(i == pressed ? 1 : 0);
}

// The date and time entry: the Date button and the three spin buttons.
void CControlPaneWnd::SetEntryEnabled(bool enable) {
    if (enable) {
        // Enabling follows the rules of the controls' enable state.
        if (!m_bEnabled) return;
        // The same rule as in EnableControls, so change both together. The Date button is locked
        // when mode and search kind are both non-zero, and for site class 1 when the search kind
        // is 0.
        bool date = !(m_nMode != 0 && m_nSearchKind != 0) && !(m_nSiteClass == SITE_CLASS_1 && m_nSearchKind == 0);
        m_dateButton.EnableWindow(date);
        m_hourSpin.EnableWindow(TRUE);
        m_minuteSpin.EnableWindow(m_nSiteClass != SITE_CLASS_1);
        m_secondSpin.EnableWindow(TRUE);
        return;
    }
    // Locking needs no look at m_bEnabled: it applies in any state, and so EnableControls can call
    // it last to override what it has just enabled.
    m_dateButton.EnableWindow(FALSE);
    m_hourSpin.EnableWindow(FALSE);
    m_minuteSpin.EnableWindow(FALSE);
    m_secondSpin.EnableWindow(FALSE);
}

void CControlPaneWnd::OnPlayButton(int code) {
    if (!m_bInitialised) return;
    switch (code) {
    // The jump posts its new time before the command itself is posted below, so the host has the
    // time first.
    case PANE_CMD_FIRST: JumpToRecording(false); break;
    case PANE_CMD_LAST: JumpToRecording(true); break;
    case PANE_CMD_PLAY:
    case PANE_CMD_BACK:
    case PANE_CMD_PAUSE:
    case PANE_CMD_STOP: {
        // Only a command that would change nothing is dropped. Stop while paused still goes
        // through, and so does a second Pause, as do First, Last, Previous and Next in any state.
        const bool ignored = (code == PANE_CMD_PLAY && m_nPlayState == PLAY_STATE_FORWARD) ||
                             (code == PANE_CMD_BACK && m_nPlayState == PLAY_STATE_BACKWARD) ||
                             ((code == PANE_CMD_PAUSE || code == PANE_CMD_STOP) && m_nPlayState == PLAY_STATE_STOPPED);
        if (ignored) {
            ShowPlayLooks(m_nPressedLook);  // a click may have pressed the button
            return;
        }
        break;
    }
    default: break;
    }
    ShowPlayLooks(code);
    // First, Last, Previous and Next fall into the last branch and leave the pane paused, which
    // matches the Pause look that ShowPlayLooks gives them.
    if (code == PANE_CMD_PLAY) m_nPlayState = PLAY_STATE_FORWARD;
    else if (code == PANE_CMD_BACK) m_nPlayState = PLAY_STATE_BACKWARD;
    else if (code == PANE_CMD_STOP) m_nPlayState = PLAY_STATE_STOPPED;
    else m_nPlayState = PLAY_STATE_PAUSED;
    SetEntryEnabled(m_nPlayState == PLAY_STATE_STOPPED);
    // EnableControls reads this to decide whether Select all follows the enable state in search
    // kind 1.
    m_nLastCommand = code;

    PostChannelSelection();
    Notify(WM_PANE_COMMAND, static_cast<win::WPARAM>(code), 0);
    // Must come after m_nPlayState is set, since AudioState hands the play state to the audio
    // rules.
    WorkOutAudio();
}

void CControlPaneWnd::OnSpeed() {
    const int pos = m_speedSlider.GetPos();
    // A scroll message may arrive without a new position; comparing with the last one keeps the
    // host from getting the same speed twice.
    if (pos < 0 || pos > 6 || pos == m_nSpeedPos) return;
    m_nSpeedPos = pos;
    m_speedBox.SetWindowText(kSpeedTexts[pos]);
    WorkOutAudio();
    Notify(WM_PANE_COMMAND, PANE_CMD_SPEED, pos);
}

// Bundles what the audio rules look at. It holds a pointer to m_camera, not a copy, so use it at
// once and do not keep it.
PaneAudioState CControlPaneWnd::AudioState() const {
    return PaneAudioState{&m_camera, IsCameraShown(), m_nPlayState, m_nSearchKind, m_nTilesPerPage, m_nSpeedPos};
}

// The two flags record what the host was last told. WorkOutFirstAudio compares against them to
// post changes only, so audio commands have to go through here.
void CControlPaneWnd::SwitchAudio(int code, bool on) {
    if (code == PANE_CMD_PLAYBACK_AUDIO) m_bPlaybackAudioOn = on;
    else if (code == PANE_CMD_LISTEN) m_bListenOn = on;
    Notify(WM_PANE_COMMAND, static_cast<win::WPARAM>(code), on ? 1 : 0);
}

void CControlPaneWnd::OnAudioClick() {
    const win::DWORD now = win::ClockGetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms. An ignored click does not renew m_lastAudioClick, so the gap counts from the
    // last accepted click.
    if (m_lastAudioClick && now - *m_lastAudioClick < kAudioClickGapMs) {
        m_audioButton.SetCheck(m_bAudioPressed ? 1 : 0);  // a click may have pressed it
        return;
    }
    m_lastAudioClick = now;
    m_bAudioPressed = !m_bAudioPressed;
    m_audioButton.SetCheck(m_bAudioPressed ? 1 : 0);
    PostChannelSelection();
    // One button serves two sounds; the context found by the last WorkOutFirstAudio decides which
    // of them the click switches.
    SwitchAudio(m_nAudioContext == AUDIO_CONTEXT_LISTEN ? PANE_CMD_LISTEN : PANE_CMD_PLAYBACK_AUDIO, m_bAudioPressed);
    if (m_nAudioContext == AUDIO_CONTEXT_LISTEN) WorkOutAudio();
}

void CControlPaneWnd::OnTalkClick() {
    m_bTalkPressed = !m_bTalkPressed;
    m_talkButton.SetCheck(m_bTalkPressed ? 1 : 0);
    PostChannelSelection();
    Notify(WM_PANE_COMMAND, PANE_CMD_TALK, m_bTalkPressed ? 1 : 0);
}

// Call this after a change to anything AudioState reads: camera, play state, search kind, tiles
// per page or speed.
void CControlPaneWnd::WorkOutAudio() {
    WorkOutFirstAudio();
    WorkOutTalk();
}

// Brings the button and the two sounds into line with the context. A second call with nothing
// changed posts nothing.
void CControlPaneWnd::WorkOutFirstAudio() {
    const int context = FirstAudioContext(AudioState());
    if (context == AUDIO_CONTEXT_NONE) {
        m_audioButton.EnableWindow(FALSE);
        // m_bAudioPressed is kept, so the sound comes back by itself when the button is offered
        // again for the same camera.
        if (m_bPlaybackAudioOn) SwitchAudio(PANE_CMD_PLAYBACK_AUDIO, false);
        if (m_bListenOn) SwitchAudio(PANE_CMD_LISTEN, false);
        m_nAudioContext = AUDIO_CONTEXT_NONE;
        return;
    }
    // Offered for another camera than before: it starts released.
    if (m_nCamera != m_nAudioCamera) {
        m_nAudioCamera = m_nCamera;
        m_bAudioPressed = false;
    }
    m_audioButton.EnableWindow(TRUE);
    m_audioButton.SetCheck(m_bAudioPressed ? 1 : 0);
    // The sound of the other context goes off before the new one goes on, so the two do not
    // overlap. With the button pressed and listening on, a change to playback posts listen 0, then
    // playback audio 1.
    if (context == AUDIO_CONTEXT_LISTEN && m_bPlaybackAudioOn) SwitchAudio(PANE_CMD_PLAYBACK_AUDIO, false);
    if (context == AUDIO_CONTEXT_PLAYBACK && m_bListenOn) SwitchAudio(PANE_CMD_LISTEN, false);
    if (!m_bAudioPressed) {
        if (m_bPlaybackAudioOn) SwitchAudio(PANE_CMD_PLAYBACK_AUDIO, false);
        if (m_bListenOn) SwitchAudio(PANE_CMD_LISTEN, false);
    } else if (context == AUDIO_CONTEXT_LISTEN && !m_bListenOn) {
        SwitchAudio(PANE_CMD_LISTEN, true);
    } else if (context == AUDIO_CONTEXT_PLAYBACK && !m_bPlaybackAudioOn) {
        SwitchAudio(PANE_CMD_PLAYBACK_AUDIO, true);
    }
    m_nAudioContext = context;
}

void CControlPaneWnd::WorkOutTalk() {
    const bool offered = TalkOffered(AudioState());
    if (offered) {
        // Talk never carries over: a first offer or another camera starts it released, and the
        // host is told so even if it was off already.
        if (!m_bTalkOffered || m_nCamera != m_nTalkCamera) {
            m_bTalkPressed = false;
            m_talkButton.SetCheck(0);
            Notify(WM_PANE_COMMAND, PANE_CMD_TALK, 0);
        }
        m_talkButton.EnableWindow(TRUE);
        m_nTalkCamera = m_nCamera;
    } else if (m_bTalkOffered) {
        m_bTalkPressed = false;
        m_talkButton.SetCheck(0);
        m_talkButton.EnableWindow(FALSE);
        Notify(WM_PANE_COMMAND, PANE_CMD_TALK, 0);
    } else {
        m_talkButton.EnableWindow(FALSE);
    }
    // Set last, because the branches above compare with the offer of the previous call.
    m_bTalkOffered = offered;
}

}  // namespace playback
