// A minute exported by the recorder of every model, with its sound, plays
// for a minute in the headless player: the delays it asks of the timer add
// up to the minute, and so does the sound it hands to the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"
#include "tools/tavelo-play/tests/play_run.h"
#include "tools/tk-recorder/tests/minute_export.h"

namespace {

using tk_recorder_test::kMinuteSeconds;

class ExportPace : public ::testing::TestWithParam<const char*> {};

TEST_P(ExportPace, AMinutePlaysForAMinute) {
    testutil::TempFolder folder{"export-pace"};
    const std::string file = folder / "minute.exp";
    testutil::WriteBytes(file, tk_recorder_test::MinuteExport(GetParam()));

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
    EXPECT_EQ(pictures, size_t(kMinuteSeconds * 10)) << "ten pictures a second";
    EXPECT_NEAR(double(waited) / 1000, kMinuteSeconds, 1.5) << "the pictures keep the recorded pace";
    EXPECT_LT(hurried, pictures / 20) << "pictures shown at once to catch up with the sound";
    const size_t sound = run.out.find("\nsound ");
    ASSERT_NE(sound, std::string::npos) << run.out.substr(0, 400);
    EXPECT_NEAR(std::atof(run.out.c_str() + sound + 7), kMinuteSeconds, 1.5) << "the sound lasts as long";
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ExportPace, ::testing::ValuesIn(tk_recorder_test::ExportModelNames()),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
