#pragma once
// Message boxes, modal dialogs, common dialogs and popup menus go through one
// replaceable service, so that tests answer them and read their texts.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QString>

#include <functional>
#include <vector>

namespace ui {

class CWnd;
class CDialog;
class CCommonDialog;
class CMenu;

class ZR_EXPORT IModalService {
public:
    virtual ~IModalService() = default;
    virtual int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type) = 0;
    // The dialog's window exists (CreateModalWindow); returns the end code.
    virtual int RunModal(CDialog& dialog) = 0;
    virtual int RunCommonDialog(CCommonDialog& dialog, CWnd* owner) = 0;
    // The command chosen from a popup menu at screen point (x, y), 0 for none.
    virtual UINT TrackPopupMenu(CMenu& menu, int x, int y, CWnd* owner) = 0;
};

// The service in use (the on-screen one unless replaced).
ZR_EXPORT IModalService& GetModalService();
// Null restores the on-screen service; returns the one replaced.
ZR_EXPORT IModalService* SetModalService(IModalService* service);

// Message box through the service; from a worker it runs on the GUI thread
// while the worker waits. Returns IDOK, IDCANCEL, IDYES, IDNO...
ZR_EXPORT int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type = MB_OK);
// With the application's name as the caption.
ZR_EXPORT int AfxMessageBox(const QString& text, UINT type = MB_OK);
// The answer a message box of `type` gives when its first button is chosen.
ZR_EXPORT int DefaultMessageBoxAnswer(UINT type);
// The text of the on-screen message boxes' button of an answer (IDYES,
// IDNO, IDOK...) in place of the platform's own, so that a program in a
// language of its own asks in that language; an empty text restores the
// platform's. Process-wide, as the system's button texts are.
ZR_EXPORT void SetMessageBoxButtonText(int answer, const QString& text);
ZR_EXPORT QString MessageBoxButtonText(int answer);

// The service tests install: records every text and answers from handlers.
class ZR_EXPORT CTestModalService : public IModalService {
public:
    struct Box {
        QString text;
        QString caption;
        UINT type;
    };
    CTestModalService();
    ~CTestModalService() override;  // puts the previous service back

    int MessageBox(CWnd* owner, const QString& text, const QString& caption, UINT type) override;
    int RunModal(CDialog& dialog) override;
    int RunCommonDialog(CCommonDialog& dialog, CWnd* owner) override;
    UINT TrackPopupMenu(CMenu& menu, int x, int y, CWnd* owner) override;

    // Without a handler: message boxes give their first button, dialogs
    // IDCANCEL, common dialogs IDCANCEL, menus 0.
    std::function<int(const Box&)> onMessageBox;
    // May drive the dialog's controls and call EndDialog; its result is the
    // end code unless the dialog ended itself.
    std::function<int(CDialog&)> onDialog;
    std::function<int(CCommonDialog&)> onCommonDialog;
    std::function<UINT(CMenu&)> onMenu;

    std::vector<Box> boxes;
    std::vector<UINT> dialogs;  // template ids of the dialogs run

private:
    IModalService* m_previous;
};

}  // namespace ui
