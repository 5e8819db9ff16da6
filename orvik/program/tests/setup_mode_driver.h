#pragma once
// Drives the program's remote-setup mode as a user does: the Setup button,
// an item of the navigation bar, typing into a page's edit, the Live button;
// and reads what the program shows (its camera names, its message boxes).
// Shared by the end-to-end tests of every recorder family.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/setup_remote_dlg_base.h"
#include "platform/ui/modal_service.h"
#include "platform/win/pump_wait.h"

namespace programtest {

class CSetupModeDriver {
public:
    // Message boxes are noted; an OK/Cancel box (the confirm box of a
    // changed setup) is answered with `confirm`.
    explicit CSetupModeDriver(ui::CTestModalService& service) {
        service.onMessageBox = [this](const ui::CTestModalService::Box& box) {
            std::lock_guard<std::mutex> lock(m_boxLock);
            m_boxes.push_back(box.text.toStdString());
            return (box.type & 0xF) == ui::MB_OKCANCEL ? (confirm ? ui::IDOK : ui::IDCANCEL) : ui::IDOK;
        };
    }

    orvik::CMainFrame* frame = nullptr;
    bool confirm = true;

    // The texts of the boxes shown, for a failure's message.
    std::string BoxTexts() {
        std::string texts;
        for (const std::string& box : Boxes()) texts += "[" + box + "] ";
        return texts;
    }
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> lock(m_boxLock);
        return m_boxes;
    }
    orvik::CTabDlg* Tabs() const { return frame->GetView() ? frame->GetView()->GetTabDlg() : nullptr; }
    // Site 0 is logged in and ready, and the left panel exists.
    bool Connected() const {
        orvik::CSiteInfo& store = frame->GetSiteStore();
        std::lock_guard<std::recursive_mutex> guard(store.GetTableLock());
        const orvik::SITE_INFO* info = store.GetSiteInfo(0);
        return info && store.GetConnectState(0) != 0 && info->byReady && Tabs();
    }
    std::string CameraName(int camera) const {
        orvik::CSiteInfo& store = frame->GetSiteStore();
        std::lock_guard<std::recursive_mutex> guard(store.GetTableLock());
        const orvik::SITE_INFO* info = store.GetSiteInfo(0);
        return info ? std::string(info->Camera[camera].szName, strnlen(info->Camera[camera].szName, 32)) : "";
    }
    void Command(win::UINT id) const {
        win::PumpWaitFor([&] { return !frame->IsModeSwitchLocked(); }, 5000);
        frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0);
    }
    // The Setup button; true when the pages opened.
    bool OpenSetup() const {
        Command(orvik::ID_MODE_SETUP);
        win::PumpWaitFor([] { return false; }, 100);  // what the pages posted
        return frame->GetScreenMode() == orvik::SCREEN_REMOTE_SETUP;
    }
    // The Live button, which closes the pages.
    void CloseSetup() const { Command(orvik::ID_MODE_LIVE); }
    // Item `index` of the navigation bar of the panel that shows (first
    // design or series), chosen as a click chooses it.
    bool ChoosePage(bool seriesPanel, int index) const {
        auto* panel = dynamic_cast<orvik::CSetupRemotePanel*>(seriesPanel ? Tabs()->GetSetupRemoteExTab()
                                                                          : Tabs()->GetSetupRemoteTab());
        if (!panel) return false;
        panel->GetNavBar().SetCurSel(index);
        panel->SendMessage(orvik::WM_NAVBAR_SELCHANGE, 0, 0);
        win::PumpWaitFor([] { return false; }, 100);
        return true;
    }
    // A tool-bar button clicked with the mouse (once the mode lock lets go).
    bool ClickToolButton(win::UINT id) const {
        win::PumpWaitFor([&] { return !frame->IsModeSwitchLocked(); }, 5000);
        return programtest::ClickToolBarButton(*frame, id);
    }
    // The Setup button clicked; true when the pages opened.
    bool ClickSetup() const {
        if (!ClickToolButton(orvik::ID_MODE_SETUP)) return false;
        win::PumpWaitFor([] { return false; }, 100);  // what the pages posted
        return frame->GetScreenMode() == orvik::SCREEN_REMOTE_SETUP;
    }
    // Item `index` of the navigation bar of the panel that shows, clicked
    // with the mouse.
    bool ClickPage(bool seriesPanel, int index) const {
        auto* panel = dynamic_cast<orvik::CSetupRemotePanel*>(seriesPanel ? Tabs()->GetSetupRemoteExTab()
                                                                          : Tabs()->GetSetupRemoteTab());
        if (!panel) return false;
        auto* list = qobject_cast<QAbstractItemView*>(panel->GetNavBar().GetWidget());
        win::RECT r{};
        if (!list || panel->GetNavBar().GetItemRect(index, &r) == ui::LB_ERR) return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        win::PumpWaitFor([] { return false; }, 100);
        return true;
    }
    // The visible line edit of control `id` on the pages.
    ui::CWnd* VisibleEdit(win::UINT id) const { return FindVisibleEdit(frame, id); }
    static void Type(ui::CWnd* edit, const char* text) {
        auto* line = qobject_cast<QLineEdit*>(edit->GetWidget());
        line->clear();
        line->insert(QString::fromUtf8(text));
    }
    // Opens the pages again, types over the edit `nameEdit` finds and closes
    // them refusing the confirm box; the text the edit showed first, or why
    // there was none.
    std::string ReopenAndDiscard(const std::function<ui::CWnd*()>& nameEdit) {
        confirm = false;
        if (!OpenSetup()) return "(the pages did not open)";
        ui::CWnd* edit = nameEdit();
        if (!edit) return "(no name edit)";
        const std::string shown = edit->GetWindowText().toStdString();
        Type(edit, "Not Kept");
        CloseSetup();
        win::PumpWaitFor([] { return false; }, 300);  // an upload would be under way by now
        return shown;
    }
    // Closes the main window and waits until it went.
    bool CloseProgram() const {
        for (int i = 0; i < 30 && frame->IsWindow(); ++i) {
            frame->PostMessage(ui::WM_CLOSE, 0, 0);
            win::PumpWaitFor([&] { return !frame->IsWindow(); }, 500);
        }
        return !frame->IsWindow();
    }

private:
    static ui::CWnd* FindVisibleEdit(ui::CWnd* root, win::UINT id) {
        if (!root) return nullptr;
        for (ui::CWnd* child : root->GetChildren()) {
            if (static_cast<win::UINT>(child->GetDlgCtrlID()) == id && child->IsWindowVisible() &&
                qobject_cast<QLineEdit*>(child->GetWidget()))
                return child;
            if (ui::CWnd* found = FindVisibleEdit(child, id)) return found;
        }
        return nullptr;
    }

    std::mutex m_boxLock;
    std::vector<std::string> m_boxes;
};

}  // namespace programtest
