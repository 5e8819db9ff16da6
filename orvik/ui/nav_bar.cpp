/*
 * Keeps an owner-drawn list box and a vector of items in step and paints its rows from the vector.
 * AddItem puts the real data in the vector and an empty string in the list box, so a row's number
 * in the list is also its index in the vector, and measuring and drawing look the item up by it.
 * Selection changes arrive as reflected WM_COMMAND notifications and go on to the owner window
 * without parameters, so the owner has to ask the list for the current row.
 */
#include "orvik/ui/nav_bar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "platform/ui/bitmap_resource.h"
#include "platform/ui/dc.h"

namespace orvik {

namespace {

constexpr int kItemPadding = 8;
constexpr int kTextGap = 12;
constexpr int kTextInset = 4;

QFont NormalFont() { return QApplication::font(); }

QFont BoldFont() {
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

// The menu look of the platform's palette.
QColor MenuBackground() { return QApplication::palette().color(QPalette::Base); }
QColor MenuSelected() { return QApplication::palette().color(QPalette::Highlight); }
QColor MenuText(bool selected) {
    return QApplication::palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
}

QImage LoadIcon(win::UINT id) {
    QImage image = ui::LoadBitmapResource(id);
    if (image.isNull()) return image;
    // Magenta is the transparent colour of our icons.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The conversion to ARGB32 makes each pixel one QRgb with an alpha byte; other formats would
    // break the cast below. The mask leaves alpha out of the comparison, so 0xFFFF00FF matches and
    // becomes 0, fully transparent.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;
    }
    return image;
}

}  // namespace

void CNavBar::AddItem(win::UINT iconId, const QString& text, uint32_t value) {
    auto item = std::make_unique<Item>();
    item->m_strText = text;
    item->m_Icon = LoadIcon(iconId);
    item->m_nValue = value;
    // The item is stored before its row is added, so a measure request raised by AddString already
    // finds it.
    m_Items.push_back(std::move(item));
    AddString(QString());
}

void CNavBar::ResetItems() {
    ResetContent();
    m_Items.clear();
}

const CNavBar::Item* CNavBar::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? m_Items[static_cast<size_t>(index)].get() : nullptr;
}

void CNavBar::MeasureItem(ui::MEASUREITEMSTRUCT* item) {
    const Item* entry = GetItem(static_cast<int>(item->itemID));
    // A row without an icon is measured as if it had one of kIconSize. With a 32-pixel icon and a
    // 16-pixel font the height is 32 + 8 = 40.
    const int iconHeight = entry && !entry->m_Icon.isNull() ? entry->m_Icon.height() : kIconSize;
    const int textHeight = QFontMetrics(NormalFont()).height();
    item->itemHeight = static_cast<win::UINT>(std::max(iconHeight, textHeight) + kItemPadding);
}

void CNavBar::DrawItem(ui::DRAWITEMSTRUCT* item) {
    const Item* entry = GetItem(static_cast<int>(item->itemID));
    QPainter* painter = item->hDC ? item->hDC->GetPainter() : nullptr;
    if (!entry || !painter) return;
    const win::RECT& rc = item->rcItem;
    const bool selected = (item->itemState & ui::ODS_SELECTED) != 0;
    const QRect area(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    painter->fillRect(area, selected ? MenuSelected() : MenuBackground());
    const int iconWidth = entry->m_Icon.isNull() ? kIconSize : entry->m_Icon.width();
    if (!entry->m_Icon.isNull())
        painter->drawImage(rc.left, rc.top + (area.height() - entry->m_Icon.height()) / 2, entry->m_Icon);
    // In a row 200 wide and 40 high with a 32-pixel icon, the text starts 44 from the left and
    // gets 152 x 32. A missing icon still takes up kIconSize, which keeps the texts aligned.
    const QRect text(rc.left + iconWidth + kTextGap, rc.top + kTextInset,
                     area.width() - iconWidth - kTextGap - kTextInset, area.height() - 2 * kTextInset);
    painter->setFont(selected ? BoldFont() : NormalFont());
    painter->setPen(MenuText(selected));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, entry->m_strText);
}

void CNavBar::DrawBackground(ui::CDC* dc, const win::RECT& client) {
    dc->FillSolidRect(client, win::RGB(MenuBackground().red(), MenuBackground().green(), MenuBackground().blue()));
}

win::BOOL CNavBar::OnChildNotify(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    if (msg != win::WM_COMMAND) return COwnerDrawListBox::OnChildNotify(msg, wParam, lParam, result);
    switch (win::HIWORD(wParam)) {
    case ui::LBN_SELCHANGE:
        if (m_hOwner) win::SendMessage(m_hOwner, WM_NAVBAR_SELCHANGE, 0, 0);
        return TRUE;
    case ui::LBN_SETFOCUS:
    case ui::LBN_KILLFOCUS:
    case ui::LBN_SELCANCEL:
        // These notifications only repaint the list; the owner is not told.
        Invalidate(FALSE);
        UpdateWindow();
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace orvik
