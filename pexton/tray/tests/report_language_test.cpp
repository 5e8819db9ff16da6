// A user of another language, through the tray program's windows: the words
// of reports show in that language whatever capitals the recorder wrote
// them in, and the delete prompt asks and answers in it too.
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_ids.h"
#include "pexton/tray/tests/list_test_support.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace pexton {
namespace {

using test::ListFixture;
using test::LocalTime;
using test::Report;

constexpr uint32_t kDutch = 12;

// Chooses "Check Message Box" from the tray icon's menu, as the user does.
CMessageListDlg* OpenFromTheTray(ListFixture& f) {
    f.tray.modal.onMenu = [](ui::CMenu&) -> win::UINT { return ID_CHECK_MESSAGE_BOX; };
    f.tray.tray->click(ui::ITrayIcon::Click::Right);
    test::Drain();
    return f.Window();
}

TEST(ReportLanguage, ReportWordsShowInTheLanguageWhateverTheirCapitals) {
    ListFixture f;
    f.tray.WriteConfig(9002, kDutch);
    ASSERT_TRUE(f.tray.Start());
    const struct {
        std::u16string subject, shown;
    } cases[] = {
        {u"Power Off", u"Uitgeschakeld"},
        {u"Power off", u"Uitgeschakeld"},
        {u"Lobby POWER ON", u"Lobby Ingeschakeld"},
        {u"Motion detected", u"Beweging gedetecteerd"},
        {u"Front VIDEO LOSS", u"Front Videoverlies"},
    };
    std::list<CEventMessage> records;
    int64_t t = LocalTime(2026, 3, 1, 10);
    for (const auto& c : cases) records.push_back(Report(c.subject, t -= 60));
    f.Core().GetStore().ReplaceAndSave(records);
    ASSERT_NE(OpenFromTheTray(f), nullptr);
    ASSERT_EQ(f.List().GetItemCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < f.List().GetItemCount(); ++row)
        EXPECT_EQ(f.Cell(row, 0), QString::fromStdU16String(cases[row].shown)) << row;

    // The detail of the clicked row translates the subject the same way.
    f.List().ClickItem(0);
    EXPECT_TRUE(f.Window()->GetDetailText().startsWith(QStringLiteral("Onderwerp : Uitgeschakeld\r\n")))
        << f.Window()->GetDetailText().toStdString();
    testutil::SaveScreenshot(f.Window()->m_hWnd, QStringLiteral("pexton_message_list_dutch"));
}

TEST(ReportLanguage, TheDeletePromptAsksAndAnswersInTheLanguage) {
    ListFixture f;
    f.tray.WriteConfig(9002, kDutch);
    ASSERT_TRUE(f.tray.Start());
    f.Core().GetStore().ReplaceAndSave({Report(u"Power Off", LocalTime(2026, 3, 1, 10))});
    ASSERT_NE(OpenFromTheTray(f), nullptr);
    f.List().ClickItem(0);

    // The prompt on screen: its text and its buttons, then the user's No.
    ui::IModalService* test = ui::SetModalService(nullptr);
    QString text;
    QStringList answers;
    bool answered = false;
    int looks = 0;
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++looks < 500) QTimer::singleShot(20, answer);
            return;
        }
        text = box->text();
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            answers << b->text();
            if (box->standardButton(b) == QMessageBox::No) no = b;
        }
        if (const char* dir = std::getenv("ZR_SCREENSHOT_DIR"); dir && *dir)
            box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("pexton_delete_prompt_dutch.png"));
        answered = no != nullptr;
        if (no) no->click();
        else box->reject();
    };
    QTimer::singleShot(20, answer);
    f.List().PressKey(ui::VK_DELETE);
    test::Drain();
    ui::SetModalService(test);
    looks = 500;  // no further look once the test goes on

    EXPECT_TRUE(answered);
    EXPECT_EQ(text, QStringLiteral("Geselecteerde berichten verwijderen?"));
    answers.sort();
    EXPECT_EQ(answers, QStringList({QStringLiteral("Ja"), QStringLiteral("Nee")}));
    EXPECT_EQ(f.List().GetItemCount(), 1);  // No keeps the message
    EXPECT_EQ(f.Core().GetStore().GetCopy().size(), 1u);
}

}  // namespace
}  // namespace pexton
