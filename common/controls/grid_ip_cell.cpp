/*
 * Turns an IPv4 address between four stored octets and dotted text, and gives the grid list its
 * calls for such cells. Text from a caller or from the in-place edit passes through ParseAddress,
 * which yields either a whole address or nothing, so the stored octets change as a unit. The
 * edit's validator is looser than ParseAddress, since a half-typed address has to be allowed while
 * the user types.
 */
#include "common/controls/grid_ip_cell.h"

#include "common/controls/grid_list.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Up to four numbers of at most three digits, dots between: what may stand
// in the edit while an address is typed.
const QRegularExpression& PartialAddress() {
    // Limits digits and dots but not values: "10..", "999" and an empty edit all match, so leaving
    // the edit does not prove the address whole.
    static const QRegularExpression re(QStringLiteral(R"(^\d{0,3}(\.\d{0,3}){0,3}$)"));
    return re;
}

}  // namespace

std::optional<CExtGridCellIPAddress::Octets> CExtGridCellIPAddress::ParseAddress(const QString& text) {
    const QStringList parts = text.split(u'.');
    // Empty parts are kept by split, so "1.2.3" gives 3 parts and "1.2.3.4." gives 5, and both are
    // refused here.
    if (parts.size() != 4) return std::nullopt;
    Octets octets{};
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > 3) return std::nullopt;
        // Checked by character because toInt would also take signs and blanks, such as "+1".
        for (QChar c : part)
            if (c < u'0' || c > u'9') return std::nullopt;
        // Read as decimal even with leading zeros: "010" becomes 10.
        const int value = part.toInt();
        if (value > 255) return std::nullopt;
        octets[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
    }
    return octets;
}

QString CExtGridCellIPAddress::TextGet() const {
    return QString::asprintf("%u.%u.%u.%u", m_address[0], m_address[1], m_address[2], m_address[3]);
}

void CExtGridCellIPAddress::TextSet(const QString& text) {
    if (const std::optional<Octets> octets = ParseAddress(text)) m_address = *octets;
}

QWidget* CExtGridCellIPAddress::CreateInplaceEditor(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(PartialAddress(), edit));
    // 15 is four numbers of three digits plus three dots.
    edit->setMaxLength(15);
    return edit;
}

void CExtGridCellIPAddress::InplaceEditorSet(QWidget* editor) {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(TextGet());
}

bool CExtGridCellIPAddress::InplaceEditorApply(QWidget* editor) {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const std::optional<Octets> octets = edit ? ParseAddress(edit->text()) : std::nullopt;
    // False keeps the old address, and the delegate then does not notify the owner.
    if (!octets) return false;
    m_address = *octets;
    return true;
}

// The grid list's operations on address cells.

void CExtGridList::SetIPAddressCell(int column, int row, const CExtGridCellIPAddress::Octets& address,
                                    win::BOOL readOnly) {
    // A cell of another type already standing there is left alone: the cast gives null and the
    // call ends.
    auto* cell = dynamic_cast<CExtGridCellIPAddress*>(
        GridCellGet(column, row, [] { return std::make_unique<CExtGridCellIPAddress>(); }));
    if (!cell) return;
    if (readOnly) cell->ModifyStyle(GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT);
    cell->SetAddress(address);
    cell->FontHeightSet(m_nCellFontHeight);
    OnSwDoRedraw();
}

std::optional<CExtGridCellIPAddress::Octets> CExtGridList::GetIPAddressCell(int column, int row) {
    const auto* cell = dynamic_cast<const CExtGridCellIPAddress*>(GridCellGet(column, row));
    if (!cell) return std::nullopt;
    return cell->GetAddress();
}
