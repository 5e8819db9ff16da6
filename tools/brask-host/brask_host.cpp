/*
 * Starts the streaming server, answers its callbacks and feeds it looping synthetic content from
 * one thread. Start prepares the picture and sound clips before the server exists, since the
 * feeder reads them without checks. The server calls back through a plain function, which finds
 * the object through the process-wide pointer, so that pointer is set before the server starts and
 * cleared after it ends. Feed derives every time stamp from its round counter and hands frames to
 * the library until Stop wakes it. Stop ends the feeder first and the server second.
 */
#include "tools/brask-host/brask_host.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "brask.h"
#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_media_source.h"

namespace brask_host {

namespace {

constexpr int kKey = 1;           // the one client key this host hands out
constexpr int kH264 = 6;          // the codec word of the pictures (attribute 1)
constexpr int kMuLaw = 13;        // the codec word of the sound (attribute 1): G.711 mu-law
constexpr int kSoundRate = 8000;  // its sample rate (attribute 2)
constexpr int kSoundBlockMs = 100;
// A text frame: the host's own header, laid out as the audio header (type
// 0x30, channel, 0xFF, time stamp, text length, sequence, two zero words).
constexpr uint8_t kTextFrame = 0x30;
constexpr int kTextHeaderBytes = 17;
CBraskHost* g_host = nullptr;  // the server takes a plain function: one host per process

// The longest result, "0x" with 16 digits and the NUL, takes 19 of the 24 bytes.
std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

CBraskHost::CBraskHost(HostOptions options, Printer printer)
    : m_options(std::move(options)), m_print(std::move(printer)) {}

// A thread that is still joinable when destroyed ends the process, so the feeder has to be joined
// before the members go.
CBraskHost::~CBraskHost() { Stop(); }

bool CBraskHost::Start(std::string* error) {
    if (g_host) {
        *error = "a host is running already";
        return false;
    }
    m_clip = tk_recorder::VideoClipFor(kH264, m_options.width, m_options.height, m_options.fps);
    if (!m_clip || m_clip->payloads.empty()) {
        *error = "the H.264 encoder is not available";
        return false;
    }
    m_sound = tk_recorder::AudioClipFor(kMuLaw);
    if (!m_sound || m_sound->blocks.empty()) {
        *error = "the G.711 sound could not be made";
        return false;
    }
    // Set before the server starts, because a callback that finds no host answers 0.
    g_host = this;
    if (BRASK_init(m_options.port, m_options.timeoutSeconds, m_options.channels, this, &CBraskHost::Callback) != 1) {
        // Cleared again, or every later Start would be refused as a second host.
        g_host = nullptr;
        *error = "the server did not start on port " + std::to_string(m_options.port);
        return false;
    }
    m_started = true;
    // Reset before the thread is created: with a value left from an earlier Stop, Feed would
    // return at its first wait.
    m_stop = false;
    m_feeder = std::thread([this] { Feed(); });
    m_print("serving " + std::to_string(m_options.channels) + " channels on port " + std::to_string(m_options.port));
    return true;
}

void CBraskHost::Stop() {
    // Makes a repeated call harmless, such as the destructor's after an explicit Stop, and covers
    // a Start that failed.
    if (!m_started) return;
    {
        // The flag changes under the lock so that the feeder cannot miss the wake-up between
        // testing it and going to sleep.
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined before the server ends, so no frame is handed over during or after BRASK_term. The
    // global pointer outlives that call, so callbacks made while it runs still reach this object.
    if (m_feeder.joinable()) m_feeder.join();
    BRASK_term();
    g_host = nullptr;
    m_started = false;
    m_print("stopped");
}

int CBraskHost::Callback(int code, int handle, void* data) {
    CBraskHost* host = g_host;
    return host ? host->OnCallback(code, handle, data) : 0;
}

// Runs on the server's threads, beside the feeder. It reads only options fixed at construction, so
// it takes no lock; the printer must cope with calls from several threads.
int CBraskHost::OnCallback(int code, int handle, void* data) {
    switch (code) {
    case BRASK_CB_SESSION: {
        // One code carries two questions. A nonzero handle is a key to check, answered 1 or 0; a
        // zero handle is a log-in, answered with the key or -1.
        if (handle != 0) {
            const bool known = handle == kKey;
            m_print(std::string("key ") + std::to_string(handle) + (known ? " accepted" : " refused"));
            return known ? 1 : 0;
        }
        const auto* login = static_cast<const BRASK_LOGIN*>(data);
        // The pointers are tested before the comparisons, which would otherwise read through null.
        const bool ok = login && login->id && login->password && m_options.user == login->id &&
                        m_options.password == login->password;
        m_print(std::string("log-in of '") + (login && login->id ? login->id : "") + "' " +
                (ok ? "accepted" : "refused"));
        return ok ? kKey : -1;
    }
    case BRASK_CB_TEARDOWN: m_print("sub-session " + std::to_string(handle) + " ended"); return 0;
    case BRASK_CB_STREAM_START: {
        // Only this host's channels are granted.
        auto** masks = static_cast<uint64_t**>(data);
        // One bit per channel: 2 channels give (1 << 2) - 1 = 0x3. Shifting a 64-bit value by 64
        // is undefined, hence the separate case.
        const uint64_t own = m_options.channels >= 64 ? ~uint64_t{0} : (uint64_t{1} << m_options.channels) - 1;
        // Narrows the video, audio and text masks in place, through the caller's pointers. A
        // request for video channels 0, 1 and 5 is 0x23, and with two channels 0x3 remains.
        for (int k = 0; k < 3; ++k) *masks[k] &= own;
        m_print("sub-session " + std::to_string(handle) + " streams video " + Hex(*masks[0]) + " audio " +
                Hex(*masks[1]) + " text " + Hex(*masks[2]));
        return 0;
    }
    case BRASK_CB_STREAM_STOP: m_print("sub-session " + std::to_string(handle) + " stopped streaming"); return 0;
    case BRASK_CB_SET_TIME:
        // The machine's clock is not the client's to set.
        m_print("a client's request to set the clock refused");
        return 0;
    default: return 0;
    }
}

// Each round sends one picture per channel, then the sound that has come due, then the
// once-a-second text and the status text when their turn comes. The counter n is the only clock
// for the content.
void CBraskHost::Feed() {
    const auto period = std::chrono::microseconds(1000000 / m_options.fps);
    const auto start = std::chrono::steady_clock::now();
    const size_t pictures = m_clip->payloads.size();
    // ParseHostArgs keeps both factors at 1 or more, so the modulo and division steps below never
    // meet a zero.
    const int statusEvery = m_options.statusSeconds * m_options.fps;
    const size_t channels = size_t(m_options.channels);
    std::vector<short> lastId(channels, 0);
    uint64_t soundBlocks = 0;  // blocks sent on every channel so far
    uint16_t textSequence = 0;
    for (uint64_t n = 0;; ++n) {
        {
            std::unique_lock<std::mutex> g(m_lock);
            // The deadline is counted from the start, not from the last round, so sending time
            // does not add up; a late round is followed at once by the next. The lock is released
            // before anything is sent, so Stop can take it during a round.
            if (m_wake.wait_until(g, start + period * n, [this] { return m_stop; })) return;
        }
        const size_t at = size_t(n % pictures);
        const std::vector<uint8_t>& payload = m_clip->payloads[at];
        const bool key = m_clip->key[at];
        const uint64_t ms = n * 1000 / uint64_t(m_options.fps);
        const uint32_t stamp = static_cast<uint32_t>(ms);
        for (size_t ch = 0; ch < channels; ++ch) {
            BRASK_FRAME_DESC d{};
            // The picture's place in the clip decides its type, so all channels get their key
            // pictures in the same round.
            d.type = key ? BRASK_FRAME_INTRA : BRASK_FRAME_VIDEO;
            d.channel = static_cast<uint8_t>(ch);
            d.attr1 = kH264;
            d.length = static_cast<uint32_t>(payload.size());
            d.timestamp = stamp;
            d.payload = payload.data();
            d.attr2 = static_cast<uint16_t>(m_options.width);
            d.attr3 = static_cast<uint16_t>(m_options.height);
            const short id = static_cast<short>(lastId[ch] + 1);
            // A key picture passes 0 as its reference and any other passes the id before it on the
            // same channel: the second picture, if not a key picture, has id 2 and reference 1.
            BRASK_set_video_data(&d, id, key ? 0 : lastId[ch]);
            lastId[ch] = id;
        }
        // The sound that is due by now, 100 ms a block.
        for (; soundBlocks * kSoundBlockMs <= ms; ++soundBlocks) {
            // At 5 pictures a second, round 1 is at 200 ms and sends blocks 1 and 2; at 30, rounds
            // 1 and 2 send none and round 3, at 100 ms, sends block 1.
            const std::vector<uint8_t>& block = m_sound->blocks[size_t(soundBlocks % m_sound->blocks.size())];
            for (size_t ch = 0; ch < channels; ++ch) {
                BRASK_FRAME_DESC d{};
                d.type = BRASK_FRAME_AUDIO;
                d.channel = static_cast<uint8_t>(ch);
                d.attr1 = kMuLaw;
                d.attr2 = kSoundRate;
                d.length = static_cast<uint32_t>(block.size());
                // The block's own due time, not the picture's: the two blocks of a 200 ms round
                // are stamped 100 and 200.
                d.timestamp = static_cast<uint32_t>(soundBlocks * kSoundBlockMs);
                d.payload = block.data();
                BRASK_set_audio_data(&d, static_cast<short>(soundBlocks));
            }
        }
        // A text frame a second on every channel, as a recorder sends the
        // text of its text input beside the pictures.
        if (n % uint64_t(m_options.fps) == 0) {
            for (size_t ch = 0; ch < channels; ++ch) {
                const std::string text = "camera " + std::to_string(ch + 1) + ", second " + std::to_string(ms / 1000);
                // Bytes 3 to 6 hold the stamp, 7 to 10 the length, 11 and 12 the sequence; the
                // last four stay zero from the initializer. "camera 1, second 0" has length 18,
                // without a NUL.
                uint8_t h[kTextHeaderBytes] = {kTextFrame, static_cast<uint8_t>(ch), 0xFF};
                win::StoreLE32(h + 3, stamp);
                win::StoreLE32(h + 7, static_cast<uint32_t>(text.size()));
                win::StoreLE16(h + 11, textSequence);
                BRASK_set_common_frame(h, sizeof h, text.data(), static_cast<int>(text.size()));
            }
            // Raised after the loop, so the texts of one second share a number across the
            // channels.
            ++textSequence;
        }
        // This skips the rest of the round, so per-round work added below it would run only when a
        // status is due. With 10 pictures a second and a status every 2 seconds that is rounds 0,
        // 20, 40.
        if (n % uint64_t(statusEvery) != 0) continue;
        for (size_t ch = 0; ch < channels; ++ch) {
            const std::string text = "recording, picture " + std::to_string(n);
            BRASK_FRAME_DESC d{};
            d.type = BRASK_FRAME_TEXT;
            d.channel = static_cast<uint8_t>(ch);
            // Passed as a NUL-terminated string with length left at 0, unlike pictures and sound.
            d.payload = text.c_str();
            BRASK_set_text_data(&d);
        }
    }
}

}  // namespace brask_host
