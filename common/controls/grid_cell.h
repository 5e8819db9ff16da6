#pragma once
// Cells of the grid list. A cell holds its text, style words, text colour
// and font; the grid shows what its cells hold. String cells take in-place
// input unless a style bit forbids it; the setup pages derive their own cell
// classes (combo cells) and give the in-place editor through the virtuals.
#include "platform/ui/ui_defs.h"

#include <QString>

class QWidget;

// Style bits of a cell.
// No typing into the cell: a text cell takes no input, a list cell is
// chosen from its list only.
constexpr win::DWORD GRID_CELL_READ_ONLY = 0x80000000;
// No in-place input at all.
constexpr win::DWORD GRID_CELL_NO_INPUT = 0x20000000;
// Extended style bit the lists set on some cells; kept for their own use.
constexpr win::DWORD GRID_CELL_EX_MARK = 0x10;

// Cell states that have a text colour of their own.
constexpr int GRID_CELL_STATE_NORMAL = 1;

// "No colour set" for a cell's text colour.
constexpr win::COLORREF GRID_CELL_NO_COLOR = 0xFFFFFFFF;

class CExtGridCell {
public:
    virtual ~CExtGridCell() = default;

    virtual QString TextGet() const { return m_text; }
    virtual void TextSet(const QString& text) { m_text = text; }

    win::DWORD GetStyle() const { return m_style; }
    win::DWORD ModifyStyle(win::DWORD add, win::DWORD remove = 0) {
        const win::DWORD old = m_style;
        m_style = (m_style & ~remove) | add;
        return old;
    }
    win::DWORD GetStyleEx() const { return m_styleEx; }
    win::DWORD ModifyStyleEx(win::DWORD add, win::DWORD remove = 0) {
        const win::DWORD old = m_styleEx;
        m_styleEx = (m_styleEx & ~remove) | add;
        return old;
    }
    // Only GRID_CELL_STATE_NORMAL is drawn; GRID_CELL_NO_COLOR takes the grid's.
    void TextColorSet(int state, win::COLORREF color) {
        if (state == GRID_CELL_STATE_NORMAL) m_textColor = color;
    }
    win::COLORREF TextColorGet(int state) const {
        return state == GRID_CELL_STATE_NORMAL ? m_textColor : GRID_CELL_NO_COLOR;
    }
    // Font by character height in pixels (0: the grid's) and weight.
    void FontHeightSet(int height) { m_fontHeight = height; }
    int FontHeightGet() const { return m_fontHeight; }
    void FontWeightSet(int weight) { m_fontWeight = weight; }
    int FontWeightGet() const { return m_fontWeight; }

    // Whether the user may start in-place input on this cell.
    virtual bool IsInputAllowed() const { return !(m_style & (GRID_CELL_READ_ONLY | GRID_CELL_NO_INPUT)); }
    // The in-place editor, or null for the grid's text editor.
    virtual QWidget* CreateInplaceEditor(QWidget* parent) {
        (void)parent;
        return nullptr;
    }
    // Fills an editor made by CreateInplaceEditor.
    virtual void InplaceEditorSet(QWidget* editor) { (void)editor; }
    // Takes the value out of an editor made by CreateInplaceEditor; true
    // when the input is complete (the grid then tells its owner).
    virtual bool InplaceEditorApply(QWidget* editor) {
        (void)editor;
        return false;
    }

private:
    QString m_text;
    win::DWORD m_style = 0;
    win::DWORD m_styleEx = 0;
    win::COLORREF m_textColor = GRID_CELL_NO_COLOR;
    int m_fontHeight = 0;
    int m_fontWeight = 400;
};

// The text cell of the data rows.
class CExtGridCellString : public CExtGridCell {};

// The cell of the header row: its text, width (extent) and style bits.
class CExtGridCellHeader : public CExtGridCell {
public:
    bool IsInputAllowed() const override { return false; }
    void ExtentSet(int width) { m_extent = width; }
    int ExtentGet() const { return m_extent; }

private:
    int m_extent = 0;
};
