#pragma once
// One group of controls of the Device page, working on the page's copies of
// its blocks. The page runs its groups in order through the page protocol:
// it makes their controls when its window is made, tells them when it has
// loaded its blocks, has them fill their controls, show the first item and
// store their controls into the working copies before it compares and
// writes, and hands them the messages of its window.
#include "libs/ulmen/block_view.h"
#include "libs/ulmen/page_blocks.h"
#include "libs/ulmen/ulmen_app.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/wnd.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace ulmen {

// Places on the page (720 x 663): groups in two columns, each row a label
// and its control.
namespace device_layout {
constexpr int kLeftColumn = 18;
constexpr int kLeftColumnRight = 352;
constexpr int kRightColumn = 366;
constexpr int kRightColumnRight = 702;
constexpr int kFirstRowDrop = 24;  // from a group box's top to its first row
constexpr int kRowStep = 30;
constexpr int kRowHeight = 22;
constexpr int kDropHeight = 220;  // a list with its drop-down part
constexpr int kLabelInset = 16;
constexpr int kLabelWidth = 136;
constexpr int kControlGap = 6;  // from a label's right edge to its control

// A group box in a column from `top`, tall enough for `rows` rows.
constexpr win::RECT GroupBox(int left, int right, int top, int rows) {
    return win::RECT{left, top, right, top + kFirstRowDrop + rows * kRowStep + 4};
}
constexpr int RowTop(const win::RECT& box, int row) { return box.top + kFirstRowDrop + row * kRowStep; }
// Labels sit a little lower than their controls, level with the controls' text.
constexpr win::RECT LabelAt(const win::RECT& box, int row) {
    const int left = box.left + kLabelInset;
    return win::RECT{left, RowTop(box, row) + 3, left + kLabelWidth, RowTop(box, row) + kRowHeight};
}
constexpr int ControlLeft(const win::RECT& box) { return box.left + kLabelInset + kLabelWidth + kControlGap; }
constexpr win::RECT ListAt(const win::RECT& box, int row) {
    return win::RECT{ControlLeft(box), RowTop(box, row), box.right - kLabelInset, RowTop(box, row) + kDropHeight};
}
constexpr win::RECT EditAt(const win::RECT& box, int row) {
    return win::RECT{ControlLeft(box), RowTop(box, row), box.right - kLabelInset, RowTop(box, row) + kRowHeight};
}
}  // namespace device_layout

// Texts the page reads once when it sets up its controls.
struct DeviceTexts {
    QString on;
    QString off;
    QString none;
    QString busy;
};

class CDeviceGroup {
public:
    CDeviceGroup(CUlmenApp& app, CPageBlocks& blocks, const DeviceTexts& texts)
        : m_app(app), m_blocks(blocks), m_texts(texts) {}
    virtual ~CDeviceGroup() = default;
    CDeviceGroup(const CDeviceGroup&) = delete;
    CDeviceGroup& operator=(const CDeviceGroup&) = delete;

    // The group's controls as children of `page`; group boxes take `caption`.
    void Create(ui::CWnd& page, const QFont& caption) {
        m_page = &page;
        CreateControls(page, caption);
    }
    // The page has loaded its blocks.
    virtual void OnLoaded() {}
    // Lists, limits, enabling, captions and places for the recorder.
    virtual void InitControls() = 0;
    virtual void ShowFirst() = 0;
    // Sub-dialogs the group opened are deleted (before the page stores).
    virtual void CloseDialogs() {}
    // The controls into the working copies.
    virtual void Store() = 0;
    // A message of the page's window; true when the group handled it.
    virtual bool OnMessage(win::UINT /*msg*/, win::WPARAM /*wParam*/, win::LPARAM /*lParam*/) { return false; }
    // The host's reply to an IP camera verification.
    virtual void OnIpCamVerifyReply(win::WPARAM /*block*/) {}

protected:
    virtual void CreateControls(ui::CWnd& page, const QFont& caption) = 0;
    const CLibraryContext& Ctx() const { return m_app.Context(); }
    // The list emptied and given `entries`, with `selected` chosen.
    static void SetEntries(ui::CComboBox& list, const QStringList& entries, int selected = -1) {
        list.ResetContent();
        for (const QString& entry : entries) list.AddString(entry);
        list.SetCurSel(selected);
    }
    // The working copy of block `id` (a view that reads and writes nothing
    // when the block was not loaded).
    CBlockView Working(uint32_t id) {
        return CBlockView(m_blocks.Working(id), m_blocks.Size(id), Ctx().host_byte_order);
    }

    CUlmenApp& m_app;
    CPageBlocks& m_blocks;
    const DeviceTexts& m_texts;
    ui::CWnd* m_page = nullptr;  // the page window, once the controls are made
};

}  // namespace ulmen
