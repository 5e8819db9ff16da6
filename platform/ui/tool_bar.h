#pragma once
// Tool bars from a bitmap strip: one image per button, cut at the button
// image size, with a colour that shows as transparent. Buttons send
// WM_COMMAND to the owner; UpdateButtons asks the owner's OnUpdateCmdUI.
#include "platform/ui/wnd.h"

#include <vector>

class QToolBar;
class QAction;

namespace ui {

constexpr UINT ID_SEPARATOR = 0;

class ZR_EXPORT CToolBar : public CWnd {
public:
    BOOL Create(CWnd* owner, const RECT& rect, UINT id);
    // Cuts `strip` into `imageWidth` x `imageHeight` pictures; FALSE for a
    // null strip or a size that does not fit.
    BOOL LoadBitmapStrip(const QImage& strip, int imageWidth, int imageHeight, COLORREF transparent);
    // Buttons in order; ID_SEPARATOR makes a gap. Images go to the buttons in turn.
    BOOL SetButtons(const UINT* ids, int count);
    BOOL SetButtonTip(UINT id, const QString& tip);
    int CommandToIndex(UINT id) const;
    int GetCount() const { return static_cast<int>(m_actions.size()); }
    // Enable and check states from the owner's OnUpdateCmdUI.
    void UpdateButtons();
    BOOL IsButtonEnabled(UINT id) const;
    BOOL IsButtonChecked(UINT id) const;
    // As the user's click on a button.
    BOOL ClickButton(UINT id);

private:
    QToolBar* Bar() const;
    std::vector<QImage> m_images;
    struct Button {
        UINT id;
        QAction* action;
    };
    std::vector<Button> m_actions;
    CWnd* m_pOwner = nullptr;
};

}  // namespace ui
