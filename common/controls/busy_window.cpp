/*
 * Asks a control's direct parent whether it is busy; a parent of another kind counts as not busy.
 */
#include "common/controls/busy_window.h"

#include "platform/ui/wnd.h"

bool IBusyWindow::IsParentBusy(const ui::CWnd* control) {
    if (!control) return false;
    const auto* busy = dynamic_cast<const IBusyWindow*>(control->GetParent());
    return busy && busy->IsBusy();
}
