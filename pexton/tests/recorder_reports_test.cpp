// The event reports of a simulated recorder reach the headless tray
// program, both programs run as a user runs them: every report is stored,
// and each notice is printed in the folder's language.
#include "pexton/core/message_store.h"
#include "pexton/tests/test_support.h"
#include "testing/support/child_program.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>

namespace pexton {
namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(RecorderReports, TheHeadlessProgramStoresAndPrintsWhatTkRecorderPushes) {
    testutil::TempFolder folder("pexton-pushed");
    std::filesystem::copy_file(std::filesystem::path(ZR_SOURCE_DIR) / "data" / "german.ini", folder / "german.ini");
    testutil::WriteBytes(folder / "Env/config.txt", test::ConfigFileBytes(9002, 9));  // German

    testutil::CChildProgram tray({"./pexton", "--headless", "--port", "0", "--folder", folder.path()},
                                 folder / "pexton.out");
    ASSERT_TRUE(tray.Started());
    const std::string port = test::ListeningPort(tray);
    ASSERT_FALSE(port.empty()) << tray.Output();

    const struct {
        const char* report;
        const char* subject;  // as stored
        const char* notice;   // a line of its notice
    } cases[] = {
        {"0, motion, 3", "Event Report : Motion Detected", " Betreff : Ereignismeldung : Bewegung erkannt"},
        {"0.1, sensor, 2", "Event Report : Sensor On", " Betreff : Ereignismeldung : Sensor ausgelöst"},
        {"0.2, power-off", "Event Report : Power Off", " Betreff : Ereignismeldung : Ausgeschaltet"},
        {"0.3, disk-full", "Event Report : Disk full", " Betreff : Ereignismeldung : Die Festplatte ist voll"},
    };
    std::vector<std::string> args = {
        "./tk-recorder",       "--port", "0", "--cameras", "4", "--event-report-to", "127.0.0.1:" + port,
        "--event-report-from", "Lager"};
    for (const auto& c : cases) args.insert(args.end(), {"--event-report", c.report});
    testutil::CChildProgram recorder(args, folder / "tk-recorder.out");
    ASSERT_TRUE(recorder.Started());
    ASSERT_TRUE(recorder.WaitForOutput([&](const std::string& log) {
        return Count(log, " sent\n") == std::size(cases);
    })) << recorder.Output();
    EXPECT_NE(recorder.Output().find("event report 3 (power-off) to 127.0.0.1:" + port + " sent"), std::string::npos)
        << recorder.Output();

    ASSERT_TRUE(tray.WaitForOutput([&](const std::string& o) { return Count(o, "notice:") == std::size(cases); }))
        << tray.Output();
    const std::string notices = tray.Output();
    for (const auto& c : cases) EXPECT_NE(notices.find(std::string(c.notice) + "\n"), std::string::npos) << c.notice;
    // The labels and the body's phrases in German, the recorder's values as sent.
    EXPECT_NE(notices.find("\n Von : Lager\n Nachricht : Der Rekorder hat ein Ereignis erkannt.\nEreigniszeit : "),
              std::string::npos)
        << notices;
    EXPECT_NE(notices.find("\nKamerakanal : 3\n"), std::string::npos) << notices;
    EXPECT_NE(notices.find("\nSensor : 2\n"), std::string::npos) << notices;

    recorder.Stop();
    EXPECT_EQ(tray.Stop(), 0) << tray.Output();
    CMessageStore stored(folder.path());
    ASSERT_EQ(stored.Load(nullptr), 1);
    std::list<std::string> subjects;
    for (const CEventMessage& m : stored.GetCopy()) {
        subjects.push_back(win::Utf16ToUtf8(m.m_subject));
        EXPECT_EQ(m.m_from, u"Lager");
        EXPECT_NE(m.m_body.find(u"Event Time : "), std::u16string::npos);
    }
    std::list<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.subject);
    subjects.sort();
    expected.sort();
    EXPECT_EQ(subjects, expected);
}

// Without any language file the headless program says so on its error
// output and its notices keep their "Subject" and "From" labels.
TEST(RecorderReports, WithoutLanguageFilesTheHeadlessProgramWarnsAndKeepsItsLabels) {
    testutil::TempFolder folder("pexton-nolanguage");
    testutil::CChildProgram tray({"./pexton", "--headless", "--port", "0", "--folder", folder.path()},
                                 folder / "pexton.out", folder / "pexton.err");
    ASSERT_TRUE(tray.Started());
    const std::string port = test::ListeningPort(tray);
    ASSERT_FALSE(port.empty()) << tray.Output();

    testutil::CChildProgram recorder(
        {"./tk-recorder", "--port", "0", "--cameras", "4", "--event-report-to", "127.0.0.1:" + port,
         "--event-report-from", "Lager", "--event-report", "0, motion, 3"},
        folder / "tk-recorder.out");
    ASSERT_TRUE(recorder.Started());
    ASSERT_TRUE(tray.WaitForOutput([&](const std::string& o) {
        return o.find("notice:") != std::string::npos && o.find("Camera Channel") != std::string::npos;
    })) << tray.Output();
    recorder.Stop();
    EXPECT_EQ(tray.Stop(), 0) << tray.Output();
    EXPECT_NE(tray.Output().find("notice:\n Subject : Event Report : Motion Detected\n From : Lager\n"),
              std::string::npos)
        << tray.Output();
    EXPECT_NE(tray.ErrorOutput().find(
                  "pexton: The tray program's language files (english.ini and the others) are missing from \"" +
                  folder.path()),
              std::string::npos)
        << tray.ErrorOutput();
}

// A damaged box at start: the program starts, says which file and where its
// bytes are kept, keeps the whole records before the damage and stores on.
TEST(RecorderReports, ADamagedBoxIsKeptAsideAndTheProgramStarts) {
    testutil::TempFolder folder("pexton-damaged");
    CEventMessage whole;
    ASSERT_EQ(whole.Parse(u"Subject: Motion Detected\nFrom: Gate\nbody"), 1);
    CArchive ar;
    ar.WriteI32(3);  // three counted, one there, then a cut one
    whole.Serialize(ar);
    std::string bytes(ar.Bytes().begin(), ar.Bytes().end());
    bytes += bytes.substr(4, 9);
    testutil::WriteBytes(folder / "Messages/box1.txt", bytes);

    testutil::CChildProgram tray({"./pexton", "--headless", "--port", "0", "--folder", folder.path()},
                                 folder / "pexton.out", folder / "pexton.err");
    ASSERT_TRUE(tray.Started());
    ASSERT_TRUE(tray.WaitForOutput([](const std::string& out) {
        return out.find("listening on port ") != std::string::npos;
    })) << tray.Output()
        << tray.ErrorOutput();
    EXPECT_EQ(tray.Stop(), 0);
    const std::string box = folder / "Messages/box1.txt";
    EXPECT_NE(tray.ErrorOutput().find("pexton: \"" + box +
                                      "\" is damaged (record 2 of 3 is cut or damaged). Its bytes are kept in \"" +
                                      box + ".damaged\""),
              std::string::npos)
        << tray.ErrorOutput();
    EXPECT_EQ(testutil::ReadBytes(box + ".damaged"), bytes);
    CMessageStore stored(folder.path());
    ASSERT_EQ(stored.Load(nullptr), 1);
    ASSERT_EQ(stored.GetCopy().size(), 1u);
    EXPECT_EQ(stored.GetCopy().front().m_subject, u"Motion Detected");
}

}  // namespace
}  // namespace pexton
