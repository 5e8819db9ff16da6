// Runs the headless player on files from the test-side writer (tests run in
// the build's bin folder, where the tool is).
#include "testing/exp_writer/exp_test_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/media/test_media.h"
#include "testing/support/temp_folder.h"
#include "tools/tavelo-play/tests/play_run.h"

namespace {

using tavelo_play_test::Play;

// Writes four pictures 40 ms apart, all within one second: microseconds 0, 40000, 80000 and
// 120000. The file name is fixed, so a second call with the same folder replaces the first file.
std::string Sample(const testutil::TempFolder& folder, const std::string& password = {}) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 4, 2);
    exp_writer::CExpTestWriter w("TK7555", 5);
    if (!password.empty()) w.SetPassword(password);
    for (size_t i = 0; i < video.units.size(); ++i) {
        exp_writer::ExpWriterRecord r;
        // Key pictures are stored as frame kind 0 and the others as kind 1.
        r.frameKind = video.key[i] ? 0 : 1;
        r.time = 1700000000;
        r.micros = uint32_t(i) * 40000;
        r.payload = video.units[i];
        w.Add(r);
    }
    const std::string path = folder / "sample.exp";
    testutil::WriteBytes(path, w.Bytes());
    return path;
}

TEST(TaveloPlay, PrintsTheFrameListOfASampleFile) {
    testutil::TempFolder folder("tavelo-play");
    const auto run = Play(std::string("'").append(Sample(folder)).append("'"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("model TK7555 version 5 records 4"), std::string::npos) << run.out;
    // Frames are numbered from 1, and the time is printed as seconds and then microseconds. The
    // first picture has none before it to keep a distance from and is expected with a delay of 1,
    // not 40.
    EXPECT_NE(run.out.find("frame 1 time 1700000000 0 delay 1 size 352x240"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("frame 2 time 1700000000 40000 delay 40"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("frame 4 time 1700000000 120000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("shown 4"), std::string::npos) << run.out;

    // Double speed halves the 40 ms between pictures to 20.
    const auto fast = Play("--speed 2 '" + Sample(folder) + "'");
    EXPECT_NE(fast.out.find("frame 2 time 1700000000 40000 delay 20"), std::string::npos) << fast.out;
}

// A kind-4 file with sound: pictures 33 ms apart (one frame counter each)
// and one audio record every six frames that lasts as long as they do.
std::string Kind4WithSound(const testutil::TempFolder& folder, const std::string& model, uint32_t version) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 24, 6);
    exp_writer::CExpTestWriter w(model, version);
    for (size_t i = 0; i < video.units.size(); ++i) {
        // Sound goes in ahead of pictures 0, 6, 12 and 18 and carries the counter of the picture
        // that follows it. Four records of 200 ms make 800 ms, against 24 pictures of 33 ms, or
        // 792 ms, so sound and pictures stay close together.
        if (i % 6 == 0) {
            exp_writer::ExpWriterRecord a;
            a.type = 2;
            a.counter = uint32_t(i) + 1;
            a.counter2 = 1;
            a.payload.assign(1024, 0x11);  // 64 blocks of 16-byte IMA: 200 ms
            w.Add(a);
        }
        exp_writer::ExpWriterRecord r;
        r.frameKind = video.key[i] ? 0 : 1;
        r.counter = uint32_t(i) + 1;
        r.counter2 = 1;
        r.payload = exp_writer::WrapKind4Frame(video.units[i], video.key[i]);
        w.Add(r);
    }
    // Model and version are both in the name, so the eighteen files of the test below can share
    // one folder.
    const std::string path = folder / (model + "_v" + std::to_string(version) + ".exp");
    testutil::WriteBytes(path, w.Bytes());
    return path;
}

TEST(TaveloPlay, Kind4FilesWithSoundPlayAtTheirRecordedPace) {
    testutil::TempFolder folder("tavelo-play");
    for (const char* model : {"TK6855", "TK6857F", "QM7855"}) {
        for (uint32_t version : {0u, 1u, 2u, 3u, 4u, 5u}) {
            // With --checks the player verifies records as it plays. A message makes it exit with
            // 1, so status 0 below also says that no message was raised.
            const auto run = Play("--checks '" + Kind4WithSound(folder, model, version) + "'");
            SCOPED_TRACE(std::string(model) + " version " + std::to_string(version));
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_NE(run.out.find("shown 24"), std::string::npos) << run.out;
            // After the first picture each waits its 33 ms, stretched or
            // shortened by at most a tenth while it follows the sound.
            std::vector<long long> delays;
            // " delay " is seven characters long, so at + 7 is the first digit, and atoll stops at
            // the space before "size".
            for (size_t at = run.out.find(" delay "); at != std::string::npos; at = run.out.find(" delay ", at + 1))
                delays.push_back(std::atoll(run.out.c_str() + at + 7));
            // This has to stop the test on a mismatch: the loop below takes its bounds from the
            // list, and a short one would pass with pictures unchecked.
            ASSERT_EQ(delays.size(), 24u) << run.out;
            for (size_t i = 1; i < delays.size(); ++i) {
                // A tenth either way of 33 ms is 29.7 to 36.3, which leaves 30 to 36 in whole
                // milliseconds.
                EXPECT_GE(delays[i], 30) << "picture " << i << "\n" << run.out;
                EXPECT_LE(delays[i], 36) << "picture " << i << "\n" << run.out;
            }
        }
    }
}

// A kind-5 file with mu-law sound: ten pictures a second and 100 ms of
// sound between them. Named in its records, the sound plays as long as the
// pictures and they keep their pace; unnamed, the model's kind (G.721, two
// samples a byte) makes twice the sound, which the pictures wait for.
TEST(TaveloPlay, NamedSoundPlaysAsLongAsItsPictures) {
    testutil::TempFolder folder("tavelo-play");
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 30, 10);
    for (bool named : {true, false}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        exp_writer::CExpTestWriter w("TK2555", 5);
        for (size_t i = 0; i < video.units.size(); ++i) {
            exp_writer::ExpWriterRecord r;
            r.frameKind = video.key[i] ? 0 : 1;
            // Ten pictures share each second: picture 25 is at 1700000002 and 500000 microseconds.
            r.time = 1700000000 + uint32_t(i / 10);
            r.micros = uint32_t(i % 10) * 100000;
            // The length is given because the text holds zero bytes; without it the string would
            // end after "H264".
            r.codec = std::string("H264\0\0\0\x06", 8);
            r.payload = video.units[i];
            w.Add(r);
            // The sound record starts as a copy of the picture's, so it has the same second.
            // Adding 50000 puts it halfway to the next picture, and the largest value, 900000 +
            // 50000, stays below a full second, so no carry is needed.
            exp_writer::ExpWriterRecord a = r;
            a.type = 2;
            a.micros += 50000;
            // Eight zero bytes leave the codec unnamed, and the player falls back on the model's
            // kind of sound.
            a.codec = named ? std::string("PCMU\0\0\0\x0D", 8) : std::string(8, '\0');
            a.audioParam1 = 8;
            a.audioParam2 = 8000;
            // Thirty such records last 3 s at one sample a byte. Read at two samples a byte, each
            // gives 1600 samples or 200 ms, 6 s in all. These are the two lengths expected below.
            a.payload.assign(800, 0xFF);  // 100 ms of silence at 8000 Hz
            w.Add(a);
        }
        const std::string path = folder / (named ? "named.exp" : "unnamed.exp");
        testutil::WriteBytes(path, w.Bytes());
        const auto run = Play("'" + path + "'");
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("shown 30"), std::string::npos) << run.out;
        const size_t at = run.out.find("sound ");
        ASSERT_NE(at, std::string::npos) << run.out;
        // The player prints seconds with three decimals, such as "sound 3.000 s", and atof stops
        // at the space before the unit.
        const double seconds = std::atof(run.out.c_str() + at + 6);
        long long waited = 0;
        for (size_t d = run.out.find(" delay "); d != std::string::npos; d = run.out.find(" delay ", d + 1))
            waited += std::atoll(run.out.c_str() + d + 7);
        // The sum of the delays is compared only for named sound; the unnamed case checks the
        // length of the sound alone.
        if (named) {
            EXPECT_NEAR(seconds, 3.0, 0.15) << run.out;
            EXPECT_NEAR(double(waited), 3000.0, 300.0) << run.out;
        } else {
            EXPECT_NEAR(seconds, 6.0, 0.3) << run.out;
        }
    }
}

TEST(TaveloPlay, PasswordsAndBadArguments) {
    testutil::TempFolder folder("tavelo-play");
    const std::string file = Sample(folder, "2468");
    const auto refused = Play("'" + file + "'");
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.out.find("is protected by a password: give it with --password"), std::string::npos)
        << refused.out;
    // The player returns before it prints its listing when the password is missing or wrong, so
    // not even the closing "shown" line may appear.
    EXPECT_EQ(refused.out.find("shown"), std::string::npos) << refused.out;
    const auto wrong = Play("--password 1357 '" + file + "'");
    EXPECT_EQ(wrong.status, 1) << wrong.out;
    // The shell removes the quotes around the file name, so the message holds the bare path.
    EXPECT_NE(wrong.out.find("the password for " + file + " is wrong"), std::string::npos) << wrong.out;
    EXPECT_EQ(wrong.out.find("shown"), std::string::npos) << wrong.out;
    const auto right = Play("--password 2468 '" + file + "'");
    EXPECT_EQ(right.status, 0) << right.out;
    EXPECT_NE(right.out.find("shown 4"), std::string::npos) << right.out;
    EXPECT_EQ(Play("").status, 2);
    // x.exp need not exist: 3 is not an accepted speed, and the arguments are refused before a
    // file is opened.
    EXPECT_EQ(Play("--speed 3 x.exp").status, 2);
    const auto missing = Play(std::string("'").append(folder / "missing.exp").append("'"));
    // A missing file is not an argument error. The player raises a message for it, which gives
    // exit status 1 and not 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("message MESSAGE/NOFILE action 4"), std::string::npos) << missing.out;
}

}  // namespace
