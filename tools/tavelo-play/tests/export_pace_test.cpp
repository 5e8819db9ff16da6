// A minute exported by the recorder of every model, with its sound, plays
// for a minute in the headless player: the delays it asks of the timer add
// up to the minute, and so does the sound it hands to the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/exp_model/exp_model.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"
#include "tools/tavelo-play/tests/play_run.h"
#include "tools/tk-recorder/tk_export.h"

namespace {

constexpr int64_t kStart = 1706702400;
constexpr int kSeconds = 60;

class ExportPace : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportPace, AMinutePlaysForAMinute) {
    testutil::TempFolder folder{"export-pace"};
    const std::string file = folder / "minute.exp";
    tk_recorder::TkExport cfg;
    cfg.model = GetParam();
    cfg.records = 100000;  // the range ends first
    tk_recorder::TkExportMedia camera;
    camera.audioCodec = 13;
    testutil::WriteBytes(file, tk_recorder::BuildExportFile(cfg, camera, 0, kStart, kStart + kSeconds));

    const tavelo_play_test::PlayRun run = tavelo_play_test::Play("'" + file + "'");
    ASSERT_EQ(run.status, 0) << run.out.substr(0, 2000);
    long long waited = 0;
    size_t pictures = 0, hurried = 0;
    for (size_t at = run.out.find(" delay "); at != std::string::npos; at = run.out.find(" delay ", at + 1)) {
        const long long delay = std::atoll(run.out.c_str() + at + 7);
        waited += delay;
        ++pictures;
        hurried += delay <= 1;
    }
    EXPECT_EQ(pictures, size_t(kSeconds * 10)) << "ten pictures a second";
    EXPECT_NEAR(double(waited) / 1000, kSeconds, 1.5) << "the pictures keep the recorded pace";
    EXPECT_LT(hurried, pictures / 20) << "pictures shown at once to catch up with the sound";
    const size_t sound = run.out.find("\nsound ");
    ASSERT_NE(sound, std::string::npos) << run.out.substr(0, 400);
    EXPECT_NEAR(std::atof(run.out.c_str() + sound + 7), kSeconds, 1.5) << "the sound lasts as long";
}

std::vector<const char*> ModelNames() {
    std::vector<const char*> names;
    for (const zr_exp::ExpModel& m : zr_exp::ExpModels()) names.push_back(m.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ExportPace, ::testing::ValuesIn(ModelNames()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
