// Exported files played through the display thread: opened, played forward
// with checks on, in reverse, and after a seek, with every tick bounded.
// Inputs are whole files.
#include "tavelo/player/headless_window.h"

#include "testing/fuzz/fuzz_folder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

int64_t g_audioMicros = 0;

struct Player {
    tavelo::CHeadlessViewerWindow window;
    std::unique_ptr<tavelo::CDisplayThread> thread;
    Player() {
        thread = std::make_unique<tavelo::CDisplayThread>(tavelo::HeadlessServices([] { return g_audioMicros; }));
        thread->Attach(&window);
        thread->InitInstance();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Player* player = new Player;  // one worker for every input, as the viewer keeps one
    tavelo::CHeadlessViewerWindow& w = player->window;
    tavelo::CDisplayThread& t = *player->thread;
    w.Reset();
    w.passwordAnswer = size > 0 && (data[0] & 1);
    w.fileName = zr_fuzz::WriteFuzzFile("playback.exp", data, size);
    auto advance = [](win::DWORD delay) { g_audioMicros += int64_t(delay) * 1000; };

    t.OnCommand(tavelo::VCMD_CHECK_ON, 0);
    t.OnOpenExp();
    tavelo::RunHeadless(t, w, 300, advance);
    t.OnCommand(tavelo::VCMD_REVERSE, 0);
    tavelo::RunHeadless(t, w, 50, advance);
    t.OnCommand(tavelo::VCMD_CHECK_OFF, 0);
    t.OnCommand(tavelo::VCMD_SEEK, 2);
    tavelo::RunHeadless(t, w, 300, advance);
    t.OnCommand(tavelo::VCMD_LAST, 0);
    tavelo::RunHeadless(t, w, 5, advance);
    t.CloseFile();
    return 0;
}
