// Playback control replies and result notices: the recorder still seeks
// ("821"), the playback position ("340"), the end of a playback ("933"), the
// PTZ notice and the result codes that the view shows.
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/playback_port.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"

namespace orvik {

namespace {

constexpr int kSmartKindRecorderDriven = 2;
constexpr int kSearchKindEvent = 1;

// Decodes eight little-endian 16-bit fields one by one, so the result does not depend on the byte
// order of the host. The bytes E8 07 give the year 2024. The values are not checked here; the
// caller learns from the conversion whether they form a time.
win::SYSTEMTIME ReadSystemTime(const CReplyBody& body) {
    uint8_t raw[16];
    body.CopyFixed(0, raw, sizeof raw);
    win::SYSTEMTIME st{};
    st.wYear = win::LoadLE16(raw);
    st.wMonth = win::LoadLE16(raw + 2);
    st.wDayOfWeek = win::LoadLE16(raw + 4);
    st.wDay = win::LoadLE16(raw + 6);
    st.wHour = win::LoadLE16(raw + 8);
    st.wMinute = win::LoadLE16(raw + 10);
    st.wSecond = win::LoadLE16(raw + 12);
    st.wMilliseconds = win::LoadLE16(raw + 14);
    return st;
}

void OnPlaybackTime(TkReplyContext& c, const TK_REPLY& r) {
    TIME32 time = 0;
    const win::BOOL valid = SystemTimeToTimeT(ReadSystemTime(CReplyBody(r.body, r.bodyLength)), &time, TRUE);
    // The engine and the wait are brought up to date even if the time is not valid, because the
    // reply itself shows that the recorder has answered. The pending count goes down only in audio
    // sync.
    if (IPlaybackPort* engine = c.playback) {
        engine->ResetTiming(1);
        if (engine->IsAudioSync()) engine->DecreasePendingRequests();
    }
    c.tk.ClearPlaybackWait();
    // A position that is no calendar time is not shown.
    if (valid) c.facade.PostViewMessage(WM_PLAYBACK_TIME, static_cast<win::WPARAM>(static_cast<uint32_t>(time)), 0);
}

void OnPlaybackEnded(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t code = CReplyBody(r.body, r.bodyLength).Word(0);
    // Done ahead of the early return below, so a search of this kind is told of its end even when
    // no playback was waiting.
    if (c.tabs && c.facade.GetSmartSearchKind(r.site) == kSmartKindRecorderDriven) c.tabs->OnSearchFinished();
    IPlaybackPort* engine = c.playback;
    // The flag is kept because SetAudioSync(0) follows before the last line needs the old value.
    // It also implies that engine is not null, which the call to Stop relies on.
    const bool synchronised = engine && engine->IsAudioSync();
    if (synchronised) {
        engine->ClearPendingRequests();
        engine->SetAudioSync(0);
    } else if (!c.tk.IsPlaybackWaiting()) {
        // With neither audio sync nor a running wait, the notice ends here and no result is shown.
        return;
    }
    if (engine) engine->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);
    c.tk.ClearPlaybackWait();
    c.facade.PostViewMessage(WM_SHOW_RESULT, code, 0);
    if (synchronised) engine->Stop(0);
}

void OnPtzNotice(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    // The notice goes on only when byte 0 is zero. Byte 4 is then taken as signed, so 0xFF reaches
    // the view as -1.
    if (static_cast<int8_t>(body.Byte(0)) != 0) return;
    c.facade.PostViewMessage(WM_PTZ_NOTICE, 0, static_cast<win::LPARAM>(static_cast<int8_t>(body.Byte(4))));
}

// The code from the body travels as the first message parameter and the kind as the second.
void ShowResult(TkReplyContext& c, const TK_REPLY& r, win::LPARAM kind) {
    c.facade.PostViewMessage(WM_SHOW_RESULT, CReplyBody(r.body, r.bodyLength).Word(0), kind);
}

void ShowFirstPage(TkReplyContext& c, SearchTab tab) {
    if (c.tabs) c.tabs->ShowFirstPage(tab);
}

// The same reply serves two searches, told apart by the frame's search kind. An event search shows
// its first page and a result of kind 1. Otherwise the log tab must report an end without results,
// which gives kind 2; if it does not, the reply is dropped.
void OnSearchResult975(TkReplyContext& c, const TK_REPLY& r) {
    if (c.frame.m_nSearchKind.load() == kSearchKindEvent) {
        ShowFirstPage(c, SearchTab::Event);
        ShowResult(c, r, 1);
    } else if (c.tabs && c.tabs->IsEndWithoutResults(SearchTab::Log)) {
        ShowResult(c, r, 2);
    }
}

}  // namespace

void RegisterPlaybackReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_PLAY_EXTEND, [&c](const TK_REPLY&) { c.tk.ExtendPlaybackWait(); });
    table.Set(TK_PLAY_FIRST_FRAME, [&c](const TK_REPLY& r) { OnPlaybackTime(c, r); });
    table.Set(TK_PLAY_NO_DATA, [&c](const TK_REPLY& r) { OnPlaybackEnded(c, r); });
    table.Set(TK_PTZ_NOTICE, [&c](const TK_REPLY& r) { OnPtzNotice(c, r); });
    // This reply and the next share kind 4 and differ in the fixed code, 0 or 1; their bodies are
    // not read.
    table.Set(TK_RESULT_950, [&c](const TK_REPLY&) { c.facade.PostViewMessage(WM_SHOW_RESULT, 0, 4); });
    table.Set(TK_RESULT_951, [&c](const TK_REPLY&) { c.facade.PostViewMessage(WM_SHOW_RESULT, 1, 4); });
    table.Set(TK_RESULT_972, [&c](const TK_REPLY& r) {
        ShowFirstPage(c, SearchTab::Event);
        ShowResult(c, r, 1);
    });
    table.Set(TK_RESULT_975, [&c](const TK_REPLY& r) { OnSearchResult975(c, r); });
    table.Set(TK_RESULT_977, [&c](const TK_REPLY& r) { ShowResult(c, r, 3); });
    // Shows kind 1 like the event search, but opens the first page of the AtmPos tab. The page is
    // asked for before the result is posted.
    table.Set(TK_RESULT_978, [&c](const TK_REPLY& r) {
        ShowFirstPage(c, SearchTab::AtmPos);
        ShowResult(c, r, 1);
    });
    table.Set(TK_RESULT_980, [&c](const TK_REPLY& r) { ShowResult(c, r, 7); });
}

}  // namespace orvik
