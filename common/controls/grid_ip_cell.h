#pragma once
// CExtGridCellIPAddress: the IPv4-address cell of the grid lists: four
// octets shown as dotted text. In-place input is an edit that takes four
// numbers of 0 to 255 separated by dots; only a whole address is stored
// (then the grid tells its owner, WM_GRIDLIST_EDITED). The grid list's
// operations on these cells are in grid_list.h.
#include "common/controls/grid_cell.h"

#include <array>
#include <cstdint>
#include <optional>

class CExtGridCellIPAddress : public CExtGridCell {
public:
    using Octets = std::array<uint8_t, 4>;

    void SetAddress(const Octets& address) { m_address = address; }
    const Octets& GetAddress() const { return m_address; }

    // "a.b.c.d".
    QString TextGet() const override;
    // Takes a whole dotted address; any other text leaves the address.
    void TextSet(const QString& text) override;
    QWidget* CreateInplaceEditor(QWidget* parent) override;
    void InplaceEditorSet(QWidget* editor) override;
    // True (the input is complete) when the edit holds a whole address.
    bool InplaceEditorApply(QWidget* editor) override;

    // Four numbers of 0 to 255 separated by dots, nothing else.
    static std::optional<Octets> ParseAddress(const QString& text);

private:
    Octets m_address{};
};
