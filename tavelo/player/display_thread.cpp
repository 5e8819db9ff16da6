/*
 * Carries out the viewer's playback commands, looks after the state they act on, and draws or
 * copies out the last kept picture. Attach supplies the owner and decoders, and InitInstance sizes
 * the buffers; both must come before any playback. Thread messages then reach OnThreadMessage, and
 * OnCommand turns a command into a direction, step flags and an armed timer, whose ticks do the
 * playing on another thread. For that reason the open file and the picture buffers are guarded by
 * m_lock, and the playing and step flags are atomic.
 */
#include "tavelo/player/display_thread.h"

#include "tavelo/core/open_failure.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace tavelo {
namespace {

constexpr uint32_t kMpeg4WorkBytes = 1216513;
constexpr int kMpeg4RgbOption = 1;  // the MPEG-4 wrapper's option word for 24-bit output

}  // namespace

CDisplayThread::CDisplayThread() : CDisplayThread(DisplayThreadServices{}) {}

// The stopwatch is built from m_services, not from the parameter, which has already been moved
// from. This relies on m_services being declared before m_stopwatch in the class.
CDisplayThread::CDisplayThread(DisplayThreadServices services)
    : m_services(std::move(services)),
      m_stopwatch(m_services.frequency && m_services.counter
                      ? stopwatch::CStopwatch(m_services.frequency, m_services.counter)
                      : stopwatch::CStopwatch()) {
    m_audio = m_services.audio ? std::move(m_services.audio) : std::make_unique<CViewerAudioPlayer>();
}

CDisplayThread::~CDisplayThread() {
    // The thread must be gone before the members it uses.
    if (m_hThread) QuitAndJoin(10000);
}

win::BOOL CDisplayThread::Attach(IViewerWindow* owner) {
    m_pOwner = owner;
    m_queue.SetOwner(owner);
    m_keyFrames.SetOwner(owner);
    for (auto& d : m_mpeg4) {
        d = std::make_unique<media::CMpeg4Decoder>();
        d->Open();
    }
    // Needs all four decoders to exist, so it follows the loop.
    m_mpeg4[0]->LinkSubDecoders(m_mpeg4[1].get(), m_mpeg4[2].get(), m_mpeg4[3].get());
    m_h264 = std::make_unique<CViewerH264Decoder>();
    m_h264->Open();
    m_mjpeg = std::make_unique<CViewerMjpegDecoder>();
    m_mjpeg->Open();
    // The window sets 24-bit output once the worker runs.
    m_h264->SetOutputFormat(VIEWER_PICTURE_BGR24);
    m_mjpeg->SetOutputFormat(VIEWER_PICTURE_BGR24);
    return TRUE;
}

win::BOOL CDisplayThread::InitInstance() {
    m_picture.assign(kViewerPictureBytes, 0);
    m_kept.assign(kViewerPictureBytes, 0);
    m_scratch.assign(kViewerPictureBytes, 0);
    m_work.assign(kViewerPictureBytes + 4, 0);  // a payload padded to whole words
    m_mpeg4Work.assign(std::max<uint32_t>(kMpeg4WorkBytes, media::kQuadScratchSize), 0);
    m_audioWork.assign(CViewerAudioRecord::kPayloadRoom, 0);
    m_dwRecordIndex = 0;
    m_nFileType = -1;
    return TRUE;
}

int CDisplayThread::ExitInstance() {
    {
        // The inner block ends the lock before the base class finishes the exit.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_bPlaying = false;
        if (m_pOwner) m_pOwner->KillTimer();
        m_file.Close();
        m_reader.reset();
        m_avi.Reset();
        ReopenAudioOutput();
        m_picture = {};
        m_aviSample = {};
        m_aviAudio = {};
        // An empty m_kept makes DrawPicture and CopyKeptPicture do nothing, even though
        // m_bHasKeptPicture may still be set.
        m_kept = {};
        m_scratch = {};
        m_work = {};
        m_mpeg4Work = {};
    }
    return win::CWorkerThread::ExitInstance();
}

void CDisplayThread::PostSelf(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    PostThreadMessage(msg, wParam, lParam);
}

void CDisplayThread::OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case WM_VIEWER_OPEN_EXP: OnOpenExp(); break;
    case WM_VIEWER_OPEN_AVI: OnOpenAvi(); break;
    case WM_VIEWER_COMMAND: OnCommand(int(wParam), lParam); break;
    case WM_VIEWER_OPEN_JPG: OnOpenJpg(); break;
    default: break;
    }
}

void CDisplayThread::Wait(win::DWORD ms) {
    if (m_services.sleep) m_services.sleep(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CDisplayThread::Message(const char* key, int action) {
    if (m_pOwner) m_pOwner->ShowMessage("MESSAGE", key, action);
}

void CDisplayThread::RefuseOpen() {
    // The reason is worked out from the file name, so this must come before ForgetFile drops that
    // name.
    const char* why = OpenFailureKey(OpenFailureOf(m_pOwner->GetFileName()));
    m_pOwner->ForgetFile();
    Message(why ? why : "INVALIDE", VIEWER_ACTION_STOP);
}

void CDisplayThread::ReopenAudioOutput() { m_audio->ResetOutput(8000, 16, TRUE); }

void CDisplayThread::StartPlaying(win::DWORD delayMs) {
    // Set before the timer is armed, because the first tick may run on the timer's thread almost
    // at once.
    m_bPlaying = true;
    m_pOwner->StartTimer(delayMs);
}

void CDisplayThread::ResetAudioChain() {
    m_dwAudioLink = 0;
    // The held bytes stay in m_accum, but with a zero length they no longer count.
    m_dwAccumLength = 0;
}

win::BOOL CDisplayThread::CloseFile() {
    if (m_mpeg4[0]) m_mpeg4[0]->ResetSync(TRUE);
    // Runs while the reader still exists, since it rewinds it; the reader is destroyed below.
    ResetPlayback();
    m_nFileType = -1;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_file.Close();
        m_reader.reset();
        m_avi.Reset();
        if (m_pOwner) m_pOwner->Shared().bFileOpen = false;
    }
    m_bAudioPresent = false;
    m_nShownWidth = m_nShownHeight = 0;
    m_dwAudioTarget = m_dwAudioHighWater = 0;
    m_bHasKeptPicture = false;
    // The lock is already released here, so other threads are not held up during the pause.
    Wait(100);
    return TRUE;
}

void CDisplayThread::DropKeptPicture() { m_bHasKeptPicture = false; }

// Stops playback but leaves the file open and the kept picture in place, so a seek can still
// redraw it. CloseFile and the stop command drop that picture themselves.
void CDisplayThread::ResetPlayback() {
    // Cleared before the timer is killed, so a tick that tests the flag from here on finds
    // playback off and has no reason to re-arm.
    m_bPlaying = false;
    m_bAudioPaused = false;
    m_bStepForward = false;
    m_bStepBackward = false;
    if (m_pOwner) m_pOwner->KillTimer();
    m_queue.Flush();
    ReopenAudioOutput();
    if (m_pOwner) m_pOwner->Shared().nDirection = 0;
    ClearLinks();
    m_keyFrames.Clear();
    m_lastShown = {};
    m_firstAudio = {};
    m_audioRepeats.Reset();
    m_bCutShort = false;
    m_dwRecordIndex = 0;
    m_bFirstPicture = false;
    m_dwAccumLength = 0;
    if (m_mpeg4[0]) m_mpeg4[0]->ResetSync(FALSE);
    ResetAviPlayback();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_reader) m_reader->Rewind();  // restarts the kind-4 counter repairs with the chains
}

void CDisplayThread::AbortFile() {
    // Posted rather than called, so it runs when the worker next takes a message. Once CloseFile
    // has set the type to -1, that stop resets playback again but skips SeekToHead.
    PostSelf(WM_VIEWER_COMMAND, VCMD_STOP, 0);
    m_pOwner->ForgetFile();
    m_pOwner->EnablePlayButtons(false);
    CloseFile();
    m_pOwner->RepaintVideoSurface();
    m_pOwner->SetPosition(0);
}

void CDisplayThread::OnCommand(int code, win::LPARAM argument) {
    // Codes outside 1 to 12 are dropped before m_nLastCommand changes.
    if (code < VCMD_PLAY || code > VCMD_REDRAW || !m_pOwner) return;
    m_nLastCommand = code;
    CViewerSharedFields& shared = m_pOwner->Shared();
    const bool open = m_nFileType.load() != -1;
    switch (code) {
    case VCMD_PLAY:
        shared.nDirection = 0;
        ClearLinks();
        if (open) StartPlaying(1);
        break;
    case VCMD_REVERSE:
        shared.nDirection = 1;
        ClearLinks();
        ResetAudioChain();
        if (open) StartPlaying(1);
        break;
    case VCMD_PAUSE:
        m_pOwner->KillTimer();
        DrawPicture(m_nKeptWidth, m_nKeptHeight, false);
        // Tests the flag before it is cleared below; the other way round, the audio would never be
        // paused.
        if (m_bPlaying) {
            m_audio->waveOutPause();
            m_bAudioPaused = true;
        }
        m_bPlaying = false;
        break;
    case VCMD_STOP:
        ResetPlayback();
        if (m_nFileType == 0) SeekToHead();
        m_bHasKeptPicture = false;
        break;
    case VCMD_STEP_FORWARD:
        m_bStepForward = true;
        // Forward playback already under way keeps its timer and links. When paused or running in
        // reverse, the direction is set, the links are zeroed and the timer is started.
        if (open && !(m_bPlaying && shared.nDirection == 0)) {
            shared.nDirection = 0;
            ClearLinks();
            StartPlaying(1);
        }
        break;
    case VCMD_STEP_BACKWARD:
        m_bStepBackward = true;
        ResetAudioChain();
        if (open && !(m_bPlaying && shared.nDirection == 1)) {
            shared.nDirection = 1;
            ClearLinks();
            StartPlaying(1);
        }
        break;
    case VCMD_FIRST:
    case VCMD_LAST:
    case VCMD_SEEK: {
        if (!open) break;
        // Must precede the lines below, because it clears the record index, the direction and both
        // step flags.
        ResetPlayback();
        // With 500 records, First gives 0 and Last gives 500, the position after the final record,
        // which is why Last goes on to step backward.
        const uint32_t target = code == VCMD_FIRST  ? 0
                                : code == VCMD_LAST ? shared.dwRecordCount.load()
                                                    : uint32_t(argument);
        if (!SeekRecord(target)) break;
        m_dwRecordIndex = target;
        // The new position is already stored, but playback is not started while the window waits
        // for a scan.
        if (shared.bWaitingForScan) break;
        // A plain seek sets neither step flag and simply plays forward from its target.
        if (code == VCMD_FIRST) m_bStepForward = true;
        if (code == VCMD_LAST) m_bStepBackward = true;
        shared.nDirection = code == VCMD_LAST ? 1 : 0;
        ClearLinks();
        StartPlaying(1);
        break;
    }
    case VCMD_CHECK_ON: m_bChecksOn = true; break;
    case VCMD_CHECK_OFF:
        m_bChecksOn = false;
        ClearLinks();
        break;
    case VCMD_REDRAW: DrawPicture(m_nKeptWidth, m_nKeptHeight, false); break;
    default: break;
    }
}

void CDisplayThread::DrawPicture(int width, int height, bool keep, int barRows) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (keep) {
        // A picture of 2592 x 1952 needs 15178752 bytes and fits in 15178753; one more row needs
        // 15186528 and is refused. A refused picture is not drawn, and the earlier kept one stays.
        if (size_t(width) * size_t(height) * 3 > m_picture.size()) return;
        m_pOwner->DrawPicture(m_picture.data(), width, height);
        // The picture becomes the kept one; the next decodes into the old.
        std::swap(m_picture, m_kept);
        m_nKeptWidth = width;
        m_nKeptHeight = height;
        m_nKeptBarRows = barRows;
        m_bHasKeptPicture = true;
        return;
    }
    // Redrawing uses the stored size and ignores the width and height passed in.
    if (m_bHasKeptPicture && !m_kept.empty()) m_pOwner->DrawPicture(m_kept.data(), m_nKeptWidth, m_nKeptHeight);
}

bool CDisplayThread::CopyKeptPicture(std::vector<uint8_t>& out, int* width, int* height, bool withBars) {
    // Held through the copy, since DrawPicture may swap m_kept from another thread.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_bHasKeptPicture || m_kept.empty() || m_nKeptWidth <= 0 || m_nKeptHeight <= 0) return false;
    const int bars = withBars ? 0 : m_nKeptBarRows;
    // For a kept 640 x 480 picture with 60 bar rows and withBars false, 360 rows remain. The copy
    // skips 60 * 1920 = 115200 bytes and takes 691200. On a false return, the outputs are left
    // untouched.
    const int rows = m_nKeptHeight - 2 * bars;
    if (rows <= 0) return false;
    const size_t row = size_t(m_nKeptWidth) * 3;
    const uint8_t* first = m_kept.data() + size_t(bars) * row;
    out.assign(first, first + size_t(rows) * row);
    *width = m_nKeptWidth;
    *height = rows;
    return true;
}

}  // namespace tavelo
