/*
 * Picks a message box's answer from its button flags and prints it, while the other modal calls
 * are forwarded to the service that the constructor replaced and the destructor puts back.
 */
#include "tools/setup-host/answering_service.h"

#include <cstdio>

namespace setup_host_tool {

namespace {

int RefusingAnswer(ui::UINT type) {
    // The mask drops icon and default-button flags, so MB_YESNO | MB_ICONQUESTION still gives
    // IDNO.
    switch (type & ui::MB_TYPEMASK) {
    case ui::MB_YESNO:
    case ui::MB_YESNOCANCEL: return ui::IDNO;
    case ui::MB_OKCANCEL:
    case ui::MB_RETRYCANCEL: return ui::IDCANCEL;
    case ui::MB_ABORTRETRYIGNORE: return ui::IDABORT;
    // A plain MB_OK box has no refusing button, so it gets IDOK and is printed as "yes" even when
    // m_yes is false.
    default: return ui::IDOK;
    }
}

}  // namespace

CAnsweringModalService::CAnsweringModalService(bool yes) : m_yes(yes), m_previous(ui::SetModalService(this)) {}

// Nested instances must end in reverse order of creation, since each restores the service it
// found.
CAnsweringModalService::~CAnsweringModalService() { ui::SetModalService(m_previous); }

int CAnsweringModalService::MessageBox(ui::CWnd*, const QString& text, const QString& caption, ui::UINT type) {
    const int answer = m_yes ? ui::DefaultMessageBoxAnswer(type) : RefusingAnswer(type);
    std::printf("message box \"%s\" (%s): answered %s\n", caption.toUtf8().constData(), text.toUtf8().constData(),
                answer == ui::IDOK || answer == ui::IDYES ? "yes" : "no");
    return answer;
}

int CAnsweringModalService::RunModal(ui::CDialog& dialog) { return m_previous->RunModal(dialog); }

int CAnsweringModalService::RunCommonDialog(ui::CCommonDialog& dialog, ui::CWnd* owner) {
    return m_previous->RunCommonDialog(dialog, owner);
}

ui::UINT CAnsweringModalService::TrackPopupMenu(ui::CMenu& menu, int x, int y, ui::CWnd* owner) {
    return m_previous->TrackPopupMenu(menu, x, y, owner);
}

}  // namespace setup_host_tool
