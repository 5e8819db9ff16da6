/*
 * Paints a check box's indicator from a strip of glyphs by way of a Qt proxy style. Create
 * installs a StripBoxStyle on the widget; when Qt draws the indicator, the style turns the
 * option's flags into a box state with CheckBoxStateOf and passes it to OnPaintBox, which copies
 * the matching glyph out of the strip. A false return hands the drawing back to the base style.
 * The style holds a plain pointer to the control, so the control's destructor has to clear it.
 */
#include "common/controls/dvr_check_box.h"

#include <QCheckBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

constexpr QRgb kMagenta = 0xFFFF00FF;

// Draws the check box's indicator through its owner's OnPaintBox.
class StripBoxStyle : public QProxyStyle {
public:
    explicit StripBoxStyle(CDvrCheckBox* owner) : m_owner(owner) {}
    // Once forgotten, the null check in drawPrimitive sends the indicator to the base style.
    void Forget() { m_owner = nullptr; }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorCheckBox && m_owner && option) {
            const QStyle::State s = option->state;
            const int check = (s & State_On)         ? ui::BST_CHECKED
                              : (s & State_NoChange) ? ui::BST_INDETERMINATE
                                                     : ui::BST_UNCHECKED;
            const int state =
                CheckBoxStateOf(check, (s & State_MouseOver) != 0, (s & State_Sunken) != 0, (s & State_Enabled) != 0);
            if (m_owner->OnPaintBox(*painter, option->rect, state)) return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Makes Qt reserve 13 x 13 pixels for the indicator, so a glyph fits without being
        // clipped. This holds for the plain box too.
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return kCheckBoxGlyph;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    CDvrCheckBox* m_owner;
};

void DrawGlyph(QPainter& p, int index) {
    // Four modes follow one another for each check state: index 6 is check 1, mode 2, the checked
    // and pressed glyph, whose box starts at x = 6 * 13 + 1 = 79. The 11-pixel box leaves a
    // one-pixel magenta margin all round.
    const int check = index / 4, mode = index % 4;
    const QRect box(index * kCheckBoxGlyph + 1, 1, 11, 11);
    const QColor frame = mode == 3 ? QColor(160, 160, 160) : mode == 1 ? QColor(40, 110, 200) : QColor(60, 60, 60);
    const QColor face = mode == 3   ? QColor(228, 228, 228)
                        : mode == 2 ? QColor(200, 220, 245)
                        : mode == 1 ? QColor(235, 244, 255)
                                    : Qt::white;
    const QColor mark = mode == 3 ? QColor(150, 150, 150) : QColor(20, 60, 150);
    p.setPen(frame);
    p.setBrush(face);
    // An outline drawn with a one-pixel pen extends one pixel beyond the rectangle's width and
    // height, hence the reduction.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(QPen(mark, 2));
    if (check == 1) {
        p.drawLine(box.left() + 2, box.top() + 5, box.left() + 4, box.top() + 8);
        p.drawLine(box.left() + 4, box.top() + 8, box.left() + 8, box.top() + 2);
    } else if (check == 2) {
        p.fillRect(box.adjusted(3, 3, -3, -3), mark);
    }
}

}  // namespace

// Relies on the enum keeping normal, hot, pressed and disabled in that order within each check
// state. Disabled wins over pressed and pressed over hot: checked, hot and pressed gives 4 + 2 =
// 6.
int CheckBoxStateOf(int check, bool hot, bool pressed, bool enabled) {
    const int base = check == ui::BST_CHECKED         ? CHECKBOX_CHECKED
                     : check == ui::BST_INDETERMINATE ? CHECKBOX_INDETERMINATE
                                                      : CHECKBOX_UNCHECKED;
    if (!enabled) return base + 3;
    if (pressed) return base + 2;
    return hot ? base + 1 : base;
}

QImage MakeCheckBoxStrip() {
    QImage strip(kCheckBoxGlyph * CHECKBOX_STATE_COUNT, kCheckBoxGlyph, QImage::Format_RGB32);
    strip.fill(kMagenta);
    QPainter p(&strip);
    for (int i = 0; i < CHECKBOX_STATE_COUNT; ++i) DrawGlyph(p, i);
    return strip;
}

CDvrCheckBox::CDvrCheckBox() = default;

CDvrCheckBox::~CDvrCheckBox() {
    // The style goes with the widget (its child); it must not call back into a gone box.
    if (QWidget* w = GetWidget())
        if (auto* style = dynamic_cast<StripBoxStyle*>(w->style())) style->Forget();
}

win::BOOL CDvrCheckBox::Create(const QString& text, win::DWORD style, const ui::RECT& rect, ui::CWnd* parent,
                               win::UINT id) {
    const win::DWORD type = style & ui::BS_TYPEMASK;
    // A button type that is not one of the four check styles becomes BS_AUTOCHECKBOX; the other
    // style bits are kept.
    if (type != ui::BS_CHECKBOX && type != ui::BS_AUTOCHECKBOX && type != ui::BS_3STATE && type != ui::BS_AUTO3STATE)
        style = (style & ~ui::BS_TYPEMASK) | ui::BS_AUTOCHECKBOX;
    if (!CButton::Create(text, style, rect, parent, id)) return FALSE;
    if (QWidget* w = GetWidget()) {
        auto* style = new StripBoxStyle(this);
        // setStyle does not take ownership, so the widget is made the parent and deletes the style
        // with itself.
        style->setParent(w);
        w->setStyle(style);
    }
    return TRUE;
}

void CDvrCheckBox::SetBoxStrip(uint32_t id, const QImage& strip) {
    box_bitmap_id = id;
    // Both ids are set together; OnPaintBox uses the strip only while they agree.
    m_nStripId = id;
    m_strip = strip.convertToFormat(QImage::Format_ARGB32);
    if (QWidget* w = GetWidget()) w->update();
}

bool CDvrCheckBox::OnPaintBox(QPainter& painter, const QRect& box, int state) {
    if (box_bitmap_id == 0 || state < 0 || state >= CHECKBOX_STATE_COUNT) return false;
    // box_bitmap_id is public and can change without a new strip, so m_nStripId remembers which id
    // the held image belongs to. Going back to 17 rebuilds the built-in strip; another id without
    // its strip yields the plain box.
    if (m_strip.isNull() || m_nStripId != box_bitmap_id) {
        if (box_bitmap_id != 17) return false;  // no strip of that id
        m_strip = MakeCheckBoxStrip().convertToFormat(QImage::Format_ARGB32);
        m_nStripId = 17;
    }
    // Magenta is transparent.
    QImage glyph = m_strip.copy(state * kCheckBoxGlyph, 0, kCheckBoxGlyph, kCheckBoxGlyph);
    // The glyph is a copy, so the strip keeps its magenta. Alpha is forced to opaque for the
    // comparison alone, and a match becomes fully transparent.
    for (int y = 0; y < glyph.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x)
            if ((row[x] | 0xFF000000u) == kMagenta) row[x] = 0;
    }
    painter.save();
    // Keeps the glyph from spilling over its surroundings when the box is smaller than 13 x 13.
    painter.setClipRect(box);
    painter.drawImage(box.topLeft(), glyph);
    painter.restore();
    return true;
}
