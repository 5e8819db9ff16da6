/*
 * Builds the left panel and decides what happens when one of its pages changes. The slot number
 * ties the parts together: a table gives a slot's template and container, and the same number
 * finds its page object. OnInitDialog creates the containers first, then the page windows as their
 * children, and only then inserts the pages with their captions. After that RunPageChange is the
 * gate: it closes what the old page left running, may refuse the change, and passes on to the live
 * or the search entry steps according to the host's main mode.
 */
#include "orvik/panels/tab_dlg.h"

#include <QAbstractButton>
#include <QApplication>

#include <algorithm>

#include "imports/yarrik/config_file_io.h"
#include "libs/playback/playback.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/camera_ptz.h"
#include "orvik/panels/panel_host.h"
#include "orvik/core/view_messages.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/system_metrics.h"

namespace orvik {

// Escape goes to the frame whatever has the focus. Return goes there unless a button has the
// focus, so Enter can still press that button. True makes the panel's PreTranslateMessage return
// FALSE and skip the dialog's own key handling.
bool IsKeyForTheFrame(const ui::MSG* msg) {
    if (!msg || msg->message != ui::WM_KEYDOWN) return false;
    if (msg->wParam == ui::VK_ESCAPE) return true;
    return msg->wParam == ui::VK_RETURN && !qobject_cast<QAbstractButton*>(QApplication::focusWidget());
}

namespace {

struct SlotInfo {
    ui::UINT templateId;
    ui::UINT containerId;
};

// Indexed by the TabSlot value, so the rows must stay in the order of that enum. Template 163
// serves two slots, one live and one search, so a template id alone does not identify a slot.
constexpr SlotInfo kSlots[TAB_SLOT_COUNT] = {
    {163, IDC_TAB_LIVE},     {156, IDC_TAB_LIVE},     {11005, IDC_TAB_LIVE},   {164, IDC_TAB_LIVE},
    {163, IDC_TAB_SEARCH},   {11008, IDC_TAB_SEARCH}, {201, IDC_TAB_SEARCH},   {11009, IDC_TAB_SEARCH},
    {11010, IDC_TAB_SEARCH}, {204, IDC_TAB_SETUP},    {106, IDC_TAB_SETUP_EX},
};

// The pages in the order they are inserted, with their captions.
struct PageCaption {
    TabSlot slot;
    const char16_t* section;
    const char16_t* key;
    const char16_t* defaultText;
};

// The order within a container fixes the page index the entry steps test: PTZ 1, log 2 and
// favorites 3 in the live container; event 1, bookmark 2, smart 3 and ATM/POS 4 in the search
// container. Moving a row means changing those case labels too, and the PTZ test in RunPageChange.
constexpr PageCaption kCaptions[] = {
    {TAB_LIVE_TREE, u"TAB", u"ID_TAB_CAMERA", u""},
    {TAB_PTZ, u"TAB", u"ID_TAB_PTZ", u""},
    {TAB_LOG, u"TAB", u"ID_TAB_LOG", u""},
    {TAB_FAVORITE, u"TAB", u"ID_TAB_FAVORITE", u"Favorites"},
    {TAB_SEARCH_TREE, u"TAB", u"ID_TAB_DATETIME", u"Date/Time Search"},
    {TAB_EVENT, u"TAB", u"ID_TAB_EVENT", u"Event Search"},
    {TAB_BOOKMARK, u"BOOKMARK_SEARCH", u"ID_BOOKMARK_PROTECT", u"Bookmark/Protect"},
    {TAB_SMART, u"TAB", u"ID_TAB_SMART", u"Smart Search"},
    {TAB_ATMPOS, u"TAB", u"ID_TAB_ATMPOS", u"ATM/POS Search"},
    {TAB_SETUP_REMOTE, u"TAB", u"ID_TAB_REMOTE", u"Remote Setup"},
    {TAB_SETUP_REMOTE_EX, u"TAB", u"ID_TAB_REMOTE", u""},
};

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ui::UINT TabSlotTemplateId(TabSlot slot) { return slot >= 0 && slot < TAB_SLOT_COUNT ? kSlots[slot].templateId : 0; }

// A slot outside the table gives id 0, which GetContainer turns into a null container.
ui::UINT TabSlotContainerId(TabSlot slot) { return slot >= 0 && slot < TAB_SLOT_COUNT ? kSlots[slot].containerId : 0; }

// Fills the slots through the factory, so SetPage later only replaces a page. The PTZ slot is
// passed over because its page is a member, already built with the host in the initialiser list.
CTabDlg::CTabDlg(IPanelHost& host, int value, ui::CWnd* parent)
    : ui::CDialog(IDD_TAB_DIALOG, parent), m_host(host), m_tabPtz(host) {
    (void)value;
    for (int s = 0; s < TAB_SLOT_COUNT; ++s) {
        if (s != TAB_PTZ) m_pages[static_cast<size_t>(s)] = MakeTabPage(static_cast<TabSlot>(s), host);
    }
    m_wndTabLive.SetPanel(this);
    m_wndTabSearch.SetPanel(this);
    m_wndTabSetup.SetPanel(this);
    m_wndTabSetupEx.SetPanel(this);
}

CTabDlg::~CTabDlg() {
    // The page windows go first, then the containers, then the panel.
    for (auto& page : m_pages) {
        // Only windows are destroyed here. The page objects are freed with m_pages after this body
        // has run, so they outlive the containers' windows.
        if (page) page->DestroyWindow();
    }
    m_tabPtz.DestroyWindow();
    for (CTabPageContainer* c : {&m_wndTabLive, &m_wndTabSearch, &m_wndTabSetup, &m_wndTabSetupEx}) c->DestroyWindow();
    DestroyWindow();
}

ui::BOOL CTabDlg::Create(ui::UINT idTemplate, ui::CWnd* parent) {
    m_nIDTemplate = idTemplate;
    m_pParentWnd = parent;
    const int height = PanelHeightForScreen();
    return CreateChild(parent, ui::RECT{0, 0, kPanelWidth, height}, idTemplate);
}

// A refused page is destroyed on return, since the caller has already given up its ownership. An
// accepted one frees the factory's page. Putting null in a slot makes CreateTabs stop with FALSE
// at that slot.
void CTabDlg::SetPage(TabSlot slot, std::unique_ptr<CTabPage> page) {
    if (slot < 0 || slot >= TAB_SLOT_COUNT || slot == TAB_PTZ || IsWindow()) return;
    m_pages[static_cast<size_t>(slot)] = std::move(page);
}

// The PTZ slot must be tested first: its entry in m_pages stays null. The cast is needed because
// the role accessors are const but hand out pages that can be changed.
CTabPage* CTabDlg::GetPage(TabSlot slot) const {
    if (slot == TAB_PTZ) return const_cast<CTabPTZDlg*>(&m_tabPtz);
    if (slot < 0 || slot >= TAB_SLOT_COUNT) return nullptr;
    return m_pages[static_cast<size_t>(slot)].get();
}

CTabPageContainer* CTabDlg::GetContainer(ui::UINT id) {
    switch (id) {
    case IDC_TAB_LIVE: return &m_wndTabLive;
    case IDC_TAB_SEARCH: return &m_wndTabSearch;
    case IDC_TAB_SETUP: return &m_wndTabSetup;
    case IDC_TAB_SETUP_EX: return &m_wndTabSetupEx;
    default: return nullptr;
    }
}

// The cast tests what the page really is, so a plain CTabPage in the slot gives null, and so does
// a null slot. It is done afresh at each call, so a page exchanged with SetPage is picked up.
ITabEventPage* CTabDlg::GetEventTab() const { return dynamic_cast<ITabEventPage*>(GetPage(TAB_EVENT)); }
ITabSmartPage* CTabDlg::GetSmartTab() const { return dynamic_cast<ITabSmartPage*>(GetPage(TAB_SMART)); }
ITabAtmposPage* CTabDlg::GetAtmposTab() const { return dynamic_cast<ITabAtmposPage*>(GetPage(TAB_ATMPOS)); }
ITabLogPage* CTabDlg::GetLogTab() const { return dynamic_cast<ITabLogPage*>(GetPage(TAB_LOG)); }
ITabBookmarkPage* CTabDlg::GetBookmarkTab() const { return dynamic_cast<ITabBookmarkPage*>(GetPage(TAB_BOOKMARK)); }
ITabFavoritePage* CTabDlg::GetFavoriteTab() const { return dynamic_cast<ITabFavoritePage*>(GetPage(TAB_FAVORITE)); }

// A screen 1080 high gives 1080 - 335 = 745. At 1024 the result would be 689, so the minimum of
// 715 is used.
int CTabDlg::PanelHeightForScreen() const {
    return std::max(ui::GetSystemMetrics(ui::SM_CYSCREEN) - kScreenMargin, kMinPanelHeight);
}

ui::BOOL CTabDlg::OnInitDialog() {
    if (!ui::CDialog::OnInitDialog()) return FALSE;
    const int height = PanelHeightForScreen();
    const ui::RECT place{0, 0, kContainerWidth, height};
    for (ui::UINT id : {IDC_TAB_LIVE, IDC_TAB_SEARCH, IDC_TAB_SETUP, IDC_TAB_SETUP_EX}) {
        CTabPageContainer* container = GetContainer(id);
        // The live container alone starts visible; the others wait hidden until their mode is
        // entered.
        const ui::DWORD visible = id == IDC_TAB_LIVE ? ui::WS_VISIBLE : 0;
        if (!container->Create(ui::WS_CHILD | visible, place, this, id)) return FALSE;
        container->ShowWindow(id == IDC_TAB_LIVE ? ui::SW_SHOW : ui::SW_HIDE);
    }
    // The containers of modes 0, 1 and 2 stretch with the panel.
    for (ui::UINT id : {IDC_TAB_LIVE, IDC_TAB_SEARCH, IDC_TAB_SETUP}) AddAnchor(id, ui::TOP_LEFT, ui::BOTTOM_RIGHT);
    for (ui::UINT id : {IDC_TAB_LIVE, IDC_TAB_SEARCH, IDC_TAB_SETUP, IDC_TAB_SETUP_EX}) {
        GetContainer(id)->SetEqualTabWidths(TRUE);
    }
    CreateTabs();
    InsertPages();
    for (ui::UINT id : {IDC_TAB_LIVE, IDC_TAB_SEARCH, IDC_TAB_SETUP, IDC_TAB_SETUP_EX}) {
        GetContainer(id)->SetTabOrientation(2);
    }
    return TRUE;
}

ui::BOOL CTabDlg::CreateTabs() {
    const int height = PanelHeightForScreen();
    for (int s = 0; s < TAB_SLOT_COUNT; ++s) {
        const auto slot = static_cast<TabSlot>(s);
        CTabPage* page = GetPage(slot);
        CTabPageContainer* container = GetContainer(TabSlotContainerId(slot));
        if (!page || !container || !container->IsWindow()) return FALSE;
        // The page spans x from 30 to 293, which leaves a 30 pixel column free at the left of its
        // container.
        const ui::RECT rect{kPageX, 0, kPageX + kPageWidth, height};
        if (!page->CreateChild(container, rect, TabSlotTemplateId(slot))) return FALSE;
    }
    return TRUE;
}

void CTabDlg::InsertPages() {
    CConfigFileIO& texts = m_host.GetConfigFileIO();
    for (const PageCaption& c : kCaptions) {
        CTabPageContainer* container = GetContainer(TabSlotContainerId(c.slot));
        // The text file is asked by section and key, with the row's default text handed along.
        // Where that default is empty, the caption depends on the file's own entry.
        const QString caption = ToQString(texts.IniFileReadStringEx(c.section, c.key, c.defaultText));
        container->PageInsert(GetPage(c.slot), caption);
    }
    // Page 0 is selected after the whole insertion loop, when each container has received its
    // pages.
    for (CTabPageContainer* c : {&m_wndTabLive, &m_wndTabSearch, &m_wndTabSetup, &m_wndTabSetupEx}) {
        c->PageSelectionSet(0);
    }
}

void CTabDlg::ResizePanels(int height, int second) {
    (void)second;
    MoveWindow(0, 0, kPanelWidth, height);
    // Both setup containers are sized but left hidden, so a layout pass also hides one that was on
    // show.
    m_wndTabSetupEx.MoveWindow(0, 0, kLaidContainerWidth, height);
    m_wndTabSetupEx.ShowWindow(ui::SW_HIDE);
    m_wndTabSetup.MoveWindow(0, 0, kLaidContainerWidth, height);
    m_wndTabSetup.ShowWindow(ui::SW_HIDE);
    m_wndTabLive.MoveWindow(0, 0, kLaidContainerWidth, height);
    m_wndTabSearch.MoveWindow(0, 0, kLaidContainerWidth, height);
    const bool search = m_host.GetMainMode() == MAIN_MODE_SEARCH;
    m_wndTabSearch.ShowWindow(search ? ui::SW_SHOW : ui::SW_HIDE);
    m_wndTabLive.ShowWindow(search ? ui::SW_HIDE : ui::SW_SHOW);
    for (int s = 0; s < TAB_SLOT_COUNT; ++s) {
        CTabPage* page = GetPage(static_cast<TabSlot>(s));
        // A page without a window is passed over, so a layout can run before CreateTabs has made
        // the pages.
        if (!page || !page->IsWindow()) continue;
        page->MoveWindow(kPageX, 0, kPageWidth, height);
        // The main control gets one pixel less than the page's height; LayoutControls then gets
        // the full height to place the rest.
        page->PlaceMainControl(kPageWidth, height - 1);
        page->LayoutControls(height);
    }
}

void CTabDlg::CloseOpenCalendar() {
    // Pages that are not there stay in the array as null pointers, hence the null test in the
    // loop.
    const ISearchDatePage* order[] = {GetLogTab(), GetEventTab(), GetSmartTab()};
    for (const ISearchDatePage* page : order) {
        if (page && page->IsCalendarOpen()) {
            const_cast<ISearchDatePage*>(page)->CloseCalendar();
            return;
        }
    }
}

// The container is not consulted: the host's main mode decides how newPage is read, so the mode
// must already be set when a page changes. In other modes than live, search and backup the change
// is accepted with no entry steps.
bool CTabDlg::RunPageChange(CTabPageContainer& container, long oldPage, long newPage) {
    (void)container;
    if (newPage == oldPage) return false;
    // Leaving the PTZ page with PTZ control open closes it.
    if (m_tabPtz.IsPtzActive()) {
        m_tabPtz.EndPresetSetup();
        m_tabPtz.StopPtzMode();
    }
    if (ITabSmartPage* smart = GetSmartTab(); smart && smart->GetStateWord() == 1) smart->EnableControls();
    const int mode = m_host.GetMainMode();
    // Page 1 is the PTZ page only in live mode. This refusal comes before the searches are
    // cancelled, so they survive it, but the PTZ and smart steps above have already run.
    if (mode == MAIN_MODE_LIVE && newPage == 1 && !CameraHasUsablePtz(m_host)) {
        ui::AfxMessageBox(m_tabPtz.GetNoChannelText());
        return false;
    }
    // Searches are ended before the new page is entered, so that the entry steps do not set up a
    // page while an old search still counts as active.
    if (ITabLogPage* log = GetLogTab()) log->CancelSearch();
    if (ITabEventPage* event = GetEventTab()) event->CancelSearch();
    if (ITabAtmposPage* atmpos = GetAtmposTab()) atmpos->CancelSearch();
    if (mode == MAIN_MODE_LIVE) {
        EnterLivePage(newPage);
    } else if (mode == MAIN_MODE_SEARCH || mode == MAIN_MODE_BACKUP) {
        EnterSearchPage(newPage);
    }
    return true;
}

// An index that no page has, such as -1, hides all the pages of the container. The entry steps use
// that to blank it while they prepare the next page.
void CTabDlg::ShowPageOnly(CTabPageContainer& container, long newPage) {
    for (int i = 0; i < container.PageGetCount(); ++i) {
        CTabPage* page = container.PageGet(i);
        if (page && page->IsWindow()) page->ShowWindow(i == newPage ? ui::SW_SHOW : ui::SW_HIDE);
    }
}

bool CTabDlg::EnterLivePage(long newPage) {
    ShowPageOnly(m_wndTabLive, -1);
    switch (newPage) {
    case 1:
        // The PTZ page is brought in line with the selected tile before PTZ mode starts, and the
        // result of the start is kept on the live container.
        m_tabPtz.SetEntryValues(48);
        m_tabPtz.ResetPresetNumber();
        m_tabPtz.UpdateForTile(m_host.GetSiteStore().GetTileMap().GetSelectedTile());
        m_wndTabLive.m_nPtzControlResult = m_tabPtz.StartPtzMode();
        break;
    case 2:
        if (ITabLogPage* log = GetLogTab()) log->OnEnterPage();
        break;
    case 3:
        if (ITabFavoritePage* favorite = GetFavoriteTab()) favorite->SelectSavedItem();
        break;
    default: break;
    }
    ShowPageOnly(m_wndTabLive, newPage);
    return true;
}

void CTabDlg::EnterSearchPage(long newPage) {
    IPanelHost& f = m_host;
    CSiteInfo& store = f.GetSiteStore();
    const int mode = f.GetMainMode();
    // The bookmark controls are turned off on each search page change; only the branch for page 2
    // turns them on again.
    if (ITabBookmarkPage* bookmark = GetBookmarkTab()) bookmark->EnableControls(FALSE);
    ShowPageOnly(m_wndTabSearch, -1);
    f.ShowSmartArrowButtons(FALSE);
    ITabEventPage* event = GetEventTab();
    ITabSmartPage* smart = GetSmartTab();
    if (newPage == 0) {
        f.SetSearchKind(SEARCH_KIND_DATETIME);
        f.SetSingleChannelLayout(FALSE);
        // The engine is stopped before the play table and the tiles are cleared, so playback is
        // not running while they are emptied.
        if (f.GetEngineState() != 0) f.StopEngine(FALSE);
        f.ClearPlayTable();
        f.ResetAllTiles();
        f.SetDisplayLayout(0, TRUE);
        // A saved split above 0 is the layout from before a one-tile page. It is restored with its
        // tile, then both are set to -1 so that the next entry does not restore it again. Without
        // one, the current split is applied anew.
        const int saved = f.GetSavedSplitCommand();
        if (saved > 0) {
            f.SetSplitCommand(saved, FALSE, TRUE);
            if (mode == MAIN_MODE_SEARCH) store.GetTileMap().SetViewMode(0, 0);
            f.SelectTile(f.GetSavedTile(), 0, 0);
            f.SetSavedSplitCommand(-1);
            f.SetSavedTile(-1);
        } else {
            f.SetSplitCommand(f.GetSplitCommand(), FALSE, TRUE);
            if (mode == MAIN_MODE_SEARCH) store.GetTileMap().SetViewMode(1, 0);
        }
    } else if (newPage >= 1 && newPage <= 4) {
        if (mode == MAIN_MODE_SEARCH) store.GetTileMap().SetViewMode(1, 1);
        // Must come before the switch to one tile below, or the split to restore on page 0 would
        // already be overwritten.
        f.SaveSplitCommand();
        if (f.GetEngineState() != 0) f.StopEngine(FALSE);
        // Going from one of pages 1 to 4 to another finds the single-channel layout already set
        // and leaves the display as it is.
        if (!f.GetSingleChannelLayout()) {
            f.SetDisplayLayout(3, TRUE);
            if (f.GetSplitCommand() != SPLIT_COMMAND_ONE) f.SetSplitCommand(SPLIT_COMMAND_ONE, TRUE, TRUE);
        }
        f.SetSingleChannelLayout(TRUE);
        switch (newPage) {
        case 1:
        case 2:
            if (newPage == 1) {
                f.SetSearchKind(SEARCH_KIND_EVENT);
                if (event) event->OnEnterPage();
            } else {
                f.SetSearchKind(SEARCH_KIND_BOOKMARK);
                if (ITabBookmarkPage* bookmark = GetBookmarkTab()) {
                    bookmark->ClearGrid();
                    bookmark->EnableControls(TRUE);
                }
            }
            f.SelectTile(-1, 1, 0);
            // The event page's channel step is used for the bookmark and ATM/POS pages too; -1
            // stands for no single channel.
            if (event) event->SelectChannel(-1);
            store.GetTileMap().GoToTile(0);
            break;
        case 3:
            f.SetSearchKind(SEARCH_KIND_SMART);
            store.GetTileMap().GoToTile(0);
            if (smart) smart->OnEnterPage();
            f.SelectTile(0, 1, 0);
            f.SendCameraInfoToPane(store.GetCurrentSite(), 0);
            f.PostTileState(0);
            if (smart) smart->StopSearch();
            break;
        case 4:
            f.SetSearchKind(SEARCH_KIND_ATMPOS);
            if (ITabAtmposPage* atmpos = GetAtmposTab()) atmpos->OnEnterPage();
            f.SelectTile(-1, 1, 0);
            if (event) event->SelectChannel(-1);
            store.GetTileMap().GoToTile(0);
            break;
        default: break;
        }
    }
    if (newPage >= 0 && newPage <= 4) ShowPageOnly(m_wndTabSearch, newPage);
    f.UpdateOverlayRect();
    // Posted only after the switch has set the search kind, because the kind is read here as the
    // message parameter.
    win::PostMessage(f.GetPaneWindow(), ::WM_PANE_SET_MODE, static_cast<ui::WPARAM>(f.GetSearchKind()), 0);
    if (event) event->ClearResults();
    if (smart) smart->ClearResultGrid();
    // The mode just posted turns the pane's play controls off; the smart
    // page's camera, handed over again, turns them on for it.
    if (newPage == 3) f.SendCameraInfoToPane(store.GetCurrentSite(), 0);
}

ui::LRESULT CTabDlg::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
