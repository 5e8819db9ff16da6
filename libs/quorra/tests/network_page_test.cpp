// The Network page on first-design recorders' files: what it shows per
// recorder, the bandwidth codes, the ports checked at close, the emergency
// grid, the password fields and the DDNS rule; checked in setup.cfg as the
// close writes it (a field the user did not change keeps its bytes).
#include "libs/quorra/quorra_network.h"
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/tests/page_test_helpers.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "common/setup_pages/setup_password.h"
#include "platform/win/byte_order.h"
#include "testing/support/screenshot.h"

#include <cstring>
#include <functional>

namespace {

using namespace quorra;
using quorra_test::Differ;
using quorra_test::Entries;
using Bytes = std::vector<uint8_t>;

// Checks the Network page from the stored section to the controls and back: a test patches a
// recorder's files, opens the page, reads or sets controls, closes the run and examines the setup
// file it left. One rule ties the tests together: a field is rewritten only when its control was
// changed to something the field can take, so values a control cannot show survive a save. Tests
// of such values often change a second field too, because a run without changes saves nothing.
constexpr size_t kNetworkAt = 10172;
const std::vector<size_t> kNone;

size_t Net(size_t offset) { return kNetworkAt + offset; }
size_t EntryAt(int row) { return Net(kNetEmergencyAt + kNetEmergencySize * static_cast<size_t>(row)); }
void PutText(Bytes& file, size_t at, size_t width, const char* text) {
    // Clearing the field first leaves no tail of a longer old text. A text that fills the width
    // gets no NUL.
    std::memset(file.data() + at, 0, width);
    std::memcpy(file.data() + at, text, std::min(width, std::strlen(text)));
}
std::string TextAt(const Bytes& file, size_t at, size_t width) {
    const auto* c = reinterpret_cast<const char*>(file.data() + at);
    // strnlen stops at the field's width, so a field filled to its last byte is read whole and not
    // on into the next one.
    return std::string(c, strnlen(c, width));
}
// The clear text of a stored password field.
std::u16string Deciphered(const Bytes& file, size_t field, size_t lengthAt) {
    setup_pages::CSetupPassword cipher;
    // The length is stored high byte first and counts enciphered bytes, not characters.
    return cipher.Reveal(file.data() + field, kNetPasswordSize, win::LoadBE32(file.data() + lengthAt));
}
// The offsets at which two files differ that lie outside every field of `fields` (offset, size).
std::vector<size_t> DifferOutside(const Bytes& a, const Bytes& b,
                                  std::initializer_list<std::pair<size_t, size_t>> fields) {
    std::vector<size_t> outside;
    for (size_t i : Differ(a, b)) {
        bool inside = false;
        // The ranges are half open: a field at 100 of size 16 covers 100 to 115.
        for (const auto& [at, size] : fields) inside = inside || (i >= at && i < at + size);
        if (!inside) outside.push_back(i);
    }
    return outside;
}

class NetworkPageTest : public quorra_test::QuorraPageFixture<CQuorraNetwork, PAGE_NETWORK> {
protected:
    // Without `extended` extsetupinfo.dat says 0.
    void Open(const char* fixture = "first-design-16", const Patch& patch = {}, bool extended = true) {
        OpenPage(fixture, patch, [extended] {
            // This has to happen before the run is created, as creating it takes the word from the
            // file and removes the file. The zero word is what shortens the bandwidth list from 10
            // entries to 8.
            if (!extended) testutil::WriteBytes("extsetupinfo.dat", Bytes(kExtSetupInfoSize, 0));
        });
    }
    void TypeCell(int column, int row, const QString& text) {
        quorra_test::TypeCell(*page, page->EmergencyGrid(), column, row, text);
    }
};

TEST_F(NetworkPageTest, ShowsTheRecordersSettingsAndAnUntouchedPageWritesNothing) {
    Open();
    EXPECT_EQ(page->AddressEdit(0).GetWindowText(), "192.168.0.120");
    EXPECT_EQ(page->AddressEdit(4).GetWindowText(), "8.8.8.8");
    EXPECT_EQ(page->TcpPortEdit().GetWindowText(), "9001");
    EXPECT_EQ(page->WebPortEdit().GetWindowText(), "80");
    EXPECT_EQ(page->RtspEdit().GetWindowText(), "554");
    for (CExtFlatEdit* shown : {&page->AddressEdit(0), &page->TcpPortEdit(), &page->RtspEdit()})
        EXPECT_TRUE(shown->GetStyle() & ui::ES_READONLY);
    EXPECT_FALSE(page->Dhcp().IsWindowEnabled());
    EXPECT_EQ(page->BandwidthList().GetWindowText(), "1Mbps");
    EXPECT_EQ(page->SmtpServer().GetWindowText(), "smtp.example.net");
    EXPECT_EQ(page->SmtpPort().GetWindowText(), "587");
    EXPECT_EQ(page->SmtpUser().GetWindowText(), "recorder");
    EXPECT_EQ(page->MailAddress(1).GetWindowText(), "office@example.net");
    EXPECT_EQ(page->Tls().GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(page->MailOn().GetCheck(), ui::BST_CHECKED);
    const int notify[kNetNotifications] = {1, 1, 0, 0, 1, 0};
    for (int i = 0; i < kNetNotifications; ++i) EXPECT_EQ(page->Notify(i).GetCheck(), notify[i]) << i;
    EXPECT_TRUE(page->NotifyAtmPos().IsWindowVisible());  // the text input's, shown but not to be changed
    EXPECT_FALSE(page->NotifyAtmPos().IsWindowEnabled());
    // Passwords deciphered into masked edits.
    EXPECT_EQ(page->SmtpPassword().GetWindowText(), "mailpass");
    EXPECT_EQ(page->DdnsPassword().GetWindowText(), "ddns4242");
    EXPECT_EQ(page->SmtpPassword().GetPasswordChar(), u'*');
    EXPECT_EQ(page->DdnsPassword().GetPasswordChar(), u'*');
    EXPECT_FALSE(page->DdnsHost().IsWindowVisible());
    EXPECT_EQ(page->DdnsUser().GetWindowText(), "site042");
    EXPECT_TRUE(page->SnmpPort().IsWindowVisible());
    EXPECT_EQ(page->SnmpPort().GetWindowText(), "161");
    EXPECT_EQ(page->SnmpCommunity().GetWindowText(), "public");

    CExtGridList& grid = page->EmergencyGrid();
    ASSERT_EQ(grid.RowCountGet(), kNetEmergencyServers);
    EXPECT_EQ(page->EmergencyOn().GetCheck(), ui::BST_CHECKED);
    const char* const addresses[3] = {"192.168.0.10", "10.1.2.3", "0.0.0.0"};
    const char* const ports[3] = {"9002", "9100", "9002"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(grid.GetCellText(0, row), QString::number(row + 1));
        EXPECT_EQ(grid.GetCellText(1, row), addresses[row]);
        EXPECT_EQ(page->RowAddress(row), addresses[row]);
        EXPECT_EQ(grid.GetCellText(2, row), ports[row]);
    }
    EXPECT_FALSE(grid.GridCellGet(0, 0)->IsInputAllowed());
    EXPECT_TRUE(grid.GridCellGet(1, 0)->IsInputAllowed());
    EXPECT_EQ(grid.GetCellText(0, 8), "9");
    testutil::SaveScreenshot(CQuorraApp::Get().Frame()->GetSafeHwnd(), "quorra-network");

    EXPECT_EQ(page->IsChanged(), 0);  // the passwords encipher to the stored bytes again
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(NetworkPageTest, OptionalGroupsFollowTheRecorder) {
    Open("first-design-8");
    EXPECT_FALSE(page->SnmpPort().IsWindowVisible());
    EXPECT_FALSE(page->RtspEdit().IsWindowVisible());
    EXPECT_FALSE(page->NotifyAtmPos().IsWindowVisible());
    win::RECT group{};
    page->GetDlgItem(CQuorraNetwork::IDC_EMERGENCY_GROUP)->GetWindowRect(&group);
    page->ScreenToClient(&group);
    EXPECT_EQ(group.bottom - group.top, 187 + 85);  // the SNMP group's place
    EXPECT_EQ(page->SmtpPassword().GetWindowText(), "");
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(NetworkPageTest, BandwidthCodesAndListPositions) {
    // In the short list code c stands at position c - 1, for codes 1 to 8. The extended list puts
    // codes 9 and 10 in front at positions 0 and 1, and code c moves to c + 1: code 1 to 2, code 8
    // to 9. Code 0 and codes past the list have no position and give -1.
    const struct Case {
        bool extended;
        uint32_t code;
        int position;
    } cases[] = {{false, 3, 2}, {false, 1, 0}, {false, 8, 7}, {false, 9, -1}, {false, 0, -1}, {true, 9, 0},
                 {true, 10, 1}, {true, 1, 2},  {true, 8, 9},  {true, 0, -1},  {true, 11, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(BandwidthPosition(c.code, c.extended), c.position) << c.extended << " " << c.code;
        if (c.position >= 0) {
            EXPECT_EQ(BandwidthCode(c.position, c.extended), c.code) << c.extended << " " << c.code;
        }
    }

    // Code 3 is position 2 in the list of 8; the extended list would have it at position 4.
    Open(
        "first-design-8", [](Bytes& f) { win::StoreBE16(f.data() + Net(kNetBandwidthAt), 3); }, false);
    EXPECT_EQ(Entries(page->BandwidthList()).size(), 8);
    EXPECT_EQ(page->BandwidthList().GetWindowText(), "512Kbps");
    Close();

    Open("first-design-8", [](Bytes& f) { win::StoreBE16(f.data() + Net(kNetBandwidthAt), 9); });
    const QStringList extended = Entries(page->BandwidthList());
    ASSERT_EQ(extended.size(), 10);
    EXPECT_EQ(extended[0], "32Kbps");
    EXPECT_EQ(extended[2], "128Kbps");
    EXPECT_EQ(page->BandwidthList().GetCurSel(), 0);
    page->BandwidthList().ChooseItem(2);
    EXPECT_EQ(win::LoadBE16(Close().data() + Net(kNetBandwidthAt)), 1);

    // A code the list does not hold shows nothing and is kept.
    Open("first-design-8", [](Bytes& f) { win::StoreBE16(f.data() + Net(kNetBandwidthAt), 0x4242); });
    EXPECT_EQ(page->BandwidthList().GetCurSel(), -1);
    // Without another change the close would save nothing, and the kept code would prove little.
    page->SmtpServer().SetWindowText("mail.example.org");
    const Bytes after = Close();
    EXPECT_EQ(win::LoadBE16(after.data() + Net(kNetBandwidthAt)), 0x4242);
    EXPECT_EQ(TextAt(after, Net(kNetSmtpServerAt), kNetSmtpServerSize), "mail.example.org");
}

TEST_F(NetworkPageTest, PortsOutOfRangeAreReportedAtCloseAndKept) {
    // The values test the limits: 0 and 70000 fail for SMTP, 1024 and 65536 lie just outside the
    // emergency range, while 1025 and 65535 themselves pass. The last case has both ports wrong
    // and expects both messages, SMTP first.
    const struct Case {
        const char* smtp;
        const char* emergency;  // typed into row 3
        uint16_t smtpStored, emergencyStored;
        QStringList messages;
    } cases[] = {
        {"70000", "9200", 587, 9200, {"The SMTP port must be a number from 1 to 65535."}},
        {"0", "1025", 587, 1025, {"The SMTP port must be a number from 1 to 65535."}},
        {"25", "1024", 25, 9002, {"An emergency server port must be a number from 1025 to 65535."}},
        {"65535", "65536", 65535, 9002, {"An emergency server port must be a number from 1025 to 65535."}},
        {"",
         "x",
         587,
         9002,
         {"The SMTP port must be a number from 1 to 65535.",
          "An emergency server port must be a number from 1025 to 65535."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smtp);
        modal.boxes.clear();
        // A fresh fixture for each case, so a rejected port falls back to 587 or 9002 and not to
        // the previous case's value.
        Open();
        page->SmtpPort().SetWindowText(c.smtp);
        TypeCell(CQuorraNetwork::COLUMN_PORT, 3, c.emergency);
        TypeCell(CQuorraNetwork::COLUMN_PORT, 5, c.emergency);  // a second bad row: still one message
        const Bytes after = Close();
        // A box asking to confirm the save can follow the messages when a valid port did change,
        // as in the first case, so the count is a minimum and the leading boxes are compared.
        ASSERT_GE(modal.boxes.size(), static_cast<size_t>(c.messages.size()));
        EXPECT_EQ(Messages().mid(0, c.messages.size()), c.messages);
        EXPECT_EQ(win::LoadBE16(after.data() + Net(kNetSmtpPortAt)), c.smtpStored);
        // One bad port does not hold back the other: the third case stores 25 for SMTP although
        // its emergency ports were refused.
        EXPECT_EQ(win::LoadBE16(after.data() + EntryAt(3) + kEmergencyPortAt), c.emergencyStored);
    }
}

TEST_F(NetworkPageTest, AnEmptyEmergencyRowIsReportedAtEveryCheckAndKeepsItsPort) {
    Open("first-design-8", [](Bytes& f) { win::StoreBE16(f.data() + EntryAt(4) + kEmergencyPortAt, 0); });
    EXPECT_EQ(page->EmergencyGrid().GetCellText(2, 4), "0");
    // The bad port is reported but does not count as a change, and the page does not remember that
    // it has already complained.
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(page->IsChanged(), 0);
    // Compared before Close, because closing checks the page again and adds another box.
    EXPECT_EQ(Messages(), (QStringList{"An emergency server port must be a number from 1025 to 65535.",
                                       "An emergency server port must be a number from 1025 to 65535."}));
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(NetworkPageTest, EmergencyAddressesAreWrittenOnlyWhenChangedAndNeverCleared) {
    Open("first-design-16", [](Bytes& f) {
        // Row 4 holds no dotted quad and no NUL; row 5 numbers past a byte.
        std::memset(f.data() + EntryAt(4) + kEmergencyAddressAt, 'h', kEmergencyAddressSize);
        PutText(f, EntryAt(5) + kEmergencyAddressAt, kEmergencyAddressSize, "300.1.2.3");
    });
    CExtGridList& grid = page->EmergencyGrid();
    EXPECT_EQ(grid.GetCellText(1, 4), "0.0.0.0");
    EXPECT_EQ(page->RowAddress(4), QString(16, 'h'));
    // The cell keeps the low byte of a part: 300 - 256 = 44.
    EXPECT_EQ(grid.GetCellText(1, 5), "44.1.2.3");
    // The cells of rows 4 and 5 already differ from the file, so comparing shown text with stored
    // text would report a change nobody made.
    EXPECT_EQ(page->IsChanged(), 0);

    TypeCell(CQuorraNetwork::COLUMN_ADDRESS, 0, "0.0.0.0");  // keeps "192.168.0.10"
    TypeCell(CQuorraNetwork::COLUMN_ADDRESS, 2, "172.16.0.9");
    TypeCell(CQuorraNetwork::COLUMN_ADDRESS, 8, "10.10.10.100");
    // Neither this edit nor the next may leave a trace: index 8 is the last row, and the number
    // column takes no input.
    TypeCell(CQuorraNetwork::COLUMN_ADDRESS, 9, "1.1.1.1");  // no such row
    TypeCell(CQuorraNetwork::COLUMN_NUMBER, 1, "7");         // not an input column
    EXPECT_EQ(page->RowAddress(2), "172.16.0.9");
    EXPECT_EQ(page->IsChanged(), 1);
    const Bytes after = Close();
    EXPECT_EQ(TextAt(after, EntryAt(0) + kEmergencyAddressAt, kEmergencyAddressSize), "192.168.0.10");
    EXPECT_EQ(TextAt(after, EntryAt(2) + kEmergencyAddressAt, kEmergencyAddressSize), "172.16.0.9");
    EXPECT_EQ(TextAt(after, EntryAt(8) + kEmergencyAddressAt, kEmergencyAddressSize), "10.10.10.100");
    // The two fields are exempt as a whole, so the bytes behind the end of the new text are not
    // judged. Rows 0, 4 and 5 are not exempt: their old bytes must all be there.
    EXPECT_EQ(DifferOutside(after, before,
                            {{EntryAt(2) + kEmergencyAddressAt, kEmergencyAddressSize},
                             {EntryAt(8) + kEmergencyAddressAt, kEmergencyAddressSize}}),
              kNone);
}

TEST_F(NetworkPageTest, PasswordFieldsThatCannotBeDecipheredShowEmptyAndKeepTheirBytes) {
    // The first five lengths fail with the enciphered bytes left as they were; 0xFFFFFFFF is far
    // longer than the field, and -1 if read as signed. Length 16 is plausible in itself, so there
    // the content is spoiled as well.
    const uint32_t lengths[] = {0, 7, 25, 32, 0xFFFFFFFF, 16};
    for (uint32_t length : lengths) {
        SCOPED_TRACE(length);
        Open("first-design-16", [length](Bytes& f) {
            win::StoreBE32(f.data() + Net(kNetSmtpPasswordLengthAt), length);
            if (length == 16) std::memset(f.data() + Net(kNetSmtpPasswordAt), 0x5A, 16);  // no valid padding
        });
        EXPECT_EQ(page->SmtpPassword().GetWindowText(), "");
        // The empty edit is not taken for a cleared password; if it were, the save would wipe the
        // stored bytes.
        EXPECT_EQ(page->IsChanged(), 0);
        EXPECT_EQ(Differ(Close(), before), kNone);
    }
    // A password typed over such a field replaces it.
    Open("first-design-16", [](Bytes& f) { win::StoreBE32(f.data() + Net(kNetSmtpPasswordLengthAt), 7); });
    page->SmtpPassword().SetWindowText("s3cret");
    const Bytes after = Close();
    // Six characters become 8 enciphered bytes. The old length 7 is replaced together with the
    // bytes, since the two are only readable as a pair.
    EXPECT_EQ(win::LoadBE32(after.data() + Net(kNetSmtpPasswordLengthAt)), 8u);
    EXPECT_EQ(Deciphered(after, Net(kNetSmtpPasswordAt), Net(kNetSmtpPasswordLengthAt)), u"s3cret");
    // A cleared password stores length 0.
    Open();
    // Here the edit did show a password, so emptying it is a change, unlike the empty edits above.
    page->DdnsPassword().SetWindowText("");
    EXPECT_EQ(win::LoadBE32(Close().data() + Net(kNetDdnsPasswordLengthAt)), 0u);
}

TEST_F(NetworkPageTest, AStoredPasswordLongerThanTheEditsLimitComesBackWhole) {
    // The edit takes 12 typed characters; a longer stored password is shown
    // and written back as it was.
    const std::u16string stored = u"a-much-longer-pass-23";
    Open("first-design-16", [&stored](Bytes& f) {
        setup_pages::CSetupPassword cipher;
        uint32_t length = 0;
        // Store hands back the length as a plain number; the file wants it high byte first, hence
        // the separate step.
        cipher.Store(stored, f.data() + Net(kNetSmtpPasswordAt), kNetPasswordSize, &length);
        win::StoreBE32(f.data() + Net(kNetSmtpPasswordLengthAt), length);
    });
    // All 21 characters are shown: the limit of 12 holds for typing, not for text set by the page.
    // A text cut to 12 would encipher differently and make the untouched page report a change.
    EXPECT_EQ(page->SmtpPassword().GetWindowText().toStdU16String(), stored);
    EXPECT_EQ(page->IsChanged(), 0);
    EXPECT_EQ(Differ(Close(), before), kNone);
}

TEST_F(NetworkPageTest, AHostNameForTheUserHidesTheDdnsAccountAndPassesItThrough) {
    // Set before Open, because the page gets the user info when it is made.
    std::strcpy(user.szUser, "admin");
    std::strcpy(user.szDdnsHost, "site042.ddns.example");
    Open();
    EXPECT_TRUE(page->DdnsHost().IsWindowVisible());
    EXPECT_TRUE(page->DdnsHost().GetStyle() & ui::ES_READONLY);
    EXPECT_EQ(page->DdnsHost().GetWindowText(), "site042.ddns.example");
    EXPECT_FALSE(page->DdnsUser().IsWindowVisible());
    EXPECT_FALSE(page->DdnsPassword().IsWindowVisible());
    // A change elsewhere forces a save, in which the hidden account must come through byte for
    // byte.
    page->SmtpUser().SetWindowText("other");
    const Bytes after = Close();
    EXPECT_EQ(TextAt(after, Net(kNetSmtpUserAt), kNetUserNameSize), "other");
    EXPECT_EQ(DifferOutside(after, before, {{Net(kNetSmtpUserAt), kNetUserNameSize}}), kNone);
}

TEST_F(NetworkPageTest, SnmpFieldsAreWrittenOnlyWhereTheRecorderHasThem) {
    Open("first-design-8", [](Bytes& f) {
        // 0xEE marks fields this recorder does not have. The hidden edits still accept text, so
        // the save itself has to leave them out.
        std::memset(f.data() + Net(kNetSnmpPortAt), 0xEE, 2);
        std::memset(f.data() + Net(kNetSnmpCommunityAt), 0xEE, kNetSnmpCommunitySize);
    });
    page->SnmpPort().SetWindowText("162");
    page->SnmpCommunity().SetWindowText("private");
    page->MailOn().SetCheck(ui::BST_CHECKED);
    const Bytes after = Close();
    EXPECT_EQ(Differ(after, before), std::vector<size_t>{Net(kNetMailOnAt)});

    Open();
    page->SnmpCommunity().SetWindowText("a-community-of-twenty");
    // 70000 does not fit 16 bits and would wrap to 4464; the stored 161 stays instead.
    page->SnmpPort().SetWindowText("70000");  // past the field: kept
    const Bytes snmp = Close();
    EXPECT_EQ(win::LoadBE16(snmp.data() + Net(kNetSnmpPortAt)), 161);
    EXPECT_EQ(TextAt(snmp, Net(kNetSnmpCommunityAt), kNetSnmpCommunitySize), "a-community-o");
}

TEST_F(NetworkPageTest, TextsAndBoxesKeepWhatTheyCannotShowUnlessChanged) {
    Open("first-design-16", [](Bytes& f) {
        std::memset(f.data() + Net(kNetMailAddressesAt + 2 * kNetMailAddressSize), 'm', kNetMailAddressSize);  // no NUL
        f[Net(kNetNotifyAt + 2)] = 7;  // checked, not 1
        f[Net(kNetNotifyAt + 3)] = 9;
    });
    EXPECT_EQ(page->MailAddress(2).GetWindowText(), QString(36, 'm'));
    EXPECT_EQ(page->Notify(2).GetCheck(), ui::BST_CHECKED);
    EXPECT_EQ(page->IsChanged(), 0);
    // Unchecking writes 0 over the 9, while the box left checked keeps its 7 instead of becoming
    // 1.
    page->Notify(3).SetCheck(ui::BST_UNCHECKED);
    // Of 40 characters 35 are stored in the field of 36, the last byte being left for the NUL. The
    // untouched third address keeps all 36 without one.
    page->MailAddress(0).SetWindowText(QString(40, 'a'));
    const Bytes after = Close();
    EXPECT_EQ(after[Net(kNetNotifyAt + 2)], 7);
    EXPECT_EQ(after[Net(kNetNotifyAt + 3)], 0);
    EXPECT_EQ(TextAt(after, Net(kNetMailAddressesAt), kNetMailAddressSize), std::string(35, 'a'));
    EXPECT_EQ(TextAt(after, Net(kNetMailAddressesAt + 2 * kNetMailAddressSize), kNetMailAddressSize),
              std::string(36, 'm'));
}

}  // namespace
