// tavelo-play FILE.exp|FILE.avi [--checks] [--speed N] [--reverse] [--password TEXT]
//
// Plays an exported file (.exp, or an exported AVI file) through the
// viewer's display thread without a window, as fast as it decodes, and prints one line per shown frame: its
// record index, its time pair and the delay the viewer would wait before the
// next picture. Decoding time is not taken off the delays, and the sound
// "plays" on a silent device for as long as each delay, so the output
// depends on the file alone. Messages the viewer would show are printed too,
// and last how much sound went to the device (its seconds at the rate it
// was played at).
// Exit status: 0 played, 1 a message was shown or the file's password was
// missing or wrong, 2 bad arguments.
#include "common/command_line/help_option.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/md5/md5.h"
#include "platform/media/wave_device.h"
#include "tavelo/player/headless_window.h"

namespace {

int64_t g_audioMicros = 0;

const char kUsage[] = "usage: tavelo-play FILE.exp|FILE.avi [--checks] [--speed N] [--reverse] [--password TEXT]\n";

// Exported AVI files are told by their extension, as the viewer does.
bool IsAviName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".avi";
}

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The silent device, counting the sound written to it in microseconds of
// play-out at the format it was open at.
class CountingWaveOut final : public media::WaveOut {
public:
    CountingWaveOut(std::unique_ptr<media::WaveOut> device, int64_t* playedMicros)
        : m_device(std::move(device)), m_played(playedMicros) {}
    bool Open(const media::AudioFormat& format) override { return m_device->Open(format); }
    void Close() override { m_device->Close(); }
    bool IsOpen() const override { return m_device->IsOpen(); }
    media::AudioFormat Format() const override { return m_device->Format(); }
    bool Write(const uint8_t* data, uint32_t size) override {
        if (!m_device->Write(data, size)) return false;
        const uint32_t perSecond = m_device->Format().BytesPerSecond();
        if (perSecond) *m_played += int64_t(size) * 1000000 / perSecond;
        return true;
    }
    void Reset() override { m_device->Reset(); }
    void Pause() override { m_device->Pause(); }
    void Restart() override { m_device->Restart(); }
    uint64_t QueuedBytes() const override { return m_device->QueuedBytes(); }
    uint64_t Position() const override { return m_device->Position(); }

private:
    std::unique_ptr<media::WaveOut> m_device;
    int64_t* m_played;
};

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::string file, password;
    bool checks = false, reverse = false, havePassword = false;
    int speed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--checks") {
            checks = true;
        } else if (a == "--reverse") {
            reverse = true;
        } else if (a == "--speed" && i + 1 < argc) {
            const std::string text = argv[++i];
            speed = text.find_first_not_of("-0123456789") == std::string::npos ? std::atoi(text.c_str()) : 0;
            if (speed != -8 && speed != -4 && speed != -2 && speed != 1 && speed != 2 && speed != 4 && speed != 8)
                return Usage();
        } else if (a == "--password" && i + 1 < argc) {
            password = argv[++i];
            havePassword = true;
        } else if (file.empty() && !a.empty() && a[0] != '-') {
            file = a;
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();

    tavelo::CHeadlessViewerWindow window;
    window.fileName = file;
    window.shared.nSpeed = speed;
    // The file's password, as the viewer's password box compares it.
    enum class PasswordEnd { NotAsked, Accepted, Missing, Wrong } passwordEnd = PasswordEnd::NotAsked;
    window.passwordPrompt = [&](const uint8_t* digest) {
        if (!havePassword) {
            passwordEnd = PasswordEnd::Missing;
            return false;
        }
        uint8_t typed[CMD5::kDigestSize];
        g_md5.Digest(password.data(), password.size(), typed);
        const bool same = std::memcmp(typed, digest, sizeof typed) == 0;
        passwordEnd = same ? PasswordEnd::Accepted : PasswordEnd::Wrong;
        return same;
    };

    int64_t soundMicros = 0;
    tavelo::DisplayThreadServices services = tavelo::HeadlessServices([] { return g_audioMicros; });
    services.audio = std::make_unique<tavelo::CViewerAudioPlayer>(
        std::make_unique<CountingWaveOut>(media::CreateNullWaveOut([] { return g_audioMicros; }), &soundMicros),
        nullptr);
    tavelo::CDisplayThread thread(std::move(services));
    thread.Attach(&window);
    thread.InitInstance();
    if (checks) thread.OnCommand(tavelo::VCMD_CHECK_ON, 0);
    if (IsAviName(file)) thread.OnOpenAvi();
    else thread.OnOpenExp();
    auto advance = [](win::DWORD delay) { g_audioMicros += int64_t(delay) * 1000; };
    tavelo::RunHeadless(thread, window, 1000000, advance);
    if (passwordEnd == PasswordEnd::Missing || passwordEnd == PasswordEnd::Wrong) {
        std::fprintf(stderr,
                     passwordEnd == PasswordEnd::Missing
                         ? "tavelo-play: %s is protected by a password: give it with --password\n"
                         : "tavelo-play: the password for %s is wrong\n",
                     file.c_str());
        return 1;
    }
    if (reverse && window.messages.empty()) {
        thread.OnCommand(tavelo::VCMD_REVERSE, 0);
        tavelo::RunHeadless(thread, window, 1000000, advance);
    }

    const tavelo::ExpFileInfo& info = thread.FileInfo();
    if (thread.FileType() == 1)
        std::printf("file %s avi samples %u\n", file.c_str(), window.shared.dwRecordCount.load());
    else if (info.model)
        std::printf("file %s model %s version %u records %u\n", file.c_str(), info.model->name, info.dwVersion,
                    info.dwRecordCount);
    for (const auto& p : window.pictures)
        std::printf("frame %u time %u %u delay %lld size %dx%d\n", p.position, p.time.dwSecond, p.time.dwFirst,
                    static_cast<long long>(p.delay), p.width, p.height);
    for (const auto& m : window.messages)
        std::printf("message %s action %d at %u\n", m.key.c_str(), m.action, m.position);
    std::printf("shown %zu\n", window.pictures.size());
    std::printf("sound %lld.%03lld s\n", static_cast<long long>(soundMicros / 1000000),
                static_cast<long long>(soundMicros / 1000 % 1000));
    return window.messages.empty() ? 0 : 1;
}
