/*
 * Runs the recorder client without its windows and prints what happens to it. ParseProbeArgs turns
 * the command line into options; Start then builds the site store, the facade, the queue and, for
 * live video or playback, the media parts, and wraps the reply handlers so that replies are
 * printed. ConnectSites queues the connections, WaitReady waits for them, and RunLive, RunPlay or
 * RunSearch does the work asked for. These wait through Pump, which dispatches the posted messages
 * and prints what the recording hosts have gathered since the last call. Start must come before
 * the other steps, because it fills the parts they use.
 */
#include "tools/orvik-probe/probe.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "common/language/language_file.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/server_playback_transport.h"
#include "orvik/core/net/tk_protocol.h"
#include "orvik/core/search_records.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/media/pipeline/playout_audio_output.h"
#include "orvik/media/pipeline/playout_video_output.h"
#include "platform/win/clock.h"
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"
#include "platform/win/text_codec.h"
#include "platform/win/tick_math.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/playback_doubles.h"
#include "testing/client_host/qd_client_double.h"
#include "tools/orvik-probe/probe_media.h"

namespace probe {

namespace {

// The English text of a message the program shows (the built-in English
// language texts; the probe has no language of its own).
std::string MessageText(const char16_t* key, const char16_t* fallback) {
    zr::LanguageFile texts;
    const std::u16string text = texts.Read(u"Language\\English.ini", u"MESSAGE", key, fallback);
    // An empty text counts as missing too, so the caller gets the fallback rather than an empty
    // box.
    return win::Utf16ToUtf8(text.empty() ? std::u16string(fallback) : text);
}

// The box the view shows for a refused log-in (its failure code).
std::string LoginFailureText(int code) {
    static constexpr struct {
        int code;
        const char16_t* key;
    } kTexts[] = {{1, u"ID_MSG_NOUSER"},          {2, u"ID_MSG_INCORRECTPASS"}, {3, u"ID_MSG_USEID"},
                  {4, u"ID_MSG_USEADMIN"},        {24, u"ID_MSG_LIMITUSER"},    {25, u"ID_MSG_MAXUSER"},
                  {31, u"ID_MSG_SCHEDULE_ERROR"}, {41, u"ID_MSG_MULTI_ACCESS"}};
    // Code 2 gives the ID_MSG_INCORRECTPASS text; a code not in the table, such as 7, ends at the
    // general ID_MSG_LOGINFAIL text below.
    for (const auto& t : kTexts)
        if (t.code == code) return MessageText(t.key, u"Login failed.");
    return MessageText(u"ID_MSG_LOGINFAIL", u"Login failed.");
}

// The central view's window: prints every posted message; while a
// playback runs, hands the play position and the results to the engine as
// the view does.
class CViewTarget : public win::CMessageTarget {
public:
    explicit CViewTarget(CProbePrinter& printer) : m_printer(printer) { Create(); }
    ~CViewTarget() override { Destroy(); }
    // Prints the message first and acts on it afterwards, so a table carried by the message still
    // exists while it is printed.
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        // Each played picture posts its time: the paints say it already.
        if (!(m_engine && msg == orvik::WM_PLAYBACK_TIME)) m_printer.Posted(msg, wParam, lParam);
        if (msg == orvik::WM_TIME_SEARCH_REPLY) {
            // The message carries a heap-allocated table in wParam and passes its ownership to
            // this handler: the table is copied into dayTables and then deleted. The sender must
            // not use it after posting. A null pointer adds no table, and deleting it does
            // nothing.
            auto* table = reinterpret_cast<orvik::tagTimeTable*>(wParam);
            if (table) dayTables.push_back(*table);
            delete table;
        }
        // lParam tells the kind of failure: 6 is the box about another user, 5 is a refused log-in
        // whose code is in wParam. Other values print no box here.
        if (msg == orvik::WM_LOGIN_FAILED) {
            // The box the view shows for the failure.
            if (lParam == 6)
                m_printer.Line("box \"" +
                               MessageText(u"ID_MSG_ANOTHER_USER_ALREADY_USE", u"Another user is already using") +
                               "\"");
            else if (lParam == 5) m_printer.Line("box \"" + LoginFailureText(static_cast<int>(wParam)) + "\"");
        }
        // Without a playback engine the result is looked up and its key printed; with one, the
        // block below passes the result to the engine instead, so a result is not handled twice.
        if (msg == orvik::WM_SHOW_RESULT && !m_engine) {
            // The box the view would show for the result.
            const orvik::PlayResultText text =
                orvik::LookUpPlayResult(static_cast<int>(wParam), static_cast<int>(lParam));
            if (text.key) m_printer.Line(std::string("box ") + text.key);
        }
        if (orvik::CPlayEngine* engine = m_engine) {
            if (msg == orvik::WM_PLAYBACK_TIME) engine->UpdateTimeDisplay(static_cast<uint32_t>(wParam));
            if (msg == orvik::WM_SHOW_RESULT)
                engine->ShowResultMessage(static_cast<int>(wParam), static_cast<int>(lParam));
        }
        return 0;
    }
    // GUI thread only, like the messages.
    void SetEngine(orvik::CPlayEngine* engine) { m_engine = engine; }
    std::vector<orvik::tagTimeTable> dayTables;  // the "328" tables posted, in order

private:
    CProbePrinter& m_printer;
    orvik::CPlayEngine* m_engine = nullptr;
};

// The play-out's video output; each decode notes the stamp of the queued
// frame it shows.
class CStampedPlayoutVideo : public orvik::CPlayoutVideoOutput {
public:
    CStampedPlayoutVideo(CProbeMedia& media, orvik::CSiteInfo& store)
        : orvik::CPlayoutVideoOutput(media.Video(), store), m_media(media) {}
    void SetPlayout(orvik::CAVPlayout* playout) { m_playout = playout; }
    // Brackets the normal decode with BeginDecode and EndDecode. The front stamp is read before
    // the base call, and the value from BeginDecode is carried over to EndDecode, so both calls
    // speak of the same frame. Until SetPlayout has been called the stamp is all zero.
    win::BOOL DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                          const uint8_t** payload, int channel, uint32_t streamFlag) override {
        // The frame being decoded is the front of the queue until the play-out pops it.
        const media::tagFrameStamp stamp =
            m_playout ? m_playout->GetQueue().GetVideoFrontStamp() : media::tagFrameStamp{};
        const uint32_t before = m_media.BeginDecode(channel, stamp);
        const win::BOOL shown = orvik::CPlayoutVideoOutput::DecodeFrame(work, head, info, payload, channel, streamFlag);
        m_media.EndDecode(channel, stamp, before);
        return shown;
    }

private:
    CProbeMedia& m_media;
    orvik::CAVPlayout* m_playout = nullptr;
};

// The playback engine of the first site with its play-out, over the facade.
struct PlayParts {
    // The video output, the play-out and the engine refer to each other, so the links are closed
    // in steps: the play-out is made with the video output and then given to it, the engine is
    // made with the play-out and then set as the receiver of its requests.
    PlayParts(orvik::CSiteInfo& store, orvik::CFrameFlags& flags, orvik::CServerControl& facade, CProbeMedia& media)
        : transport(facade, store), audio(media.Audio()), video(media, store) {
        playout = std::make_unique<orvik::CAVPlayout>(orvik::PlayoutPorts{&store, &flags, &audio, &video, nullptr});
        video.SetPlayout(playout.get());
        engine = std::make_unique<orvik::CPlayEngine>(
            orvik::PlayEnginePorts{&store, &flags, &transport, &host, nullptr, playout.get(), &video});
        playout->SetRequests(engine.get());
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // engine goes before the play-out, and the play-out before the outputs it was given pointers
    // to.
    orvik::CServerPlaybackTransport transport;
    clienthost::CRecordingPlaybackHost host;
    orvik::CPlayoutAudioOutput audio;
    CStampedPlayoutVideo video;
    std::unique_ptr<orvik::CAVPlayout> playout;
    std::unique_ptr<orvik::CPlayEngine> engine;
};

// The facade, saying why each site it drops goes.
class CProbeFacade : public orvik::CServerControl {
public:
    CProbeFacade(CProbePrinter& printer, orvik::CSiteInfo& store, orvik::CFrameFlags& flags,
                 orvik::ServerControlHosts hosts)
        : orvik::CServerControl(store, flags, std::make_unique<clienthost::CRecordingQdClient>(), hosts),
          m_printer(printer),
          m_store(store) {}
    int DisconnectSite(int site, int reason) override {
        // The state is read before the base class disconnects the site. Below 2 nothing is
        // printed, so a call for a site that is not connected adds no "dropped" line.
        if (m_store.GetConnectState(site) >= 2) m_printer.Line(DropText(site, reason));
        return orvik::CServerControl::DisconnectSite(site, reason);
    }
    static std::string DropText(int site, int reason) {
        const char* why = reason == 3   ? "the connection was lost, or the recorder broke a message's frame"
                          : reason == 0 ? "closed by the client (log-in failed, the list changed or the program ends)"
                                        : "asked by the view";
        return "site " + std::to_string(site) + " dropped: reason " + std::to_string(reason) + ", " + why;
    }

private:
    CProbePrinter& m_printer;
    orvik::CSiteInfo& m_store;
};

// Start leaves the handlers of these codes unwrapped, so a stream of frames does not fill the
// output.
bool IsMediaCode(int code) { return code == orvik::TK_VIDEO_FRAME || code == orvik::TK_AUDIO_BLOCK; }

// Prints the calls a recording host received since the last look.
struct CallCursor {
    // A cursor into the recorder's growing list of calls: with seen at 5 and 8 calls in the list,
    // Print writes numbers 5 to 7 and leaves seen at 8. "IsGdiDrawing" is passed over but still
    // counted. The list must not shrink between looks, or new calls would be missed.
    clienthost::CCallRecorder* recorder;
    const char* host;
    size_t seen = 0;
    void Print(CProbePrinter& printer) {
        const std::vector<std::string> calls = recorder->Calls();
        for (; seen < calls.size(); ++seen)
            if (calls[seen] != "IsGdiDrawing") printer.Line(std::string(host) + " " + calls[seen]);
    }
};

}  // namespace

// Everything the probe owns. The pointers are null until Start fills them, and media and play stay
// null when the options do not need them, which RunLive and RunPlay test. The cursors and the
// facade hold pointers to the hosts in here, so the struct must stay at one address.
struct CProbe::Parts {
    explicit Parts(CProbePrinter& printer) : view(printer) {}
    CViewTarget view;
    orvik::CFrameFlags flags;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingSearchTabs tabs;
    std::unique_ptr<orvik::CSiteInfo> store;
    // Made before the facade and gone after it: its receive threads reach them.
    std::unique_ptr<CProbeMedia> media;
    std::unique_ptr<PlayParts> play;
    std::unique_ptr<orvik::CServerControl> facade;
    std::unique_ptr<orvik::CConnectionQueue> queue;
    std::vector<CallCursor> cursors;
    size_t boxesSeen = 0;
    // One flag per site, set once by Pump and not cleared again, so "ready" is printed a single
    // time even if the site is dropped later.
    std::vector<bool> ready;
};

namespace {

// Accepts a decimal number only if the whole text is used up: "12x" fails because the parse stops
// at the x. The value is written on success alone, so a refused number leaves the option as it
// was. Numbers too big for a long are clamped by strtol and then fail the range check.
bool ParseNumber(const std::string& text, long low, long high, int* value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || n < low || n > high) return false;
    *value = static_cast<int>(n);
    return true;
}

bool IsPlaySpeed(double speed) {
    // Comparing doubles with == is exact here: these small whole numbers have exact binary forms,
    // so "2" and "2.0" both match, while "2.1" does not.
    for (double s : {1.0, 2.0, 4.0, 8.0, -2.0, -4.0, -8.0})
        if (speed == s) return true;
    return false;
}

}  // namespace

// Takes the options without a value first, then reads each other key with the argument after it,
// and checks the combinations once all are read, so the order of options does not matter. The
// error text must be empty on entry, as a text in it is taken for a failure. On failure the
// options may already be partly changed.
bool ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions* out, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& key = args[i];
        if (key == "--live") {
            out->live = true;
            continue;
        }
        if (key == "--reverse" || key == "--sync") {
            (key == "--reverse" ? out->reverse : out->sync) = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = key + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        // Three outcomes: true means the search options took the pair, false with an error text
        // means that a search option was wrong, and false without one means that the key belongs
        // to the chain below.
        if (ParseSearchOption(key, value, &out->search, error)) continue;
        if (!error->empty()) return false;
        // Branches with an empty body have done their work in the condition, where ParseNumber
        // stores the value. A number out of range makes the condition false, so the pair falls
        // through to the last branch and is reported as a bad option.
        if (key == "--site") {
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == value.size() || value.size() - colon > 6) {
                *error = "--site: expected HOST:PORT, got '" + value + "'";
                return false;
            }
            out->sites.push_back({value.substr(0, colon), value.substr(colon + 1)});
        } else if (key == "--user") {
            out->user = value;
        } else if (key == "--password") {
            out->password = value;
        } else if (key == "--timeout" && ParseNumber(value, 0, 3600, &out->timeoutSeconds)) {
        } else if (key == "--watch" && ParseNumber(value, 0, 3600, &out->watchSeconds)) {
        } else if (key == "--seconds" && ParseNumber(value, 0, 3600, &out->seconds)) {
        } else if (key == "--pictures" && ParseNumber(value, 1, 1000000, &out->pictures)) {
        } else if (key == "--snapshot") {
            // This option takes two arguments: value is the channel, and the file name is the next
            // one, which must exist before it is taken below.
            if (i + 1 >= args.size() || !ParseNumber(value, 0, kProbeChannels - 1, &out->snapshotChannel)) {
                *error = "--snapshot: expected a channel 0..63 and a file";
                return false;
            }
            out->snapshotPath = args[++i];
        } else if (key == "--play") {
            if (!ParseLocalTime(value, &out->playFrom)) {
                *error = "--play: expected YYYY-MM-DDTHH:MM:SS, got '" + value + "'";
                return false;
            }
            out->play = true;
        } else if (key == "--speed") {
            char* end = nullptr;
            const double speed = std::strtod(value.c_str(), &end);
            if (value.empty() || !end || *end || !IsPlaySpeed(speed)) {
                *error = "--speed: one of 1, 2, 4, 8, -2, -4, -8";
                return false;
            }
            out->speed = speed;
        } else if (key == "--camera" && (value == "all" || ParseNumber(value, 0, kCamerasPerSite - 1, &out->camera))) {
            // "all" is tested before ParseNumber in the condition, so it is not parsed as a
            // number; -1 then stands for all cameras in RunPlay.
            if (value == "all") out->camera = -1;
        } else {
            *error = "unknown or bad option " + key + " " + value;
            return false;
        }
    }
    if (out->sites.empty()) {
        *error = "no --site given";
        return false;
    }
    if (out->sites.size() > static_cast<size_t>(orvik::MAX_SITES)) {
        *error = "at most 300 sites";
        return false;
    }
    if (int(out->live) + int(out->play) + int(out->search.kind != SearchKind::None) > 1) {
        *error = "--live, --play and --search do not go together";
        return false;
    }
    if (!CheckSearchOptions(out->search, error)) return false;
    if (out->snapshotChannel >= 0 && !out->live) {
        *error = "--snapshot goes with --live";
        return false;
    }
    if ((out->reverse || out->sync || out->speed != 1.0) && !out->play) {
        *error = "--speed, --reverse and --sync go with --play";
        return false;
    }
    // A negative speed fails here as well, so the sync mode can count on forward play of one given
    // camera.
    if (out->sync && (out->reverse || (out->speed != 1.0 && out->speed != 2.0) || out->camera < 0)) {
        *error = "--sync plays one camera forward at speed 1 or 2";
        return false;
    }
    return true;
}

CProbe::CProbe(ProbeOptions options, CProbePrinter& printer)
    : m_options(std::move(options)), m_printer(printer), m_parts(std::make_unique<Parts>(printer)) {}

// The order matters. The view target drops its engine pointer before the engine stops, so later
// messages cannot reach an engine that is going away. The facade is destroyed before the queue,
// playback and media parts, because it was given pointers to them. Each part is tested or reset as
// a null pointer, so a probe that was not started can be destroyed too.
CProbe::~CProbe() {
    Parts& p = *m_parts;
    if (p.queue) p.queue->StartWorker(0);
    if (p.play) {
        p.view.SetEngine(nullptr);
        p.play->engine->Stop(FALSE);
    }
    p.facade.reset();
    p.queue.reset();
    p.play.reset();
    p.media.reset();
}

// Valid only after Start: before it the pointer is null. The same holds for Facade.
orvik::CSiteInfo& CProbe::Store() { return *m_parts->store; }
orvik::CServerControl& CProbe::Facade() { return *m_parts->facade; }

void CProbe::Start() {
    Parts& p = *m_parts;
    p.store = std::make_unique<orvik::CSiteInfo>();
    for (size_t i = 0; i < m_options.sites.size(); ++i) {
        // Zeroing the entry supplies the terminators: the name loop copies no final zero, and
        // strncpy adds none when an address or port fills the sizeof - 1 characters it may use.
        orvik::CONNECT_ENTRY e{};
        const std::string name = "Site " + std::to_string(i);
        for (size_t k = 0; k < name.size(); ++k) e.szName[k] = static_cast<char16_t>(name[k]);
        std::strncpy(e.szAddress, m_options.sites[i].address.c_str(), sizeof e.szAddress - 1);
        std::strncpy(e.szPort, m_options.sites[i].port.c_str(), sizeof e.szPort - 1);
        p.store->GetConnectList().push_back(e);
    }
    p.store->MergeSiteList();
    for (size_t i = 0; i < m_options.sites.size(); ++i) {
        // The log-in data goes into the site records, which are fetched after the connection list
        // has been merged. All sites get the same user and password.
        orvik::SITE_INFO* info = p.store->GetSiteInfo(static_cast<int>(i));
        std::strncpy(info->LoginUserID, m_options.user.c_str(), sizeof info->LoginUserID - 1);
        std::strncpy(info->LoginPassword, m_options.password.c_str(), sizeof info->LoginPassword - 1);
    }
    p.flags.m_hView = p.view.GetSafeHwnd();
    const bool media = m_options.live || m_options.play;
    if (media) {
        p.media = std::make_unique<CProbeMedia>(*p.store, p.flags, m_printer);
        CProbeMedia::MapCameras(*p.store, static_cast<int>(m_options.sites.size()));
    }
    p.facade = std::make_unique<CProbeFacade>(
        m_printer, *p.store, p.flags, orvik::ServerControlHosts{&p.viewHost, &p.windows, &p.windows, nullptr, &p.tabs});
    // The box of a connection that cannot be made.
    p.facade->GetTkClient().SetLoginFailText(win::Utf8ToUtf16(MessageText(u"ID_MSG_LOGINFAIL", u"Login failed.")));
    orvik::CTkReplyTable& table = p.facade->GetTkClient().GetReplyTable();
    // Made after the facade because the playback transport works through it. The facade and the
    // view target then both get the engine, for replies and for posted messages.
    if (m_options.play) {
        p.play = std::make_unique<PlayParts>(*p.store, p.flags, *p.facade, *p.media);
        p.facade->SetPlaybackPort(p.play->engine.get());
        p.view.SetEngine(p.play->engine.get());
    }
    // Must come before the loop below, which wraps the handlers the table holds at that moment.
    if (media) p.media->Register(table, p.play ? p.play->engine.get() : nullptr);
    // Replaces each handler found with one that prints the reply and then calls the old one, held
    // as a copy in the lambda. A reply 422 of 16 bytes from site 0 prints "site 0: 422 (16
    // bytes)". This is done before StartNetwork, so the table is complete when the receive workers
    // begin. The lambdas keep this pointer, so the probe must outlive the facade's use of them.
    for (int code = 0; code < 1000; ++code) {
        orvik::TkReplyHandler handler = table.Get(code);
        if (!handler || IsMediaCode(code)) continue;  // counted, not printed
        table.Set(code, [this, handler](const orvik::TK_REPLY& r) {
            char text[64];
            std::snprintf(text, sizeof text, "site %d: %03d (%d bytes)", r.site, r.code, r.bodyLength);
            m_printer.Line(text);
            handler(r);
        });
    }
    p.cursors = {{&p.viewHost, "view"}, {&p.windows, "tree/display"}, {&p.tabs, "tabs"}};
    if (p.play) p.cursors.push_back({&p.play->host, "host"});
    p.ready.assign(m_options.sites.size(), false);
    p.facade->StartNetwork();
    // The queue needs the facade to exist, and the facade needs the queue, so the second link is
    // set afterwards. Jobs can be added from here on.
    p.queue = std::make_unique<orvik::CConnectionQueue>(*p.store, p.flags, *p.facade);
    p.facade->SetConnectionQueue(p.queue.get());
}

void CProbe::ConnectSites() {
    for (size_t i = 0; i < m_options.sites.size(); ++i) m_parts->queue->AddJob(static_cast<int>(i), orvik::JOB_MANUAL);
}

namespace {

// A box's text on the one line the probe prints it on: its line breaks as "\n".
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        // Dropping the carriage return makes a "\r\n" pair come out as one "\n" mark instead of
        // two.
        if (c == '\r') continue;
        if (c == '\n') line += "\\n";
        else line += c;
    }
    return line;
}

}  // namespace

void CProbe::Pump(unsigned ms) {
    // The condition is never true, so the wait lasts the full time while messages are dispatched.
    // Messages printed by the view target therefore come before the host calls, boxes and ready
    // lines below.
    win::PumpWaitFor([] { return false; }, ms);
    for (CallCursor& cursor : m_parts->cursors) cursor.Print(m_printer);
    const std::vector<clienthost::RecordedBox> boxes = m_parts->viewHost.Boxes();
    // The reference moves the stored count itself, so the next Pump starts at the first box not
    // yet printed.
    for (size_t& seen = m_parts->boxesSeen; seen < boxes.size(); ++seen)
        m_printer.Line("box \"" + OneLine(win::Utf16ToUtf8(boxes[seen].text)) + "\"" +
                       (boxes[seen].caption.empty() ? "" : " (" + win::Utf16ToUtf8(boxes[seen].caption) + ")"));
    for (size_t i = 0; i < m_parts->ready.size(); ++i) {
        if (m_parts->ready[i] || !m_parts->store->GetReadyFlag(static_cast<int>(i))) continue;
        m_parts->ready[i] = true;
        m_printer.Line("site " + std::to_string(i) + " ready");
    }
}

bool CProbe::WaitReady() {
    Parts& p = *m_parts;
    // Steps of 50 ms, 20 to the second: the default 30 seconds make 600 steps. A time-out of 0
    // makes none, and the result is false at once.
    const unsigned steps = static_cast<unsigned>(m_options.timeoutSeconds) * 20;
    std::vector<bool> failed(p.ready.size(), false);
    for (unsigned i = 0; i < steps; ++i) {
        Pump(50);
        bool all = true, settled = true;
        for (size_t site = 0; site < p.ready.size(); ++site) {
            all = all && p.ready[site];
            // A site whose connection job is done and that is disconnected
            // again failed (refused, unreachable, or dropped in start-up).
            if (!p.ready[site] && !failed[site] && p.queue->GetJobKind(static_cast<int>(site)) < 0 &&
                p.store->GetConnectState(static_cast<int>(site)) == 0) {
                failed[site] = true;
                Pump(0);  // the boxes and posts of the failure first
                m_printer.Line("site " + std::to_string(site) + " failed to connect");
            }
            // A site is settled once it is ready or has failed, so the wait ends early when no
            // site is left to wait for. A failed site that becomes ready while others are pending
            // still counts as ready for "all".
            settled = settled && (p.ready[site] || failed[site]);
        }
        if (all) {
            m_printer.Line("all " + std::to_string(p.ready.size()) + " sites ready");
            return true;
        }
        if (settled) break;
    }
    m_printer.Line("not every site became ready");
    return false;
}

void CProbe::Watch(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) Pump(50);
}

bool CProbe::RunLive() {
    Parts& p = *m_parts;
    // The media parts exist only if Start saw the live or play option.
    if (!p.media) return false;
    p.media->KeepPicture(m_options.snapshotChannel);
    // Counting starts once the channels show pictures.
    const unsigned steps = static_cast<unsigned>(m_options.timeoutSeconds) * 20;
    bool painted = false;
    // Waits at most the time-out. Missing pictures are reported but do not fail the run: the
    // counts are still taken, and from here the result depends on the snapshot alone.
    for (unsigned i = 0; i < steps && !(painted = p.media->EveryChannelPainted()); ++i) Pump(50);
    m_printer.Line(painted ? "every channel shows pictures" : "not every channel shows pictures");
    Watch(m_options.seconds);
    p.media->PrintCounts();
    if (m_options.snapshotChannel < 0) return true;
    std::string error;
    if (!p.media->WriteSnapshot(m_options.snapshotPath, &error)) {
        m_printer.Line("snapshot: " + error);
        return false;
    }
    m_printer.Line("snapshot of channel " + std::to_string(m_options.snapshotChannel) + " written to " +
                   m_options.snapshotPath);
    return true;
}

bool CProbe::RunPlay() {
    Parts& p = *m_parts;
    if (!p.play) return false;
    orvik::CPlayEngine& engine = *p.play->engine;
    orvik::CTileMap& tiles = p.store->GetTileMap();
    const int camera = m_options.camera;
    // Playback shows the site's cameras in their tiles; with A/V sync one
    // tile shows the camera. Live video and sound stop, as when the program
    // goes to search mode.
    p.facade->RequestLiveVideoMask(0, 0);
    p.flags.m_nScreenMode = orvik::SCREEN_PLAYBACK;
    p.flags.m_bPlaybackRunning = 1;
    // With all cameras (-1) the tile of camera 0 is the one whose pictures are counted, for the
    // picture limit and for the result.
    const int tile = tiles.FindTile(0, camera < 0 ? 0 : camera);
    if (m_options.sync) {
        tiles.NormalizeSplit(1);
        // With one tile to a page, the page number is the tile number plus one: tile 3 is on page
        // 4.
        tiles.SetPage(tile + 1);
    }
    tiles.SelectTile(tile);
    if (m_options.sync) p.play->transport.SetPlaybackAudio(1);
    engine.SelectChannel(camera);
    engine.SetSpeed(orvik::PLAY_CMD_SPEED, m_options.speed);
    engine.SetPlayPosition(m_options.playFrom, FALSE);
    p.media->PrintPaints(true);
    // Only the recorded pictures of this playback count: the tile may have
    // painted live pictures before live video stopped.
    const int before = p.media->PaintedRecorded(tile);
    // The count since this call began: with 12 recorded pictures painted before and 15 now, it
    // gives 3.
    const auto played = [&] { return p.media->PaintedRecorded(tile) - before; };
    char text[96];
    std::snprintf(text, sizeof text, "playing %s at speed %g%s", m_options.reverse ? "backward" : "forward",
                  m_options.speed, m_options.sync ? " with A/V sync" : "");
    m_printer.Line(text);
    p.media->ResetPlayed();
    engine.DoCommand(m_options.reverse ? orvik::PLAY_CMD_REVERSE : orvik::PLAY_CMD_PLAY, 0, FALSE);
    bool synchronised = false;
    // The seconds are those of the program's clock, which a test may drive.
    const win::DWORD start = win::ClockGetTickCount();
    const win::DWORD span = static_cast<win::DWORD>(m_options.seconds) * 1000;
    // Playing ends when the time is over, when the engine stops by itself, or when enough pictures
    // are painted. The picture count is looked at between 10 ms pumps, so a few more than asked
    // may be painted.
    while (win::TickElapsed(win::ClockGetTickCount(), start) < span && engine.GetState() != orvik::PLAY_STOPPED) {
        if (m_options.pictures > 0 && played() >= m_options.pictures) break;
        Pump(10);
        if (!synchronised && engine.IsAudioSync()) {
            synchronised = true;
            m_printer.Line("A/V sync on");
        }
    }
    // Taken before the stop command below, after which an engine that reached its end could not be
    // told from one stopped here.
    const bool ended = engine.GetState() == orvik::PLAY_STOPPED;
    media::tagFrameStamp clock{};
    if (synchronised && p.play->audio.GetAudioClock(&clock)) {
        // word1 holds the seconds and word0 the microseconds, padded to six digits: 1773133200 and
        // 40000 print as 1773133200.040000.
        std::snprintf(text, sizeof text, "audio clock %u.%06u", clock.word1, clock.word0);
        m_printer.Line(text);
    }
    engine.DoCommand(orvik::PLAY_CMD_STOP, 0, FALSE);
    p.media->PrintPaints(false);
    // Gives the messages and host calls of the stop time to be printed before the summary.
    Pump(100);
    PrintPlayed();
    m_printer.Line(ended ? "playback ended" : "playback stopped");
    return played() > 0;
}

void CProbe::PrintPlayed() {
    // Between a channel's first and last painted recorded picture: how much
    // recording it showed, in how much of the clock's time.
    for (int ch = 0; ch < kProbeChannels; ++ch) {
        const CProbeMedia::PlayedSpan s = m_parts->media->PlayedRecorded(ch);
        if (s.pictures == 0) continue;
        // Converting to double before subtracting keeps differences below zero, which unsigned
        // numbers would wrap. From 100 s 900000 us to 103 s 100000 us it is 3 - 0.8 = 2.2 s.
        // Backward play gives a negative span, hence the fabs below; a single picture gives 0.
        const double recorded =
            (double(s.last.word1) - double(s.first.word1)) + (double(s.last.word0) - double(s.first.word0)) / 1e6;
        char text[128];
        std::snprintf(text, sizeof text, "played channel %d: %u pictures, %.3f s of recording in %.3f s", ch,
                      s.pictures, std::fabs(recorded), double(win::TickElapsed(s.lastTick, s.firstTick)) / 1000.0);
        m_printer.Line(text);
    }
}

bool CProbe::RunSearch() {
    Parts& p = *m_parts;
    // The namespace is needed, as the member of the same name hides the free function. Pump is
    // passed along so that messages are still dispatched and printed while the search waits for
    // its answer.
    return probe::RunSearch(m_options.search,
                            SearchParts{*p.facade, *p.store, p.viewHost, p.tabs, p.view.dayTables, m_printer,
                                        [this](unsigned ms) { Pump(ms); }},
                            m_options.timeoutSeconds);
}

}  // namespace probe
