#pragma once
// The tab bar of a tab control whose tabs must all show whole: when the
// bar is too short for its tabs, their captions are drawn in a smaller type
// (down to a floor) until every tab fits the bar. The bar's own font stays
// as it is, because the pages placed inside the bar take it over.
#include <QFont>
#include <QTabBar>

#include "platform/win/zr_export.h"

namespace ui {

class ZR_EXPORT CFittingTabBar : public QTabBar {
public:
    explicit CFittingTabBar(QWidget* parent);

    // Fitting on or off; off, the bar is a plain tab bar.
    void SetFitCaptions(bool fit);
    // The type the captions are drawn in.
    const QFont& CaptionType() const { return m_type; }
    // Chooses the captions' type again (after a caption changed).
    void Refit();

protected:
    QSize tabSizeHint(int index) const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    bool Vertical() const;
    // What drawing caption `index` in `type` instead of the bar's font saves
    // along the bar.
    int Saving(int index, const QFont& type) const;
    // The bar's length all tabs need with their captions in `type`.
    int LengthNeeded(const QFont& type) const;

    bool m_fit = false;
    QFont m_type;
};

}  // namespace ui
