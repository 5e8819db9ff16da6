/*
 * Carries the playback engine's calls to the main frame, its tabs and the display. Most window
 * work is handed to m_gate as a closure, while several pane and view notices are posted straight
 * to a window handle once the gate is found open. Closures look up the view and its pages when
 * they run and do nothing if one is absent. The picture mark and the tile table are read directly
 * on the caller's thread.
 */
#include "orvik/ui/frame_playback_host.h"

#include <cstring>
#include <memory>

#include "common/tile_records/tile_records.h"
#include "libs/playback/playback.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "orvik/media/pipeline/multi_window_output.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/data_select_dlg.h"
#include "orvik/ui/main_frame.h"
#include "platform/ui/modal_service.h"

namespace orvik {

namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

std::u16string Ascii(const char* text) {
    std::u16string out;
    // Going through unsigned char prevents sign extension where char is signed: the byte 0xE9
    // becomes 0x00E9, not 0xFFE9. A null text gives an empty string.
    for (; text && *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

}  // namespace

win::HWND CFramePlaybackHost::PaneWindow() const {
    // Without a view the handle is empty, which the callers test before they send or post.
    const CChildView* view = m_frame.m_pView;
    return view ? view->GetPaneWnd() : win::HWND{};
}

// ---- the playback pane ----

void CFramePlaybackHost::SetPaneFrameTime(const win::SYSTEMTIME& time) {
    // The time is captured by value, because the caller's object may be gone when the closure
    // runs.
    m_gate.Post([time] { DLL_SetFrameTime(time); });
}

void CFramePlaybackHost::PostPaneResetPlayState() {
    if (m_gate.IsClosed()) return;
    // Posting returns without waiting for the pane to handle the message.
    if (const win::HWND pane = PaneWindow()) win::PostMessage(pane, WM_PANE_RESET_PLAY_STATE, 0, 0);
}

// With send false the message is queued and the caller goes on. With send true SendMessage is
// used, which returns only after the pane has handled it. Either way lParam is 1 for busy and 0
// for idle.
void CFramePlaybackHost::SetPaneBusy(bool busy, bool send) {
    const win::HWND pane = PaneWindow();
    if (!pane) return;
    if (!send) {
        if (!m_gate.IsClosed()) win::PostMessage(pane, WM_PANE_BUSY, 0, busy ? 1 : 0);
        return;
    }
    m_gate.Run([pane, busy] { win::SendMessage(pane, WM_PANE_BUSY, 0, busy ? 1 : 0); });
}

// ---- boxes and dialogs ----

void CFramePlaybackHost::ShowMessage(const char* key, const char16_t* defaultText) {
    // Key and default become owned strings before the gate is entered, so the closure holds none
    // of the caller's pointers. A null default turns into an empty text.
    const std::u16string section = u"MESSAGE", name = Ascii(key), fallback = defaultText ? defaultText : u"";
    m_gate.Run([this, section, name, fallback] { ui::AfxMessageBox(Q(m_frame.m_text.Text(section, name, fallback))); });
}

int CFramePlaybackHost::RunDataSelectDialog(int count) {
    return m_gate.Call(
        [this, count] {
            // The dialog is built inside the closure, so its window is created on the thread that
            // runs it. Cancelling gives -1, the same value that is passed to the gate as its last
            // argument.
            CDataSelectDlg dialog(&m_frame, m_frame.m_text);
            dialog.m_nCount = count;
            return dialog.DoModal() == ui::IDOK ? dialog.m_nSelected : -1;
        },
        -1);
}

int CFramePlaybackHost::RunDstDialog() {
    return m_gate.Call([this] { return m_frame.RunDstDialog(); }, 0);
}

// The answer has moved the play position already; the frame keeps it for
// the smart page, whose search start follows the pass that was chosen.
void CFramePlaybackHost::NoteDstChoice(int answer) { m_frame.NoteRepeatedHourChoice(answer); }

bool CFramePlaybackHost::IsRepeatedHour(const win::SYSTEMTIME& localTime) { return IsInRepeatedHour(localTime); }

// ---- the search tabs ----

void CFramePlaybackHost::EnableSearchTabs(bool enable) {
    m_gate.Post([this, enable] {
        // Tested here and not before posting, since the view can go away between the two.
        if (m_frame.m_pView) m_frame.m_pView->EnableSearchTabs(enable ? TRUE : FALSE);
    });
}

void CFramePlaybackHost::EnableSmartSearchButton(bool enable) {
    m_gate.Post([this, enable] {
        CTabDlg* panel = m_frame.m_pView ? m_frame.m_pView->GetTabDlg() : nullptr;
        // A missing view, panel or page each ends in a null pointer, and the request is dropped.
        if (ITabSmartPage* smart = panel ? panel->GetSmartTab() : nullptr)
            smart->EnableSearchButton(enable ? TRUE : FALSE);
    });
}

void CFramePlaybackHost::SetSearchDate(const win::SYSTEMTIME& date) {
    m_gate.Post([this, date] {
        if (m_frame.m_pView) m_frame.m_pView->SetSearchDate(date);
    });
}

void CFramePlaybackHost::SetEventTabPlayTime(uint32_t time) {
    win::SYSTEMTIME local{};
    // Converted before posting; a time that cannot be converted leaves the event tab as it was.
    if (!TimeTToSystemTime(&local, time)) return;
    m_gate.Post([this, local] {
        CTabDlg* panel = m_frame.m_pView ? m_frame.m_pView->GetTabDlg() : nullptr;
        if (ITabEventPage* event = panel ? panel->GetEventTab() : nullptr) event->SetPlayTime(local);
    });
}

// Posted: the page's wait pumps the GUI thread's messages, so the mark
// reaches it while it waits.
void CFramePlaybackHost::MarkSearchEnded(int context) {
    m_gate.Post([this, context] {
        CTabDlg* panel = m_frame.m_pView ? m_frame.m_pView->GetTabDlg() : nullptr;
        if (!panel) return;
        // Only the page that belongs to the context is marked. Bookmark and protect results share
        // the bookmark page, and an unlisted context marks nothing.
        switch (context) {
        case RESULT_EVENT_SEARCH:
            if (ITabEventPage* event = panel->GetEventTab()) event->MarkSearchEnded();
            break;
        case RESULT_LOG_SEARCH:
            if (ITabLogPage* log = panel->GetLogTab()) log->MarkSearchEnded();
            break;
        case RESULT_BOOKMARK:
        case RESULT_PROTECT:
            if (ITabBookmarkPage* bookmark = panel->GetBookmarkTab()) bookmark->MarkSearchEnded();
            break;
        default: break;
        }
    });
}

// ---- the main frame and the view ----

void CFramePlaybackHost::SetCloseItemEnabled(bool enable) {
    m_gate.Post([this, enable] { m_frame.EnableCloseItem(enable); });
}

// Stopping clears the running flag at once on the calling thread, ahead of the posted frame
// update. Starting does not set the flag here.
void CFramePlaybackHost::SetPlaybackActive(bool active) {
    // The engine stopped: picture times no longer go to the view.
    if (!active) m_frame.m_flags.m_bPlaybackRunning.store(0);
    m_gate.Post([this, active] { m_frame.SetPlaybackActive(active ? 1 : 0); });
}

void CFramePlaybackHost::RepaintIfPending() {
    // UpdateWindow paints only if some part of the window is already invalid, so this costs little
    // when nothing has changed.
    m_gate.Post([this] { m_frame.UpdateWindow(); });
}

void CFramePlaybackHost::RepaintDisplay() {
    m_gate.Post([this] { m_frame.RepaintDisplay(); });
}

void CFramePlaybackHost::RepaintTile(int tile) {
    m_gate.Post([this, tile] {
        if (CDisplayWnd* display = m_frame.GetDisplayWnd()) display->InvalidateChannel(tile, TRUE);
    });
}

// Asked on the receive threads: the display keeps the mark in an atomic,
// and the display lives until the network threads have ended.
bool CFramePlaybackHost::TileShowsRecordedPicture(int tile) {
    const CDisplayWnd* display = m_frame.m_pDisplay.get();
    // With no display the answer is false, as for a tile without a picture.
    return display && display->HasPicture(tile) != 0;
}

void CFramePlaybackHost::RestoreTileOsd(int tile) {
    m_gate.Post([this, tile] {
        IMultiWindowOutput* output = m_frame.m_pView ? m_frame.m_pView->GetMultiWindowOutput() : nullptr;
        if (!output) return;
        const CTileMap& tiles = m_frame.m_pStore->GetTileMap();
        // The output numbers its windows differently from the tiles, so the tile is translated
        // first. With a negative result, or no OSD record for the tile, the output keeps what it
        // shows.
        const int outputIndex = tiles.TileToOutputIndex(tile);
        tagOSDInfo osd{};
        if (outputIndex >= 0 && tiles.GetTileOsdInfo(tile, &osd)) output->SetOsdInfo(outputIndex, &osd);
    });
}

void CFramePlaybackHost::SetViewTime(const win::SYSTEMTIME& time) {
    m_gate.Post([this, time] {
        if (m_frame.m_pView) m_frame.m_pView->SetViewTime(time);
    });
}

void CFramePlaybackHost::PostViewResult(int code, int kind) {
    if (m_gate.IsClosed()) return;
    // The handle comes from an atomic load instead of through m_pView, so no view object is
    // touched here. A null handle posts nothing.
    if (const win::HWND view = m_frame.m_flags.m_hView.load())
        win::PostMessage(view, WM_SHOW_RESULT, static_cast<win::WPARAM>(code), kind);
}

// The engine's copy holds one record per display tile.
static_assert(PLAY_CHANNEL_COUNT == TILE_COUNT);

// The caller's array needs room for PLAY_CHANNEL_COUNT records, because the copied size is taken
// from the source table. The whole table is fetched into a temporary heap object first, and only
// its channel records are passed on.
void CFramePlaybackHost::CopyPlayTable(CHANNEL_PLAY_INFO* out) {
    if (!out) return;
    auto table = std::make_unique<CHANNEL_PLAY_TABLE>();
    m_frame.m_app.GetTileTableCopy(table.get());
    std::memcpy(out, table->channel, sizeof table->channel);
}

}  // namespace orvik
