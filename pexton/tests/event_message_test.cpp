#include "pexton/core/event_message.h"
#include "platform/win/text_codec.h"
#include "pexton/core/tray_texts.h"

#include <gtest/gtest.h>

namespace pexton {
namespace {

struct ParseCase {
    const char* name;
    std::string text;
    int result;
    std::u16string subject, from, body;
};

TEST(EventMessageParse, ReportForms) {
    const ParseCase cases[] = {
        {"lf", "Subject: Motion Detected\nFrom: DVR-1\nEvent Time: 12:00\nCamera Channel: 3\n", 1, u"Motion Detected",
         u"DVR-1", u"Event Time: 12:00\nCamera Channel: 3\n"},
        {"crlf keeps cr", "Subject: Video loss\r\nFrom: DVR-2\r\nline\r\n", 1, u"Video loss\r", u"DVR-2\r",
         u"line\r\n"},
        {"empty body", "Subject: Text\nFrom: x\n", 1, u"Text", u"x", u""},
        {"no blank after colon", "Subject:Motion\nFrom:DVR\nb", 1, u"otion", u"VR", u"b"},
        {"bare keywords", "Subject\nFrom\n", 1, u"", u"", u""},
        {"lower-case subject", "subject: Motion Detected\nFrom: DVR\n", 0, u"", u"", u""},
        {"second line not From", "Subject: Motion Detected\nfrom: DVR\n", 0, u"", u"", u""},
        {"one lf only", "Subject: Motion Detected\nFrom: DVR", 0, u"", u"", u""},
        {"no lf", "Subject: Motion Detected", 0, u"", u"", u""},
        {"empty", "", 0, u"", u"", u""},
        {"utf-8 text", "Subject: Bewegung \xC3\xBC\nFrom: Kamera \xE2\x82\xAC\nK\xC3\xB6rper", 1, u"Bewegung \u00FC",
         u"Kamera \u20AC", u"K\u00F6rper"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEventMessage m;
        ASSERT_EQ(m.Parse(win::Utf8ToUtf16(c.text)), c.result);
        if (!c.result) continue;
        EXPECT_EQ(m.m_subject, c.subject);
        EXPECT_EQ(m.m_from, c.from);
        EXPECT_EQ(m.m_body, c.body);
        EXPECT_NE(m.m_time, 0);
        EXPECT_EQ(m.m_timeText, CEventMessage::FormatReceivedTime(m.m_time));
        EXPECT_EQ(m.m_kind, 2u);
        EXPECT_TRUE(m.m_path.empty());
    }
}

TEST(EventMessageParse, TimeTextForm) {
    std::u16string t = CEventMessage::FormatReceivedTime(0);
    ASSERT_EQ(t.size(), 20u);  // "YYYY-MM-DD, hh:mm:ss"
    EXPECT_EQ(t[4], u'-');
    EXPECT_EQ(t.substr(10, 2), u", ");
    // A moment the calendar cannot hold falls back to 0 and -1 parts.
    EXPECT_EQ(CEventMessage::FormatReceivedTime(INT64_MAX), u"0000-00-00, -1:-1:-1");
}

TEST(EventMessage, AssignmentOnlyFromKnownStatus) {
    CEventMessage a;
    a.m_subject = u"kept";
    CEventMessage b;
    b.m_status = 7;
    b.m_subject = u"other";
    a = b;
    EXPECT_EQ(a.m_subject, u"kept");
    b.m_status = 1;
    a = b;
    EXPECT_EQ(a.m_subject, u"other");
    EXPECT_EQ(a.m_status, 1u);
}

CTrayTexts SampleTexts() {
    CTrayTexts t;
    t.Set("MESSAGEBOXDLG", "MOTION", u"Bewegung");
    t.Set("MESSAGEBOXDLG", "SENSOR", u"Sensor an");
    t.Set("MESSAGEBOXDLG", "SENSORNUM", u"Fuehler");
    t.Set("MESSAGEBOXDLG", "TEXT", u"Text erkannt");
    t.Set("MESSAGEBOXDLG", "EVENTREPORT", u"Box-Bericht");
    t.Set("NOTIFYDLG", "EVENTREPORT", u"Liste-Bericht");
    t.Set("MESSAGEBOXDLG", "POWERON", u"Strom an");
    t.Set("MESSAGEBOXDLG", "HDA", u"Platte A");
    t.Set("MESSAGEBOXDLG", "INTERNAL_HDD3", u"Intern 3");
    t.Set("MESSAGEBOXDLG", "EXTERNAL_HDD0", u"Extern 0");
    t.Set("MESSAGEBOXDLG", kAdminPasswordKey, u"Kennwort geaendert");
    t.Set("MESSAGE", "TEXT1", u"Ereignis erkannt.");
    t.Set("NOTIFYDLG", "CAMERACHANNEL", u"Kanal");
    t.Set("NOTIFYDLG", "SUBJECT", u"Betreff: ");
    t.Set("NOTIFYDLG", "FROM", u"Von: ");
    return t;
}

TEST(EventMessage, LocalizeSubject) {
    const struct {
        std::u16string subject, display;
    } cases[] = {
        {u"Motion Detected", u"Bewegung"},
        {u"Event Report", u"Liste-Bericht"},
        // The inserted "Sensor an" is not translated again as "Sensor".
        {u"Sensor On 2", u"Sensor an 2"},
        {u"Sensor 4", u"Fuehler 4"},
        // Recorders differ in their capitals; the words are the same.
        {u"Power on", u"Strom an"},
        {u"Power On", u"Strom an"},
        {u"motion detected", u"Bewegung"},
        {u"DVR1 POWER ON", u"DVR1 Strom an"},
        // No text for the words (POWEROFF is not set): they stay.
        {u"Power Off", u"Power Off"},
    };
    CTrayTexts t = SampleTexts();
    for (const auto& c : cases) {
        CEventMessage m;
        m.m_subject = c.subject;
        m.LocalizeSubject(t);
        EXPECT_EQ(m.m_displaySubject, c.display);
    }
}

TEST(EventMessage, NoticeText) {
    CTrayTexts t = SampleTexts();
    const struct {
        std::u16string subject, body, notice;
    } cases[] = {
        {u"Motion Detected", u"Camera Channel 1", u"\n Betreff: Bewegung\n Von: DVR\n Kanal 1"},
        {u"Power On", u"", u"\n Betreff: Strom an\n Von: DVR\n "},
        {u"Event Report", u"DVR security system detected that an event has been occurred",
         u"\n Betreff: Box-Bericht\n Von: DVR\n Ereignis erkannt."},
        // Internal/external names replace; the short disk names then stay.
        // BADHDD has no text: the word is shown as sent, not erased.
        {u"BadHDD", u"Internal HDD3 HDD1 External HDD0", u"\n Betreff: BadHDD\n Von: DVR\n Intern 3 HDD1 Extern 0"},
        {u"BadHDD", u"HDD1 HDD5", u"\n Betreff: BadHDD\n Von: DVR\n Platte A HDD5"},
        {u"power on", u"Power on", u"\n Betreff: Strom an\n Von: DVR\n Strom an"},
        {u"Password", u"Administrator's PW has been changed",
         u"\n Betreff: Kennwort geaendert\n Von: DVR\n Kennwort geaendert"},
        {u"Text", u"Text Detected Sensor On", u"\n Betreff: Text erkannt\n Von: DVR\n Text erkannt Sensor an"},
    };
    for (const auto& c : cases) EXPECT_EQ(NoticeText(t, c.subject, u"DVR", c.body), c.notice);
    // Without any language text (no file): every word as the recorder sent it.
    EXPECT_EQ(NoticeText(CTrayTexts(), u"Motion Detected", u"DVR", u"Camera Channel 1"),
              u"\n Motion Detected\n DVR\n Camera Channel 1");
}

TEST(ReplacePhrases, OnePassLongestMatch) {
    PhraseTable table = {{u"ab", u"X"}, {u"abc", u"Y"}, {u"X", u"never"}, {u"", u"ignored"}, {u"q", u""}};
    EXPECT_EQ(ReplacePhrases(u"ab abc abcd X", table), u"X Y Yd never");
    EXPECT_EQ(ReplacePhrases(u"AB aBc x q", table), u"X Y never q");
    EXPECT_EQ(ReplacePhrases(u"", table), u"");
}

}  // namespace
}  // namespace pexton
