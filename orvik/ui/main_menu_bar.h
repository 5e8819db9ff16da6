#pragma once
// The main window's menu bar (menu 128, built here in code) and the layout
// of its tool bar (138): the entries in resource order, the language-file
// keys of their texts and of the tool-bar tips. Rebuilding the bar applies
// the main window's menu texts until the window sets its block flag; from
// then on a rebuild changes nothing, so the texts stay those of the language
// chosen at start.
#include <cstddef>

#include "common/language/language_table.h"
#include "platform/ui/menu.h"

namespace orvik {

class CMainFrame;

// Command ids of menu 128 and tool bar 138.
enum : win::UINT {
    ID_APP_EXIT = 2005,
    ID_FILE_JPEG_SAVING = 32915,
    ID_FILE_CLIENT_PASSWORD = 40054,
    ID_FILE_BACKUP_SEARCH = 40067,
    ID_FILE_BACKUP_SEARCH_END = 40069,
    ID_FILE_SOFTWARE_UPDATE = 40060,
    ID_OSD_CHANNEL = 2051,
    ID_OSD_SITE = 2052,
    ID_OSD_CAMERA = 2053,
    ID_OSD_PLAYBACK_TIME = 2054,
    ID_OSD_PTZ = 2055,
    ID_OSD_AUDIO = 2056,
    ID_OSD_ATMPOS = 2057,
    ID_OSD_SELECT_ALL = 2058,
    ID_DWELL_5 = 32878,
    ID_DWELL_10 = 32879,
    ID_DWELL_15 = 32880,
    ID_DWELL_20 = 32881,
    ID_SEQUENCE_CHANNEL = 32910,
    ID_SEQUENCE_SITE = 32911,
    ID_LANGUAGE_FIRST = zr::FirstLanguageCommand(),
    ID_LANGUAGE_LAST = zr::LastLanguageCommand(),
    ID_RESOLUTION_1024 = 40056,
    ID_RESOLUTION_1152 = 40057,
    ID_RESOLUTION_KEEP = 40058,
    ID_RESOLUTION_FULL = 40059,
    ID_VIDEO_ADJUSTMENT = 40073,
    ID_TOOLS_CONNECTION_INFO = 32866,
    ID_TOOLS_EMAP = 32867,
    ID_TOOLS_MULTI_WINDOW = 40081,
    ID_TOOLS_PROTECT = 40082,
    ID_HELP_ABOUT = 2038,
    ID_MODE_LIVE = 2100,
    ID_MODE_SEARCH = 2101,
    ID_MODE_SETUP = 2102,
    ID_EXPORT = 2103,
    ID_PRINT = 2104,
    ID_FULL_SCREEN = 2036,
    ID_SPLIT_FIRST = 2120,
    ID_SPLIT_LAST = 2129,
    ID_SEQUENCE = 2032,
};

// The tool bar's buttons in order (0: a separator) and its 17 tips.
extern const win::UINT kToolBarButtons[];
extern const size_t kToolBarButtonCount;
struct ToolTipKey {
    win::UINT command;
    const char16_t* key;  // section TOOLTIP, empty default
};
extern const ToolTipKey kToolTipKeys[];
extern const size_t kToolTipKeyCount;

class CMainMenuBar {
public:
    // Builds menu 128 and puts it on the frame; the first rebuild applies
    // the texts. FALSE when the frame has no window.
    win::BOOL Create(CMainFrame& frame);
    // A rebuild of the bar: nothing while the frame's block flag is set;
    // else the frame's menu texts, then the bar again. Always 1.
    int UpdateMenuBar(int flag = 0);

    ui::CMenu& GetMenu() { return m_menu; }
    // The top entries: 0 File, 1 View, 2 Tools, 3 Help.
    ui::CMenu* GetTopMenu(int position) const { return m_menu.GetSubMenu(position); }

private:
    void BuildMenu();

    CMainFrame* m_pFrame = nullptr;
    ui::CMenu m_menu;
};

}  // namespace orvik
