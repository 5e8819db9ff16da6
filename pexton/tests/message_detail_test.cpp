// The detail text of the message list: its layout and the body's phrases.
#include "pexton/core/message_detail.h"

#include <gtest/gtest.h>

namespace pexton {
namespace {

// Each translation used by the cases differs from the English phrase it stands for, so the
// expected text shows which phrases were replaced. SENSOR is the whole phrase "Sensor On", while
// SENSORNUM is the bare word "Sensor", as in "Sensor 3".
CTrayTexts Texts() {
    CTrayTexts t;
    t.Set("NOTIFYDLG", "SUBJECT", u"Onderwerp : ");
    t.Set("NOTIFYDLG", "FROM", u"Van : ");
    t.Set("NOTIFYDLG", "MESSAGE", u"Bericht");
    t.Set("NOTIFYDLG", "CAMERACHANNEL", u"Kanaal");
    t.Set("MESSAGE", "TEXT1", u"Het DVR meldt een gebeurtenis.");
    t.Set("MESSAGEBOXDLG", "SENSOR", u"Sensor aan");
    t.Set("MESSAGEBOXDLG", "SENSORNUM", u"Voeler");
    t.Set("MESSAGEBOXDLG", "HDA", u"Schijf A");
    t.Set("MESSAGEBOXDLG", "INTERNAL_HDD2", u"Intern 2");
    return t;
}

// Cuts each UTF-16 unit to one char, which loses nothing for the ASCII bodies printed here when a
// case fails.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(ListBodyText, PhrasesAndTheDetectorSentence) {
    const struct {
        std::u16string body, shown;
    } cases[] = {
        {u"NVR detected that an event has been occurred.", u"Het NVR meldt een gebeurtenis."},
        {u"DVR detected that an event has been occurred.\nCamera Channel 3",
         u"Het DVR meldt een gebeurtenis.\r\nKanaal 3"},
        {u"Front Gate NVR detected that an event has been occurred.",
         u"Front Gate NVR detected that an event has been occurred."},
        // The recorder's own line, as its notice shows it, wherever it stands.
        {u"Camera Channel 3 DVR detected that an event has been occurred.", u"Kanaal 3 Het DVR meldt een gebeurtenis."},
        {u"Message : DVR detected that an event has been occurred.\nCamera Channel : 3\n",
         u"Bericht : Het DVR meldt een gebeurtenis.\r\nKanaal : 3\r\n"},
        {u"Message\nSensor On 2, Sensor 3\n", u"Bericht\r\nSensor aan 2, Voeler 3\r\n"},
        {u"HDD1 and Internal HDD2", u"HDD1 and Intern 2"},
        {u"HDD1 only", u"Schijf A only"},
        {u"", u""},
    };
    const CTrayTexts t = Texts();
    for (const auto& c : cases) EXPECT_EQ(ListBodyText(t, c.body), c.shown) << Narrow(c.body);
}

// The raw and the display subject differ on purpose: the heading must take the display subject and
// not translate m_subject again.
TEST(MessageDetailText, SubjectFromAndBodyInTheirPlaces) {
    CEventMessage m;
    m.m_subject = u"Sensor On";
    m.m_displaySubject = u"Sensor aan";
    m.m_from = u"Garage";
    m.m_body = u"Camera Channel 1\nNVR";
    // The body passes through the same phrase replacement as in the list, so "Camera Channel 1"
    // becomes "Kanaal 1", and its last line gets a closing line break.
    EXPECT_EQ(MessageDetailText(Texts(), m),
              u"Onderwerp : Sensor aan\r\n\r\nVan : Garage\r\n\r\nBericht\r\nKanaal 1\r\nNVR\r\n");
    // An empty record keeps all three labels and their spacing; the empty body leaves just its
    // line break.
    CEventMessage empty;
    EXPECT_EQ(MessageDetailText(Texts(), empty), u"Onderwerp : \r\n\r\nVan : \r\n\r\nBericht\r\n\r\n");
}

}  // namespace
}  // namespace pexton
