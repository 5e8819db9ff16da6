#pragma once
// Items of the list widget behind the list boxes: each holds its text and
// its item data (under kItemDataRole). Inserting and deleting at an index
// in the list-box manner; the caller keeps its notices silent.
#include "platform/ui/ui_defs.h"

#include <QListWidget>

namespace ui {

constexpr int kItemDataRole = Qt::UserRole + 1;

// At `index` (-1: at the end), with item data 0; the item's index, LB_ERR
// for a bad index.
inline int InsertListItem(QListWidget* list, int index, const QString& text) {
    if (!list || index < -1 || index > list->count()) return LB_ERR;
    const int at = index == -1 ? list->count() : index;
    auto* item = new QListWidgetItem(text);
    item->setData(kItemDataRole, QVariant::fromValue<qulonglong>(0));
    list->insertItem(at, item);
    return at;
}

// The count left, LB_ERR for a bad index.
inline int DeleteListItem(QListWidget* list, int index) {
    if (!list || index < 0 || index >= list->count()) return LB_ERR;
    delete list->takeItem(index);
    return list->count();
}

}  // namespace ui
