// Menu 128 in resource order, the tool bar's buttons, and the texts of both
// from the main window's language file.
#include "orvik/ui/main_menu_bar.h"

#include "common/language/language_table.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/main_frame.h"

namespace orvik {

// The order here is the order on the bar. Of the 22 entries 5 are separators; each of the other 17
// has a row in kToolTipKeys, so a button added here needs a tip row there too.
const win::UINT kToolBarButtons[] = {
    ID_MODE_LIVE,
    ID_MODE_SEARCH,
    ID_MODE_SETUP,
    ui::ID_SEPARATOR,
    ID_EXPORT,
    ID_PRINT,
    ui::ID_SEPARATOR,
    ui::ID_SEPARATOR,
    ID_FULL_SCREEN,
    ui::ID_SEPARATOR,
    2120,
    2121,
    2122,
    2123,
    2124,
    2125,
    2126,
    2127,
    2128,
    2129,
    ui::ID_SEPARATOR,
    ID_SEQUENCE,
};
// The header declares the array without a bound, so other sources cannot take its size themselves;
// the count is worked out here, where the initialiser is visible, and follows any change to the
// list.
const size_t kToolBarButtonCount = std::size(kToolBarButtons);

// The split commands do not rise with their keys' numbers: 2126 goes with DIVISION64, but 2127
// with DIVISION6. The key therefore has to come from this table and cannot be computed from the
// command.
const ToolTipKey kToolTipKeys[] = {
    {ID_MODE_LIVE, u"ID_TOOLTIP_LIVE"}, {ID_MODE_SEARCH, u"ID_TOOLTIP_SEARCH"}, {ID_MODE_SETUP, u"ID_TOOLTIP_SETUP"},
    {ID_EXPORT, u"ID_TOOLTIP_EXPORT"},  {ID_PRINT, u"ID_TOOLTIP_PRINT"},        {ID_FULL_SCREEN, u"ID_TOOLTIP_FULL"},
    {2120, u"ID_TOOLTIP_DIVISION1"},    {2121, u"ID_TOOLTIP_DIVISION4"},        {2122, u"ID_TOOLTIP_DIVISION9"},
    {2123, u"ID_TOOLTIP_DIVISION16"},   {2124, u"ID_TOOLTIP_DIVISION25"},       {2125, u"ID_TOOLTIP_DIVISION36"},
    {2126, u"ID_TOOLTIP_DIVISION64"},   {2127, u"ID_TOOLTIP_DIVISION6"},        {2128, u"ID_TOOLTIP_DIVISION8"},
    {2129, u"ID_TOOLTIP_DIVISION10"},   {ID_SEQUENCE, u"ID_TOOLTIP_SEQUENCE"},
};
const size_t kToolTipKeyCount = std::size(kToolTipKeys);

namespace {

QString ToQString(const std::u16string& text) {
    // The length is passed explicitly, so the conversion does not depend on a terminating null and
    // copies the text into the new QString.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Each char is widened by itself to one UTF-16 unit, which is right only for ASCII; UTF-8
// sequences would come out as several wrong characters. The pointer must not be null.
std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

// A new text for an item, keeping its state.
void SetItemText(ui::CMenu& menu, win::UINT item, win::UINT byFlag, const QString& text) {
    const win::UINT state = menu.GetMenuState(item, byFlag);
    // An item that the menu does not hold is skipped, so the text tables may name commands that
    // are absent from it.
    if (state == ui::kMenuNotFound) return;
    // Only the state bits that must survive are picked out. They go back in with the new text,
    // since modifying an item sets its flags anew: a checked item would otherwise lose its mark
    // each time the texts are applied.
    const win::UINT keep = state & (ui::MF_GRAYED | ui::MF_DISABLED | ui::MF_CHECKED | ui::MFT_RADIOCHECK);
    // By position, the item argument is an index and not a command, so the id is fetched from the
    // menu; by command, the two are the same.
    const win::UINT id = (byFlag & ui::MF_BYPOSITION) ? menu.GetMenuItemID(static_cast<int>(item)) : item;
    menu.ModifyMenu(item, byFlag | keep, id, text);
}

// The menu texts of the table: (command, section, key, default).
struct MenuText {
    win::UINT command;
    const char16_t* section;
    const char16_t* key;
    const char16_t* defaultText;
};

// Rows are matched by command id, so their order is free. Two rows borrow texts from other
// sections, SETUP_DISPLAY and BOOKMARK_SEARCH. The dwell times, the languages and the two fixed
// resolutions have no row, because ApplyMenuTexts sets them separately.
constexpr MenuText kMenuTexts[] = {
    {ID_APP_EXIT, u"MENU", u"ID_MENU_FILE_EXIT", u""},
    {ID_FILE_JPEG_SAVING, u"MENU", u"ID_MENU_FILE_JPEGSAVING", u""},
    {ID_FILE_BACKUP_SEARCH, u"MENU", u"ID_MENU_BACKUPSEARCH", u""},
    {ID_FILE_BACKUP_SEARCH_END, u"MENU", u"ID_MENU_BACKUPSEARCH_END", u""},
    {ID_FILE_CLIENT_PASSWORD, u"MENU", u"ID_MENU_FILE_PASSWORD", u"Client Password"},
    {ID_FILE_SOFTWARE_UPDATE, u"MENU", u"ID_MENU_VIEW_SOFTWARE_UPDATE", u""},
    {ID_VIDEO_ADJUSTMENT, u"SETUP_DISPLAY", u"ID_DISPLAY_VIDEO_ADJ", u"Video Adjustment"},
    {ID_OSD_CHANNEL, u"MENU", u"ID_MENU_VIEW_OSD_CHANNEL", u""},
    {ID_OSD_SITE, u"MENU", u"ID_MENU_VIEW_OSD_SITE", u""},
    {ID_OSD_CAMERA, u"MENU", u"ID_MENU_VIEW_OSD_CAMERA", u""},
    {ID_OSD_PLAYBACK_TIME, u"MENU", u"ID_MENU_VIEW_OSD_PLAYBACK", u""},
    {ID_OSD_PTZ, u"MENU", u"ID_MENU_VIEW_OSD_PTZ", u""},
    {ID_OSD_AUDIO, u"MENU", u"ID_MENU_VIEW_OSD_AUDIO", u""},
    {ID_OSD_SELECT_ALL, u"MENU", u"ID_MENU_VIEW_OSD_SELECTALL", u""},
    {ID_SEQUENCE_CHANNEL, u"MENU", u"ID_MENU_VIEW_SEQUENCE_CHANNEL", u""},
    {ID_SEQUENCE_SITE, u"MENU", u"ID_MENU_VIEW_SEQUENCE_SITE", u""},
    {ID_RESOLUTION_FULL, u"MENU", u"ID_MENU_VIEW_RESOLUTION_FULL", u"Full"},
    {ID_TOOLS_CONNECTION_INFO, u"MENU", u"ID_MENU_TOOLS_CONNECTION", u""},
    {ID_TOOLS_EMAP, u"MENU", u"ID_MENU_TOOLS_HOLLIN", u"E-Map"},
    {ID_TOOLS_MULTI_WINDOW, u"MENU", u"ID_MENU_TOOLS_JASKIN", u"Multiple Window"},
    {ID_TOOLS_PROTECT, u"BOOKMARK_SEARCH", u"ID_PROTECT", u"Protect"},
    {ID_HELP_ABOUT, u"MENU", u"ID_MENU_HELP_ABOUT", u""},
};

// The bar's own entries and the View submenus, by position.
constexpr const char16_t* kBarKeys[] = {u"ID_MENU_FILE", u"ID_MENU_VIEW", u"ID_MENU_TOOLS", u"ID_MENU_HELP"};
struct SubmenuText {
    const char16_t* key;
    const char16_t* defaultText;
};
// The index in this array is the position in the View menu, so the rows must follow the order in
// which BuildMenu appends the popups: OSD at 0 through Resolution at 4.
constexpr SubmenuText kViewSubmenus[] = {
    {u"ID_MENU_VIEW_OSD", u""},
    {u"ID_MENU_VIEW_SEQUENCE", u""},
    {u"ID_MENU_VIEW_SEQUENCE_MODE", u""},
    {u"ID_MENU_VIEW_LANGUAGE", u""},
    {u"ID_MENU_VIEW_RESOLUTION", u"Resolution"},
};

}  // namespace

win::BOOL CMainMenuBar::Create(CMainFrame& frame) {
    // Failing here leaves both the stored frame and the menu unchanged.
    if (!frame.GetSafeHwnd()) return FALSE;
    m_pFrame = &frame;
    BuildMenu();
    // This must follow the two lines above: it returns early without m_pFrame, and it needs the
    // items in place to give them texts. It runs before SetMenu, so the menu normally has its
    // texts by the time the frame shows it.
    UpdateMenuBar(0);
    frame.SetMenu(&m_menu);
    return TRUE;
}

void CMainMenuBar::BuildMenu() {
    // The old menu is destroyed first, so a second build starts from nothing instead of adding the
    // entries twice.
    m_menu.DestroyMenu();
    m_menu.CreateMenu();
    ui::CMenu* file = m_menu.AppendPopup(QStringLiteral("File"));
    // The English captions in this method are only initial ones. ApplyMenuTexts finds the items
    // again by command or position and replaces them, so what matters here is the ids and the
    // order.
    file->AppendMenu(ui::MF_STRING, ID_FILE_CLIENT_PASSWORD, QStringLiteral("Client Password"));
    file->AppendMenu(ui::MF_STRING, ID_FILE_JPEG_SAVING, QStringLiteral("JPEG Saving"));
    file->AppendMenu(ui::MF_STRING, ID_FILE_BACKUP_SEARCH, QStringLiteral("Backup Search"));
    file->AppendMenu(ui::MF_STRING, ID_FILE_BACKUP_SEARCH_END, QStringLiteral("End Backup Search"));
    file->AppendMenu(ui::MF_STRING, ID_FILE_SOFTWARE_UPDATE, QStringLiteral("Software Update"));
    file->AppendMenu(ui::MF_STRING, ID_APP_EXIT, QStringLiteral("Exit"));

    ui::CMenu* view = m_menu.AppendPopup(QStringLiteral("View"));
    ui::CMenu* osd = view->AppendPopup(QStringLiteral("OSD"));
    osd->AppendMenu(ui::MF_STRING, ID_OSD_CHANNEL, QStringLiteral("Channel Number"));
    osd->AppendMenu(ui::MF_STRING, ID_OSD_SITE, QStringLiteral("Site Name"));
    osd->AppendMenu(ui::MF_STRING, ID_OSD_CAMERA, QStringLiteral("Camera Name"));
    osd->AppendMenu(ui::MF_STRING, ID_OSD_PLAYBACK_TIME, QStringLiteral("Playback Time"));
    osd->AppendMenu(ui::MF_STRING, ID_OSD_PTZ, QStringLiteral("PTZ"));
    osd->AppendMenu(ui::MF_STRING, ID_OSD_AUDIO, QStringLiteral("Audio"));
    osd->AppendMenu(ui::MF_SEPARATOR);
    osd->AppendMenu(ui::MF_STRING, ID_OSD_SELECT_ALL, QStringLiteral("Select All"));
    ui::CMenu* dwell = view->AppendPopup(QStringLiteral("Sequence (Dwell Time)"));
    // The loop relies on the dwell ids being consecutive: 32878 to 32881 gives four items. They
    // stay without a caption until ApplyMenuTexts writes the seconds.
    for (win::UINT id = ID_DWELL_5; id <= ID_DWELL_20; ++id) dwell->AppendMenu(ui::MF_STRING, id, QString());
    ui::CMenu* sequence = view->AppendPopup(QStringLiteral("Sequence Mode"));
    sequence->AppendMenu(ui::MF_STRING, ID_SEQUENCE_CHANNEL, QStringLiteral("Channel Sequence"));
    sequence->AppendMenu(ui::MF_STRING, ID_SEQUENCE_SITE, QStringLiteral("Site Sequence"));
    ui::CMenu* language = view->AppendPopup(QStringLiteral("Language"));
    // The language items come straight from the language table, in its order, so a new row there
    // appears here without a change. Their captions are also filled in later.
    for (const zr::LanguageRow& row : zr::LanguageTable())
        language->AppendMenu(ui::MF_STRING, static_cast<win::UINT>(row.command), QString());
    ui::CMenu* resolution = view->AppendPopup(QStringLiteral("Resolution"));
    resolution->AppendMenu(ui::MF_STRING, ID_RESOLUTION_1024, QStringLiteral("1024 x 768"));
    resolution->AppendMenu(ui::MF_STRING, ID_RESOLUTION_1152, QStringLiteral("1152 x 864"));
    resolution->AppendMenu(ui::MF_STRING, ID_RESOLUTION_FULL, QStringLiteral("Full"));
    // Appended after the five popups, this plain item takes position 5 and does not shift the
    // positions that kViewSubmenus relies on.
    view->AppendMenu(ui::MF_STRING, ID_VIDEO_ADJUSTMENT, QStringLiteral("Video Adjustment"));

    ui::CMenu* tools = m_menu.AppendPopup(QStringLiteral("Tools"));
    tools->AppendMenu(ui::MF_STRING, ID_TOOLS_CONNECTION_INFO, QStringLiteral("Connection Info"));
    tools->AppendMenu(ui::MF_STRING, ID_TOOLS_EMAP, QStringLiteral("E_Map"));
    tools->AppendMenu(ui::MF_STRING, ID_TOOLS_MULTI_WINDOW, QStringLiteral("Multiple Window"));
    tools->AppendMenu(ui::MF_STRING, ID_TOOLS_PROTECT, QStringLiteral("Protect"));

    ui::CMenu* help = m_menu.AppendPopup(QStringLiteral("Help"));
    help->AppendMenu(ui::MF_STRING, ID_HELP_ABOUT, QStringLiteral("About"));
}

int CMainMenuBar::UpdateMenuBar(int) {
    // Both early exits return the same 1 as a full rebuild, so the result does not tell the caller
    // whether the texts were applied.
    if (!m_pFrame || m_pFrame->IsMenuRebuildBlocked()) return 1;
    m_pFrame->ApplyMenuTexts();
    // The bar is redrawn only when this menu is the one on the frame; during the first Create it
    // is not attached yet.
    if (m_pFrame->GetMenu() == &m_menu) m_pFrame->DrawMenuBar();
    return 1;
}

void CMainFrame::ApplyMenuTexts() {
    // The language must be chosen before the first lookup, because all the texts below come from
    // the same m_text. GetText and Text read that object too, so they follow the choice as well.
    m_text.Choose(m_pStore->GetLanguage());
    ui::CMenu& menu = m_wndMenuBar.GetMenu();
    // Bar entries are addressed by position, so kBarKeys has to keep the order File, View, Tools,
    // Help used by BuildMenu.
    for (int p = 0; p < static_cast<int>(std::size(kBarKeys)); ++p)
        SetItemText(menu, static_cast<win::UINT>(p), ui::MF_BYPOSITION,
                    ToQString(m_text.Text(u"MENU", kBarKeys[p], u"")));
    for (const MenuText& t : kMenuTexts)
        SetItemText(menu, t.command, ui::MF_BYCOMMAND, ToQString(m_text.Text(t.section, t.key, t.defaultText)));
    // The two sizes read the same in every language, so they are set without a lookup.
    SetItemText(menu, ID_RESOLUTION_1024, ui::MF_BYCOMMAND, QStringLiteral("1024 x 768"));
    SetItemText(menu, ID_RESOLUTION_1152, ui::MF_BYCOMMAND, QStringLiteral("1152 x 864"));
    // The unit is looked up once and shared by the four dwell items.
    const QString seconds = ToQString(m_text.Text(u"SETUP_CONTENTS", u"ID_CONTENTS_SEC", u""));
    // Each caption is a number, a space and the unit. The number is inserted first and the
    // translated unit last, so a percent sign in the unit cannot be mistaken for a place marker.
    for (win::UINT id = ID_DWELL_5; id <= ID_DWELL_20; ++id)
        SetItemText(menu, id, ui::MF_BYCOMMAND,
                    QStringLiteral("%1 %2").arg(DwellCommandToSeconds(static_cast<int>(id))).arg(seconds));
    // The table stores its keys as narrow strings, hence Wide before the lookup.
    for (const zr::LanguageRow& row : zr::LanguageTable())
        SetItemText(menu, static_cast<win::UINT>(row.command), ui::MF_BYCOMMAND,
                    ToQString(m_text.Text(u"MENU", Wide(row.textKey), u"")));
    // Position 1 is View. The positions in the loop count within that popup, not along the bar, so
    // the call gets *view instead of menu.
    if (ui::CMenu* view = m_wndMenuBar.GetTopMenu(1)) {
        for (int p = 0; p < static_cast<int>(std::size(kViewSubmenus)); ++p)
            SetItemText(*view, static_cast<win::UINT>(p), ui::MF_BYPOSITION,
                        ToQString(m_text.Text(u"MENU", kViewSubmenus[p].key, kViewSubmenus[p].defaultText)));
    }
    UpdateFrame();
}

void CMainFrame::SetCommandTip(const std::u16string& text, win::UINT command) {
    const QString tip = ToQString(text);
    // The tip goes to the button and into the map, so that GetCommandTip can answer without asking
    // the tool bar. A second call for the same command replaces the earlier text.
    m_wndToolBar.SetButtonTip(command, tip);
    m_commandTips[command] = tip;
}

QString CMainFrame::GetCommandTip(win::UINT command) const {
    // find is used because the method is const and operator[] would insert an entry; a command
    // that never got a tip yields an empty QString.
    const auto it = m_commandTips.find(command);
    return it == m_commandTips.end() ? QString() : it->second;
}

}  // namespace orvik
