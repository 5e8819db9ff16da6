/*
 * Creates a sub-dialog from its own template, then shifts it from the position creation gave it.
 */
#include "common/setup_pages/sub_dialog.h"

#include <QWidget>

namespace setup_pages {

win::BOOL CreateSubDialog(ui::CDialog& dialog) {
    if (!dialog.Create(dialog.GetTemplateId(), nullptr)) return FALSE;
    if (QWidget* w = dialog.GetWidget()) w->move(w->pos() + QPoint(kSubDialogShiftX, kSubDialogShiftY));
    return TRUE;
}

}  // namespace setup_pages
