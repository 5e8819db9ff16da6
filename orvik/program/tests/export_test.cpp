// Exporting end to end, in one process: Orvik against the simulated
// recorder of demo.scenario, whose first two cameras have sound. The user's
// steps in the export dialog the program opens from its tool bar: two cameras
// ticked, a minute of the last hour, added, exported; then the first camera
// as an AVI file, and once more to a disc image through the disc writer.
// Each native file must read clean in the viewer's own reader and play every
// picture through the viewer's display thread, the one on the disc too; the
// AVI must decode in ffmpeg without an error.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "orvik/program/tests/export_session.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using namespace exporttest;

// ffprobe's view of the streams of an AVI file (`entries` of each, as CSV),
// which must come without an error; empty when ffprobe is not installed.
std::string ProbeStreams(const fs::path& avi, const std::string& options, const std::string& entries) {
    int probed = -1;
    const std::string probe = RunProgram(
        "ffprobe -v error " + options + " -show_entries stream=" + entries + " -of csv '" + avi.string() + "' 2>&1",
        &probed);
    if (probed == 127 << 8) return {};
    EXPECT_EQ(probed, 0) << probe;
    EXPECT_EQ(probe.find("rror"), std::string::npos) << probe;
    return probe;
}

TEST(DemoExport, CamerasWithSoundExportToAFolderAnAviAndADiscAndEveryFilePlays) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open());
    const fs::path& exports = d.exports;
    const fs::path& disc = d.disc;
    testutil::TempFolder& dir = d.dir;
    {
        using W = carvell::CExportDlgWnd;
        d.Cameras({0, 1});
        d.LastHoursFirstMinute();
        d.Click(W::IDC_ADD);
        ASSERT_EQ(d.thread->GetJobCount(), 2);
        // The first job selected and exported; the second follows by itself.
        d.list->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        d.Click(W::IDC_EXPORT);
        const bool ended = win::PumpWaitFor(
            [&] {
                return d.Status(1) == carvell::EXPORT_STATUS_COMPLETE || d.Status(1) == carvell::EXPORT_STATUS_FAILED ||
                       d.Status(0) == carvell::EXPORT_STATUS_FAILED;
            },
            120000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(d.Status(0), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
        EXPECT_EQ(d.Status(1), uint32_t(carvell::EXPORT_STATUS_COMPLETE));

        // The first camera once more, as an AVI file with the standard codes.
        d.Cameras({0});
        d.ChooseFormat(carvell::EXPORT_FORMAT_AVI);
        d.Click(W::IDC_ADD);
        ASSERT_EQ(d.thread->GetJobCount(), 3);
        EXPECT_EQ(d.ExportAlone(2), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
        d.Shot("orvik-export-jobs");

        // The first camera to the disc: a native file, the disc drive as
        // the folder (as the folder picker leaves it).
        d.ChooseFormat(carvell::EXPORT_FORMAT_EXP);
        EXPECT_EQ(d.AddAndExportAlone("stdio:" + disc.string()), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
        ASSERT_EQ(d.thread->GetJobCount(), 4);
    }
    d.Close();

    const std::vector<fs::path> files = FilesUnder(exports, ".exp"), avis = FilesUnder(exports, ".avi");
    // The disc holds the native file, which reads clean.
    int extracted = -1;
    const fs::path fromDisc = fs::path(dir.path()) / "from-disc";
    RunProgram("xorriso -osirrox on -indev '" + disc.string() + "' -extract / '" + fromDisc.string() + "' 2>&1",
               &extracted);
    if (extracted != 127 << 8) {
        EXPECT_EQ(extracted, 0);
        size_t onDisc = 0;
        for (const auto& e : fs::recursive_directory_iterator(fromDisc, fs::directory_options::none))
            if (e.path().extension() == ".exp") {
                ++onDisc;
                int status = -1;
                RunProgram(std::string(ZR_EXPDUMP) + " '" + e.path().string() + "' >/dev/null", &status);
                EXPECT_EQ(status, 0) << e.path();
            }
        EXPECT_EQ(onDisc, 1u);
    }
    // The AVI decodes in ffmpeg without an error, with its sound.
    ASSERT_EQ(avis.size(), 1u);
    const std::string probe = ProbeStreams(avis[0], "-count_frames", "codec_name,nb_read_frames");
    if (!probe.empty()) {
        EXPECT_NE(probe.find("stream,h264,"), std::string::npos) << probe;
        EXPECT_NE(probe.find("stream,pcm_s16le,"), std::string::npos) << probe;
    }
    ASSERT_EQ(files.size(), 2u);
    std::set<std::string> titles;
    for (const fs::path& file : files) {
        const auto [pictures, sounds] = ExpectEveryPictureShown(file);
        EXPECT_GE(pictures, 500u);  // a minute at 10 pictures a second, as the recorder keeps them
        EXPECT_GE(sounds, 500u);
        EXPECT_EQ(pictures + sounds, 1200u) << "the scenario's export-records: a whole minute";
        // The file names the recorder's cameras, as its camera table does.
        int status = -1;
        const std::string dump = RunProgram(std::string(ZR_EXPDUMP) + " '" + file.string() + "'", &status);
        for (const char* name : {"Entrance", "Lobby"})
            if (dump.find(std::string("\"") + name + "\"") != std::string::npos) titles.insert(name);
        // The viewer plays the minute at its pace, with its mu-law sound.
        ExpectRecordedPaceAndSound(file, 60.0);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"Entrance", "Lobby"}));
}

// What goes wrong on the way: the recorder stops sending mid-export and
// says so, and a folder in which nothing can be written. Each job ends
// failed with its reason in the list and leaves no partial file; after the
// recorder's failure the list goes on with the next job by itself, after a
// file that cannot be made the job is cancelled at the recorder and the
// next job the user starts exports whole. A camera with nothing recorded
// and a folder that is gone end failed too, and the exports made before
// them stay.
TEST(DemoExport, AJobThatFailsMidwayLeavesNoFileAndTheNextJobRuns) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open([](tk_recorder::TkScenario& s) {
        std::string error;
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "export-fault", "fail", &error)) << error;
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "export-fault-exports", "1", &error)) << error;
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "export-empty-cameras", "0x4", &error)) << error;
    }));
    using W = carvell::CExportDlgWnd;
    // Two cameras as AVI files: a failed one must leave neither its AVI nor
    // the native file it is converted from.
    d.Cameras({0, 1});
    d.LastHoursFirstMinute();
    d.ChooseFormat(carvell::EXPORT_FORMAT_AVI);
    d.Click(W::IDC_ADD);
    ASSERT_EQ(d.thread->GetJobCount(), 2);
    d.list->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    d.Click(W::IDC_EXPORT);
    EXPECT_TRUE(win::PumpWaitFor([&] { return d.Ended(0) && d.Ended(1); }, 120000));
    // The recorder's failure code: another user is taken to export.
    EXPECT_EQ(d.Status(0), uint32_t(carvell::EXPORT_STATUS_FAILED));
    EXPECT_EQ(d.Result(0), uint32_t(carvell::EXPORT_RESULT_IN_USE));
    EXPECT_TRUE(d.StatusTextBecomes(
        0, d.Text(u"EXPORT", u"ID_EXPORT_FAIL") + " (" + d.Text(u"MESSAGE", u"ID_MSG_ANOTHER_USER_ALREADY_USE") + ")"))
        << d.StatusText(0);
    EXPECT_EQ(d.Status(1), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    d.Shot("orvik-export-failed-job");
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(d.exports))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u) << "the failed job's partial file is left";
    EXPECT_NE(names[0].find("_CH02_"), std::string::npos) << names[0];
    EXPECT_EQ(fs::path(names[0]).extension(), ".avi") << names[0];

    // A folder whose day folders cannot be made: a file holds each name.
    const fs::path blocked = fs::path(d.dir.path()) / "blocked";
    fs::create_directories(blocked);
    const time_t now = std::time(nullptr);
    std::set<std::string> days;
    for (time_t t : {now, now - 3600, now - 86400}) {
        struct tm local {};
        localtime_r(&t, &local);
        char day[16];
        std::strftime(day, sizeof day, "%Y%m%d", &local);
        days.insert(day);
        testutil::WriteBytes((blocked / day).string(), std::string("not a folder"));
    }
    d.Cameras({0});
    d.ChooseFormat(carvell::EXPORT_FORMAT_EXP);
    EXPECT_EQ(d.AddAndExportAlone(blocked.string()), uint32_t(carvell::EXPORT_STATUS_FAILED));
    ASSERT_EQ(d.thread->GetJobCount(), 3);
    EXPECT_EQ(d.Result(2), uint32_t(carvell::EXPORT_RESULT_CREATE_FAILED));
    const std::string createFailed =
        d.Text(u"EXPORT", u"ID_EXPORT_FAIL") + " (" + d.Text(u"MESSAGE", u"ID_MSG_EXPORTFLIECREATE") + ")";
    EXPECT_TRUE(d.StatusTextBecomes(2, createFailed)) << d.StatusText(2);
    size_t left = 0;
    for (const auto& e : fs::recursive_directory_iterator(blocked)) left += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, days.size()) << "only the blocking files are there";

    // The same camera to the export root afterwards exports whole.
    EXPECT_EQ(d.AddAndExportAlone(d.exports.string()), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    const std::vector<fs::path> exported = FilesUnder(d.exports, ".exp");
    ASSERT_EQ(exported.size(), 1u);

    // A camera with nothing recorded: the job ends without data, and the
    // export before it stays.
    d.Cameras({2});
    EXPECT_EQ(d.AddAndExportAlone(d.exports.string()), uint32_t(carvell::EXPORT_STATUS_FAILED));
    ASSERT_EQ(d.thread->GetJobCount(), 5);
    EXPECT_EQ(d.Result(4), uint32_t(carvell::EXPORT_RESULT_NO_DATA));

    // A folder under one that is gone (removed after it was chosen): the
    // job ends failed at once, the recorder is not asked for it, and the
    // exports before it stay.
    d.Cameras({0});
    const size_t asked = d.ExportRequests();
    EXPECT_EQ(d.AddAndExportAlone((fs::path(d.dir.path()) / "gone" / "exports").string()),
              uint32_t(carvell::EXPORT_STATUS_FAILED));
    ASSERT_EQ(d.thread->GetJobCount(), 6);
    EXPECT_EQ(d.Result(5), uint32_t(carvell::EXPORT_RESULT_NO_FOLDER));
    EXPECT_TRUE(d.StatusTextShowsFailed(5)) << d.StatusText(5);
    EXPECT_EQ(d.ExportRequests(), asked);
    d.Shot("orvik-export-ended-jobs");
    d.Close();
    EXPECT_EQ(FilesUnder(d.exports, ".exp"), exported);
}

// A disc without room for the export: the job ends failed, nothing is
// written to the disc, the temporary folder is emptied, and the next job
// the user starts exports whole.
TEST(DemoExport, AnExportToADiscWithoutRoomFailsAndWritesNothing) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open({}, 2048 * 4));
    d.Cameras({0});
    d.LastHoursFirstMinute();
    EXPECT_EQ(d.AddAndExportAlone("stdio:" + d.disc.string()), uint32_t(carvell::EXPORT_STATUS_FAILED));
    ASSERT_EQ(d.thread->GetJobCount(), 1);
    EXPECT_EQ(d.Result(0), uint32_t(carvell::EXPORT_RESULT_NO_DISC_SPACE));
    EXPECT_TRUE(d.StatusTextShowsFailed(0)) << d.StatusText(0);
    EXPECT_TRUE(win::PumpWaitFor([&] { return !fs::exists(d.DiscTemp()); }, 10000));
    EXPECT_FALSE(fs::exists(d.disc));

    EXPECT_EQ(d.AddAndExportAlone(d.exports.string()), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    d.Close();
}

// A recorder of the MPEG-4 models with a prefix: its native export plays
// every picture in the viewer with the checks on, and its AVI export keeps
// the private stream code of these recorders with the sound decoded.
TEST(DemoExport, APrefixedMpeg4RecordersExportPlaysAndConverts) {
    ExportDialog d;
    ASSERT_NO_FATAL_FAILURE(d.Open([](tk_recorder::TkScenario& s) {
        std::string error;
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "export-model", "TK9855", &error)) << error;
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "export-records", "200", &error)) << error;
    }));
    d.Cameras({0});
    d.LastHoursFirstMinute();
    EXPECT_EQ(d.AddAndExportAlone(d.exports.string()), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    d.ChooseFormat(carvell::EXPORT_FORMAT_AVI);
    EXPECT_EQ(d.AddAndExportAlone(d.exports.string()), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
    d.Close();

    const std::vector<fs::path> exps = FilesUnder(d.exports, ".exp"), avis = FilesUnder(d.exports, ".avi");
    ASSERT_EQ(exps.size(), 1u);
    const auto [pictures, sounds] = ExpectEveryPictureShown(exps[0]);
    EXPECT_GE(pictures, 90u);
    EXPECT_GE(sounds, 90u);
    // ffmpeg knows the sound, not the private picture stream.
    ASSERT_EQ(avis.size(), 1u);
    const std::string probe = ProbeStreams(avis[0], "-count_packets", "codec_name,codec_tag_string,nb_read_packets");
    if (!probe.empty()) {
        EXPECT_NE(probe.find(",TKV1,"), std::string::npos) << probe;
        EXPECT_NE(probe.find("stream,pcm_s16le,"), std::string::npos) << probe;
    }
}

}  // namespace
