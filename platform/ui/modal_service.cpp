/*
 * Sends message boxes, modal dialogs, common dialogs and popup menus to whichever service
 * g_service points to, at first the one that shows them on screen. The free MessageBox function
 * moves to the GUI thread before it asks for the service, so a worker and the GUI thread reach the
 * same one. The test service installs itself when constructed and puts its predecessor back when
 * destroyed, so nested ones must go in reverse order of creation. Replacement button texts live
 * apart from the services, in a locked map that the on-screen box reads while it is being built.
 */
#include "platform/ui/modal_service.h"

#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/menu.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

#include <map>
#include <mutex>

namespace ui {

namespace {

// Held for each access to the map, so one thread may set a text while another builds a box.
std::mutex g_buttonTextsLock;
// Holds replacements only: an answer without an entry keeps Qt's own button text.
std::map<int, QString> g_buttonTexts;

// The service that shows everything on screen.
class ScreenModalService final : public IModalService {
public:
    int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type) override {
        // The parent is the owner's top-level window, so an owner that is a child control still
        // gets the box over its whole window.
        QMessageBox box(owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr);
        box.setText(text);
        box.setWindowTitle(caption);
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct Button {
            QMessageBox::StandardButton qt;
            int id;
        };
        std::vector<Button> buttons;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const Button& b : buttons) set |= b.qt;
        box.setStandardButtons(set);
        // The texts come after setStandardButtons, because box.button() finds a button only once
        // it has been added.
        for (const Button& b : buttons) {
            const QString text = MessageBoxButtonText(b.id);
            if (!text.isEmpty()) box.button(b.qt)->setText(text);
        }
        // MB_YESNO | MB_DEFBUTTON2 gives index 1, so Enter answers No; a box with one button stays
        // at index 0.
        const size_t def = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[def].qt);
        if (type & MB_TOPMOST) box.setWindowFlag(Qt::WindowStaysOnTopHint);
        const int answer = box.exec();
        for (const Button& b : buttons)
            if (answer == b.qt) return b.id;
        // Closed by the window's close box: the cancelling answer.
        for (const Button& b : buttons)
            if (b.id == IDCANCEL || b.id == IDNO) return b.id;
        // Two sets have neither IDCANCEL nor IDNO: the lone OK, which gives IDOK, and
        // Abort/Retry/Ignore, which gives IDCANCEL.
        return buttons.size() == 1 ? IDOK : IDCANCEL;
    }

    int RunModal(CDialog& dialog) override {
        if (!dialog.CreateModalWindow()) return -1;
        return dialog.RunModalLoop();
    }

    int RunCommonDialog(CCommonDialog& dialog, CWnd* owner) override { return dialog.ShowOnScreen(owner); }

    UINT TrackPopupMenu(CMenu& menu, int x, int y, CWnd* owner) override { return menu.ExecOnScreen(x, y, owner); }
};

ScreenModalService g_screen;
// Not null at any time, since SetModalService turns null into &g_screen; GetModalService relies on
// that. There is no lock, so swap it on the GUI thread, where MessageBox reads it.
IModalService* g_service = &g_screen;

}  // namespace

IModalService& GetModalService() { return *g_service; }

IModalService* SetModalService(IModalService* service) {
    IModalService* previous = g_service;
    g_service = service ? service : &g_screen;
    return previous;
}

// Icon and default-button flags are masked off first: MB_YESNO | MB_DEFBUTTON2 still gives IDYES.
int DefaultMessageBoxAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

void SetMessageBoxButtonText(int answer, const QString& text) {
    std::lock_guard<std::mutex> g(g_buttonTextsLock);
    if (text.isEmpty()) g_buttonTexts.erase(answer);
    else g_buttonTexts[answer] = text;
}

QString MessageBoxButtonText(int answer) {
    std::lock_guard<std::mutex> g(g_buttonTextsLock);
    const auto it = g_buttonTexts.find(answer);
    return it == g_buttonTexts.end() ? QString() : it->second;
}

int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type) {
    // The strings are copied into the call, but `owner` is a bare pointer and must stay alive
    // until the box is answered.
    if (!IsGuiThread()) {
        return CallOnGuiThread<int>(
            [owner, text, caption, type] { return GetModalService().MessageBox(owner, text, caption, type); },
            IDCANCEL);
    }
    return GetModalService().MessageBox(owner, text, caption, type);
}

int AfxMessageBox(const QString& text, UINT type) {
    return MessageBox(nullptr, text, QCoreApplication::applicationName(), type);
}

CTestModalService::CTestModalService() : m_previous(SetModalService(this)) {}

CTestModalService::~CTestModalService() { SetModalService(m_previous); }

int CTestModalService::MessageBox(CWnd*, const QString& text, const QString& caption, UINT type) {
    // Recorded before it is answered, so the handler already finds this box in `boxes`.
    boxes.push_back(Box{text, caption, type});
    return onMessageBox ? onMessageBox(boxes.back()) : DefaultMessageBoxAnswer(type);
}

int CTestModalService::RunModal(CDialog& dialog) {
    dialogs.push_back(dialog.GetTemplateId());
    if (!dialog.CreateModalWindow()) return -1;
    int answer = IDCANCEL;
    // A dialog may end itself while its window is being created; the handler is then skipped and
    // the dialog's own end code is returned.
    if (!dialog.HasEnded() && onDialog) answer = onDialog(dialog);
    return dialog.HasEnded() ? dialog.GetEndCode() : answer;
}

int CTestModalService::RunCommonDialog(CCommonDialog& dialog, CWnd*) {
    return onCommonDialog ? onCommonDialog(dialog) : IDCANCEL;
}

UINT CTestModalService::TrackPopupMenu(CMenu& menu, int, int, CWnd*) { return onMenu ? onMenu(menu) : 0; }

}  // namespace ui
