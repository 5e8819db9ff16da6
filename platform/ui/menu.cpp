#include "platform/ui/menu.h"

#include "platform/ui/cmd_ui.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace ui {

namespace {

// Only the state bits an item keeps.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MFT_RADIOCHECK;

}  // namespace

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

BOOL CMenu::CreateMenu() {
    m_items.clear();
    m_bCreated = true;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::DestroyMenu() {
    if (!m_bCreated) return FALSE;
    m_items.clear();
    m_bCreated = false;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const QString& text) {
    return InsertMenu(static_cast<UINT>(m_items.size()), flags | MF_BYPOSITION, id, text);
}

CMenu* CMenu::AppendPopup(const QString& text, UINT flags) {
    if (!AppendMenu(flags | MF_POPUP, 0, text)) return nullptr;
    return m_items.back().sub.get();
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, const QString& text) {
    m_bCreated = true;
    size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        if (position != kMenuNotFound && position < m_items.size()) at = position;
    } else {
        auto it =
            std::find_if(m_items.begin(), m_items.end(), [&](const Item& i) { return i.id == position && !i.sub; });
        if (it == m_items.end()) return FALSE;
        at = static_cast<size_t>(it - m_items.begin());
    }
    Item item{flags & (kStateBits | MF_POPUP | MF_SEPARATOR), static_cast<UINT>(id), text, nullptr};
    if (flags & MF_POPUP) {
        item.sub = std::make_unique<CMenu>();
        item.sub->m_bCreated = true;
        item.id = kMenuNotFound;
    }
    if (flags & MF_SEPARATOR) item.id = 0;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return TRUE;
}

CMenu::Item* CMenu::Find(UINT item, UINT flags, CMenu** owner) {
    if (flags & MF_BYPOSITION) {
        if (item >= m_items.size()) return nullptr;
        if (owner) *owner = this;
        return &m_items[item];
    }
    for (Item& i : m_items) {
        if (!i.sub && !(i.flags & MF_SEPARATOR) && i.id == item) {
            if (owner) *owner = this;
            return &i;
        }
        if (i.sub) {
            if (Item* found = i.sub->Find(item, flags, owner)) return found;
        }
    }
    return nullptr;
}

const CMenu::Item* CMenu::Find(UINT item, UINT flags) const {
    return const_cast<CMenu*>(this)->Find(item, flags, nullptr);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR newId, const QString& text) {
    Item* i = Find(position, flags);
    if (!i) return FALSE;
    i->flags = (flags & (kStateBits | MF_SEPARATOR)) | (i->sub ? MF_POPUP : 0);
    if (!i->sub) i->id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(newId);
    i->text = text;
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    CMenu* owner = nullptr;
    Item* i = Find(position, flags, &owner);
    if (!i) return FALSE;
    owner->m_items.erase(owner->m_items.begin() + (i - owner->m_items.data()));
    return TRUE;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
    Item* i = Find(item, check);
    if (!i) return kMenuNotFound;
    const UINT previous = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~(MF_CHECKED | MFT_RADIOCHECK)) | (check & MF_CHECKED);
    return previous;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    Item* i = Find(item, enable);
    if (!i) return kMenuNotFound;
    const UINT previous = i->flags & (MF_GRAYED | MF_DISABLED);
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags) {
    BOOL found = FALSE;
    if (flags & MF_BYPOSITION) {
        for (UINT p = first; p <= last && p < m_items.size(); ++p) {
            Item& i = m_items[p];
            i.flags = (i.flags & ~(MF_CHECKED | MFT_RADIOCHECK)) | (p == check ? (MF_CHECKED | MFT_RADIOCHECK) : 0);
            found = found || p == check;
        }
        return found;
    }
    CMenu* owner = nullptr;
    if (!Find(check, MF_BYCOMMAND, &owner)) return FALSE;
    for (Item& i : owner->m_items) {
        if (i.sub || (i.flags & MF_SEPARATOR) || i.id < first || i.id > last) continue;
        i.flags = (i.flags & ~(MF_CHECKED | MFT_RADIOCHECK)) | (i.id == check ? (MF_CHECKED | MFT_RADIOCHECK) : 0);
    }
    return TRUE;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const Item* i = Find(item, flags);
    if (!i) return kMenuNotFound;
    if (i->sub) return MF_POPUP | (static_cast<UINT>(i->sub->m_items.size()) << 8) | (i->flags & kStateBits);
    return i->flags;
}

QString CMenu::GetMenuString(UINT item, UINT flags) const {
    const Item* i = Find(item, flags);
    return i ? i->text : QString();
}

int CMenu::GetMenuItemCount() const { return m_bCreated ? static_cast<int>(m_items.size()) : -1; }

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= m_items.size()) return kMenuNotFound;
    return m_items[static_cast<size_t>(position)].id;
}

CMenu* CMenu::GetSubMenu(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= m_items.size()) return nullptr;
    return m_items[static_cast<size_t>(position)].sub.get();
}

void CMenu::UpdateForShow(CWnd* owner, UINT positionInParent) {
    if (!owner) return;
    const HWND h = owner->m_hWnd;
    owner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this),
                       MAKELPARAM(static_cast<WORD>(positionInParent), 0));
    for (Item& i : m_items) {
        if (i.sub || (i.flags & MF_SEPARATOR) || i.id == 0) continue;
        if (CWnd::FromHandle(h) != owner) return;
        CCmdUI ui;
        ui.m_nID = i.id;
        ui.m_pMenu = this;
        ui.m_bEnabled = !(i.flags & (MF_GRAYED | MF_DISABLED));
        ui.m_nCheck = (i.flags & MF_CHECKED) ? 1 : 0;
        ui.m_bRadio = (i.flags & MFT_RADIOCHECK) != 0;
        owner->OnUpdateCmdUI(&ui);
        i.flags &= ~(MF_GRAYED | MF_DISABLED | MF_CHECKED | MFT_RADIOCHECK);
        if (!ui.m_bEnabled) i.flags |= MF_GRAYED;
        if (ui.m_nCheck) i.flags |= MF_CHECKED;
        if (ui.m_bRadio) i.flags |= MFT_RADIOCHECK;
        if (ui.m_bTextSet) i.text = ui.m_strText;
    }
}

void CMenu::FillQMenu(QMenu* qmenu, CWnd* owner) {
    qmenu->clear();
    const HWND ownerHwnd = owner ? owner->m_hWnd : 0;
    for (size_t p = 0; p < m_items.size(); ++p) {
        Item& i = m_items[p];
        if (i.flags & MF_SEPARATOR) {
            qmenu->addSeparator();
            continue;
        }
        if (i.sub) {
            QMenu* sub = qmenu->addMenu(i.text);
            sub->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
            CMenu* model = i.sub.get();
            const UINT pos = static_cast<UINT>(p);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [model, sub, ownerHwnd, pos] {
                CWnd* o = CWnd::FromHandle(ownerHwnd);
                model->UpdateForShow(o, pos);
                model->FillQMenu(sub, o);
            });
            model->FillQMenu(sub, owner);
            continue;
        }
        QAction* a = qmenu->addAction(i.text);
        a->setData(i.id);
        a->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
        a->setCheckable((i.flags & MF_CHECKED) != 0);
        a->setChecked((i.flags & MF_CHECKED) != 0);
        const UINT id = i.id;
        QObject::connect(a, &QAction::triggered, qmenu, [ownerHwnd, id] {
            if (CWnd* o = CWnd::FromHandle(ownerHwnd))
                o->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
    }
}

UINT CMenu::ExecOnScreen(int x, int y, CWnd* owner) {
    QMenu qmenu(owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr);
    FillQMenu(&qmenu, nullptr);  // the caller sends the command
    QAction* chosen = qmenu.exec(QPoint(x, y));
    return chosen ? chosen->data().toUInt() : 0;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
    if (!m_bCreated) return FALSE;
    if (!IsGuiThread()) return CallOnGuiThread<BOOL>([=, this] { return TrackPopupMenu(flags, x, y, owner); }, FALSE);
    const HWND h = owner ? owner->m_hWnd : 0;
    UpdateForShow(owner);
    if (owner && CWnd::FromHandle(h) != owner) return FALSE;
    const UINT id = GetModalService().TrackPopupMenu(*this, x, y, owner);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    if (id && owner && !(flags & TPM_NONOTIFY) && CWnd::FromHandle(h) == owner)
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return TRUE;
}

}  // namespace ui
