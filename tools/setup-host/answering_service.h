#pragma once
// The modal service of a setup run without a person: every message box a
// page shows (the confirm box of a changed setup among them) is printed and
// answered as the command line asks, so that a run never waits on one.
// Dialogs, common dialogs and menus go to the service that was in use.
#include "platform/ui/modal_service.h"

namespace setup_host_tool {

class CAnsweringModalService : public ui::IModalService {
public:
    // yes: the box's accepting button (OK, Yes); no: its refusing one
    // (Cancel, No). Installed for its lifetime.
    explicit CAnsweringModalService(bool yes);
    ~CAnsweringModalService() override;
    CAnsweringModalService(const CAnsweringModalService&) = delete;
    CAnsweringModalService& operator=(const CAnsweringModalService&) = delete;

    int MessageBox(ui::CWnd* owner, const QString& text, const QString& caption, ui::UINT type) override;
    int RunModal(ui::CDialog& dialog) override;
    int RunCommonDialog(ui::CCommonDialog& dialog, ui::CWnd* owner) override;
    ui::UINT TrackPopupMenu(ui::CMenu& menu, int x, int y, ui::CWnd* owner) override;

private:
    bool m_yes;
    ui::IModalService* m_previous;
};

}  // namespace setup_host_tool
