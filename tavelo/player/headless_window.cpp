/*
 * Runs the display thread's ticks in a plain loop, with substitutes for sound, clock and sleep.
 * The counter stays at zero, so the delays a tick asks for contain no decoding time. The loop and
 * the thread meet in the window object, which holds the timer state, the direction and the delays.
 */
#include "tavelo/player/headless_window.h"

namespace tavelo {
namespace {

bool MillisecondCounts(int64_t* countsPerSecond) {
    *countsPerSecond = 1000;
    return true;
}

bool NoTimePasses(int64_t* count) {
    *count = 0;
    return true;
}

}  // namespace

DisplayThreadServices HeadlessServices(media::MicrosClock audioMicros) {
    DisplayThreadServices services;
    services.audio = std::make_unique<CViewerAudioPlayer>(media::CreateNullWaveOut(std::move(audioMicros)), nullptr);
    services.frequency = MillisecondCounts;
    services.counter = NoTimePasses;
    services.sleep = [](win::DWORD) {};
    return services;
}

void RunHeadless(CDisplayThread& thread, CHeadlessViewerWindow& window, int limit,
                 const std::function<void(win::DWORD)>& beforeTick) {
    for (int i = 0; i < limit && thread.IsPlaying() && window.timerArmed; ++i) {
        // Cleared before the tick, so the loop goes on only if that tick arms the timer again.
        window.timerArmed = false;
        if (beforeTick) beforeTick(window.delays.empty() ? 0 : window.delays.back());
        window.shared.bTickBusy = true;
        const bool forward = window.shared.nDirection == 0;
        const int r = thread.FileType() == 1 ? (forward ? thread.TickAviForward() : thread.TickAviReverse())
                                             : (forward ? thread.TickExpForward() : thread.TickExpReverse());
        window.shared.bTickBusy = false;
        if (r == 0) {
            const size_t shown = window.pictures.size();
            thread.OnCommand(VCMD_PAUSE, 0);
            window.pictures.resize(shown);
        }
    }
}

}  // namespace tavelo
