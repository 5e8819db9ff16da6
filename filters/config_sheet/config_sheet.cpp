/*
 * Shows a modal sheet with one "About" tab and the buttons OK, Cancel and Apply. CAboutPage
 * derives dialog base units from its font and converts dialog units to pixels; the sheet's Layout
 * builds on that conversion for its own frame, tabs and buttons. The font therefore has to exist
 * before the page, and the page before the layout, which the constructor uses for the window size
 * and OnInitDialog again for the controls.
 */
#include "filters/config_sheet/config_sheet.h"

#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <QPainter>
#include <QPainterPath>

namespace zr_filters {
namespace {

// The sheet's frame around its page and its button row, in dialog units.
constexpr int kMargin = 7;
constexpr int kTabHeader = 14;  // the tab row above the page
constexpr int kPageInset = 4;   // the tab frame around the page
constexpr int kButtonWidth = 50, kButtonHeight = 14, kButtonGap = 4;

// The audio decoder's icon (our own art): a loudspeaker with two waves.
QImage DecoderIcon(int size, const QColor& background) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 32.0;
    QPainterPath body;
    body.moveTo(4 * u, 12 * u);
    body.lineTo(10 * u, 12 * u);
    body.lineTo(17 * u, 5 * u);
    body.lineTo(17 * u, 27 * u);
    body.lineTo(10 * u, 20 * u);
    body.lineTo(4 * u, 20 * u);
    body.closeSubpath();
    p.setPen(QPen(QColor(0x20, 0x30, 0x60), 1.2 * u));
    p.setBrush(QColor(0x40, 0x70, 0xC0));
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x40, 0x70, 0xC0), 2 * u, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, from three o'clock and counter-clockwise.
    // Starting at -50 degrees and spanning 100 makes an arc that opens towards the speaker and
    // bulges to the right.
    p.drawArc(QRectF(14 * u, 10 * u, 10 * u, 12 * u), -50 * 16, 100 * 16);
    p.drawArc(QRectF(14 * u, 5 * u, 16 * u, 22 * u), -50 * 16, 100 * 16);
    return image;
}

}  // namespace

const char* SheetCaption(const tagAboutPage& page) {
    return page.audio ? "Audio Decoder Configuration" : "Video Decoder Configuration";
}

CAboutPage::CAboutPage(const tagAboutPage& page, const ui::CFont& font)
    : ui::CDialog(IDD_CONFIGURATION_SHEET), m_page(page), m_font(font) {
    // The dialog base units of the font: its average character width over
    // the alphabet and its height.
    const QFontMetrics metrics(m_font.GetQFont());
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The alphabet has 52 letters, so dividing by 26 gives twice the average width; adding 1 and
    // halving rounds it. An advance of 312 gives (12 + 1) / 2 = 6, one of 338 gives (13 + 1) / 2 =
    // 7.
    m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = metrics.height();
    // A font without usable metrics would shrink every rectangle to nothing, so fixed base units
    // stand in.
    if (m_baseX < 1) m_baseX = 6;
    if (m_baseY < 1) m_baseY = 13;
}

// A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height. Position and extent are rounded down separately, so equal widths stay equal wherever
// they stand: at a base of 6, 50 units are 75 pixels for any x.
win::RECT CAboutPage::PixelRect(int x, int y, int width, int height) const {
    const int left = x * m_baseX / 4, top = y * m_baseY / 8;
    return win::RECT{left, top, left + width * m_baseX / 4, top + height * m_baseY / 8};
}

win::SIZE CAboutPage::PixelSize() const {
    const win::RECT r = PixelRect(0, 0, m_page.width, m_page.height);
    return win::SIZE{r.right, r.bottom};
}

win::BOOL CAboutPage::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetFont(m_font.GetQFont());
    // A page with an icon width of 0 has no icon, and its control is not created.
    if (m_page.iconWidth > 0) {
        // The icon shows at its own 32 x 32 pixels from the control's corner.
        const win::RECT at = PixelRect(m_page.iconX, m_page.iconY, m_page.iconWidth, m_page.iconHeight);
        // Filled with the dialog's own window colour, so that no box shows around the drawing. The
        // picture is a member because the control is given its address, which must outlast this
        // call.
        m_iconPicture.FromImage(DecoderIcon(32, GetWidget()->palette().color(QPalette::Window)));
        m_icon.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_BITMAP,
                      win::RECT{at.left, at.top, at.left + 32, at.top + 32}, this, IDC_ABOUT_ICON);
        m_icon.SetBitmap(&m_iconPicture);
    }
    m_text.Create(QString::fromUtf8(m_page.text), ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_LEFT,
                  PixelRect(m_page.textX, m_page.textY, m_page.textWidth, m_page.textHeight), this, IDC_ABOUT_TEXT);
    m_text.SetFont(m_font.GetQFont());
    // Left-aligned, centred from top to bottom, the text as it stands.
    if (auto* label = qobject_cast<QLabel*>(m_text.GetWidget())) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Without this, Qt guesses the format, and text that looks like markup would be rendered
        // as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
    }
    return TRUE;
}

static ui::CFont PageFont() {
    ui::CFont font;
    // The size is in tenths of a point, as in MFC, so 80 means 8 points.
    font.CreatePointFont(80, QStringLiteral("MS Shell Dlg"));
    return font;
}

// The page is built with m_font, so m_font must stay declared before m_about in the class: members
// are initialised in declaration order, not in the order of this list.
CConfigurationSheet::CConfigurationSheet(const tagAboutPage& page, ui::CWnd* parent)
    : ui::CDialog(IDD_CONFIGURATION_SHEET, parent), m_page(page), m_font(PageFont()), m_about(page, m_font) {
    // Possible before any window exists, because the layout depends on the font metrics and the
    // page's numbers alone.
    const win::SIZE size = Layout().size;
    SetInitialSize(size.cx, size.cy);
}

// At base units of 6 x 13 the margins are 10 and 11 pixels, the inset 6 each way and the tab row
// 22. The tab frame is then the page plus 12 across and 34 down, but at least the 237 pixels of
// the button row.
CConfigurationSheet::SheetLayout CConfigurationSheet::Layout() const {
    // The page decides the sheet's size, which the button row may widen.
    const auto dx = [&](int units) { return m_about.PixelRect(units, 0, 0, 0).left; };
    const auto dy = [&](int units) { return m_about.PixelRect(0, units, 0, 0).top; };
    const win::SIZE page = m_about.PixelSize();
    SheetLayout l;
    const int buttonsWidth = dx(3 * kButtonWidth + 2 * kButtonGap);
    const int tabsWidth = std::max<int>(page.cx + 2 * dx(kPageInset), buttonsWidth);
    const int tabsHeight = page.cy + dy(kTabHeader) + 2 * dy(kPageInset);
    const int left = dx(kMargin), top = dy(kMargin);
    l.tabs = win::RECT{left, top, left + tabsWidth, top + tabsHeight};
    const int pageLeft = left + dx(kPageInset), pageTop = top + dy(kTabHeader) + dy(kPageInset);
    l.page = win::RECT{pageLeft, pageTop, pageLeft + page.cx, pageTop + page.cy};
    const int buttonTop = top + tabsHeight + dy(kMargin);
    for (int i = 0; i < 3; ++i) {
        // Places the row against the right edge of the tab frame. At a base width of 6 the buttons
        // start 0, 81 and 162 pixels into the row, and the last ends at 162 + 75 = 237, flush with
        // the frame.
        const int x = left + tabsWidth - buttonsWidth + i * dx(kButtonWidth + kButtonGap);
        l.buttons[i] = win::RECT{x, buttonTop, x + dx(kButtonWidth), buttonTop + dy(kButtonHeight)};
    }
    l.size = win::SIZE{tabsWidth + 2 * dx(kMargin), buttonTop + dy(kButtonHeight) + dy(kMargin)};
    return l;
}

win::BOOL CConfigurationSheet::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetWindowText(QString::fromLatin1(SheetCaption(m_page)));
    SetFont(m_font.GetQFont());
    // Gives the same rectangles as in the constructor, so the controls match the size the window
    // was made with.
    const SheetLayout l = Layout();
    m_tabs.Create(ui::WS_CHILD | ui::WS_VISIBLE, l.tabs, this, IDC_SHEET_TABS);
    m_tabs.SetFont(m_font.GetQFont());
    m_tabs.InsertItem(0, QStringLiteral("About"));
    m_tabs.SetCurSel(0);
    m_about.CreateChild(this, l.page, 0);
    m_about.ShowWindow(ui::SW_SHOW);
    // The rows hold references, so the loop creates the member buttons themselves. Their order
    // must match l.buttons, which runs from left to right.
    const struct {
        ui::CButton& button;
        const char* text;
        ui::DWORD style;
        ui::UINT id;
    } buttons[] = {{m_ok, "OK", ui::BS_DEFPUSHBUTTON, ui::IDOK},
                   {m_cancel, "Cancel", 0, ui::IDCANCEL},
                   {m_apply, "&Apply", 0, IDC_SHEET_APPLY}};
    for (int i = 0; i < 3; ++i) {
        buttons[i].button.Create(QString::fromLatin1(buttons[i].text),
                                 ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP | buttons[i].style, l.buttons[i], this,
                                 buttons[i].id);
        buttons[i].button.SetFont(m_font.GetQFont());
    }
    m_apply.EnableWindow(FALSE);  // the page is never changed
    return TRUE;
}

// The Apply command is answered here and does not reach the base dialog; OK, Cancel and other
// messages go on to it.
ui::LRESULT CConfigurationSheet::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Apply has nothing to store.
    if (msg == ui::WM_COMMAND && ui::LOWORD(wParam) == IDC_SHEET_APPLY) return 0;
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

// Blocks until the sheet is closed. OK gives 1; Cancel or any other result of DoModal gives 0.
int ShowConfigurationSheet(const tagAboutPage& page, ui::CWnd* parent) {
    CConfigurationSheet sheet(page, parent);
    return sheet.DoModal() == ui::IDOK ? 1 : 0;
}

}  // namespace zr_filters
