// A minute exported by the recorder of every model, with its sound, plays
// for a minute in the viewer's window: the delays its playback asks of the
// timer add up to the minute. The timer is armed at once after each delay
// is noted, and the silent audio device's clock moves by the delays noted,
// so the minute plays in a moment and depends on the file alone.
#include "platform/ui/gui_thread.h"
#include "tavelo/app/tests/viewer_fixture.h"
#include "tools/tk-recorder/tests/minute_export.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace tavelo;
using namespace viewertest;

using tk_recorder_test::kMinuteSeconds;

class PacedViewer : public RecordingViewer {
public:
    explicit PacedViewer(std::shared_ptr<std::atomic<int64_t>> audioMicros)
        : RecordingViewer([audioMicros] { return audioMicros->load(); }), m_audioMicros(std::move(audioMicros)) {}

    void StartTimer(win::DWORD delayMs) override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_delays.push_back(delayMs);
        }
        *m_audioMicros += int64_t(delayMs) * 1000;
        CViewerDlg::StartTimer(1);
    }
    std::vector<win::DWORD> Delays() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_delays;
    }

private:
    std::shared_ptr<std::atomic<int64_t>> m_audioMicros;
    std::mutex m_lock;
    std::vector<win::DWORD> m_delays;
};

class ViewerExportPace : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewerExportPace, AMinutePlaysForAMinute) {
    ViewerFixture f;
    const std::string file = f.folder / "minute.exp";
    testutil::WriteBytes(file, tk_recorder_test::MinuteExport(GetParam()));

    auto clock = std::make_shared<std::atomic<int64_t>>(0);
    auto viewer = std::make_unique<PacedViewer>(clock);
    PacedViewer* v = viewer.get();
    f.viewer = std::move(viewer);
    v->deliver = true;
    v->StartDisplayThread();
    v->SetOpenPath(file);
    ASSERT_TRUE(v->Create(IDD_VIEWER_DIALOG));
    ASSERT_TRUE(ui::GuiWaitFor(
        [&] { return v->PositionSlider().GetPos() == 100 && v->IsPausedState() && !v->DisplayThread()->IsPlaying(); },
        120000));
    EXPECT_TRUE(f.service.boxes.empty());
    EXPECT_TRUE(v->DisplayThread()->AudioPresent());
    long long waited = 0;
    size_t hurried = 0;
    const std::vector<win::DWORD> delays = v->Delays();
    for (win::DWORD d : delays) {
        waited += d;
        hurried += d <= 1;
    }
    EXPECT_NEAR(double(waited) / 1000, kMinuteSeconds, 1.5) << "the pictures keep the recorded pace";
    EXPECT_LT(hurried, delays.size() / 20) << "pictures shown at once to catch up with the sound";
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ViewerExportPace, ::testing::ValuesIn(tk_recorder_test::ExportModelNames()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
