#pragma once
// The message list window's tests: the tray program started with the real
// list window, its store filled with records of fixed local times.
#include "pexton/core/event_message.h"
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/tests/tray_test_support.h"

#include <list>
#include <string>

namespace pexton::test {

inline CEventMessage Report(const std::u16string& subject, int64_t time, const std::u16string& from = u"Gate",
                            const std::u16string& body = u"Camera Channel 1") {
    CEventMessage m;
    m.m_status = 1;
    m.m_subject = subject;
    m.m_displaySubject = subject;
    m.m_from = from;
    m.m_body = body;
    m.m_time = time;
    m.m_timeText = CEventMessage::FormatReceivedTime(time);
    return m;
}

inline QString TimeText(int64_t time) { return QString::fromStdU16String(CEventMessage::FormatReceivedTime(time)); }

class ListFixture {
public:
    ListFixture() { tray.options.messageList = CMessageListDlg::Open; }
    ~ListFixture() {
        if (tray.dialog && !tray.dialog->HasEnded()) TrayFixture::Exit(*tray.dialog);
    }

    // Starts the program, puts `records` into its store and opens the list.
    CMessageListDlg* Open(const std::list<CEventMessage>& records) {
        if (!tray.Start()) return nullptr;
        Core().GetStore().ReplaceAndSave(records);
        Core().OpenMessageList();
        return Window();
    }
    CTrayCore& Core() { return tray.dialog->GetCore(); }
    CMessageListDlg* Window() { return dynamic_cast<CMessageListDlg*>(Core().GetMessageList()); }
    CMessageListCtrl& List() { return Window()->GetListCtrl(); }
    QString Cell(int row, int column) { return List().GetItemText(row, column); }
    // The received-time column, top to bottom.
    QStringList Times() {
        QStringList t;
        for (int r = 0; r < List().GetItemCount(); ++r) t << Cell(r, 2);
        return t;
    }
    // A button of the list window, as the user clicks it; its operation
    // runs from the window's queue.
    void ClickButton(win::UINT id) {
        if (auto* b = dynamic_cast<ui::CButton*>(Window()->GetDlgItem(static_cast<int>(id)))) b->Click();
        Drain();
    }

    TrayFixture tray;
};

}  // namespace pexton::test
