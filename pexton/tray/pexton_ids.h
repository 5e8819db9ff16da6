#pragma once
// Numbers of the tray program's windows, commands, messages and timers.
#include "platform/ui/ui_defs.h"

namespace pexton {

// Templates and resources.
constexpr win::UINT IDD_ABOUTBOX = 100;
constexpr win::UINT IDD_PEXTON_DIALOG = 102;
constexpr win::UINT IDR_MAINFRAME = 128;  // the program's icon
constexpr win::UINT IDR_TRAY_MENU = 138;
constexpr win::UINT IDD_NOTIFY = 144;
constexpr win::UINT IDI_ABOUT = 162;
constexpr win::UINT IDC_NOTIFY_TEXT = 1036;
constexpr win::UINT IDC_ABOUT_VERSION = 1077;

// The message list window and its two dialogs.
constexpr win::UINT IDD_MESSAGE_SEARCH = 130;
constexpr win::UINT IDD_MESSAGE_LIST = 146;
constexpr win::UINT IDD_PORT_OPTION = 161;
constexpr win::UINT IDC_LIST_DETAIL = 1012;
constexpr win::UINT IDC_LIST_REFRESH = 1028;
constexpr win::UINT IDC_LIST_PORT = 1029;
constexpr win::UINT IDC_MESSAGE_LIST = 1040;
constexpr win::UINT IDC_LIST_SEARCH = 1041;
constexpr win::UINT IDC_LIST_DELETE = 1042;
constexpr win::UINT IDC_LIST_CLOSE = 1070;
constexpr win::UINT IDC_SEARCH_GO = 1057;
constexpr win::UINT IDC_SEARCH_MOTION = 1058;
constexpr win::UINT IDC_SEARCH_SENSOR = 1059;
constexpr win::UINT IDC_SEARCH_DISK = 1060;
constexpr win::UINT IDC_SEARCH_VIDEO = 1061;
constexpr win::UINT IDC_SEARCH_PASSWORD = 1062;
constexpr win::UINT IDC_SEARCH_EVENT_GROUP = 1063;
constexpr win::UINT IDC_SEARCH_DATE_GROUP = 1064;
constexpr win::UINT IDC_SEARCH_START = 1065;
constexpr win::UINT IDC_SEARCH_BADDISK = 1066;
constexpr win::UINT IDC_SEARCH_END = 1067;
constexpr win::UINT IDC_SEARCH_EVENTS = 1068;
constexpr win::UINT IDC_SEARCH_DATES = 1069;
constexpr win::UINT IDC_SEARCH_POWER = 1071;
constexpr win::UINT IDC_SEARCH_TEXT = 1072;
constexpr win::UINT IDC_SEARCH_CLOSE = 1076;
constexpr win::UINT IDC_PORT_EDIT = 1029;
constexpr win::UINT IDC_PORT_GROUP = 1073;
constexpr win::UINT IDC_PORT_LABEL = 1074;

// Commands of the tray menu (the Language commands are in tray_language.h).
constexpr win::UINT IDM_ABOUTBOX = 16;
constexpr win::UINT ID_CHECK_MESSAGE_BOX = 32786;
constexpr win::UINT ID_APP_EXIT_PEXTON = 32832;

// Private messages of the hidden main window.
constexpr win::UINT WM_REFRESH_MESSAGE_LIST = 1520;
constexpr win::UINT WM_TRAY_NOTIFY = 1914;

// System commands the main window takes.
constexpr win::UINT SC_MINIMIZE = 0xF020;
constexpr win::UINT SC_CLOSE = 0xF060;

// Timers: the main window's coalesced list refresh, the notifying window's
// show and hide.
constexpr win::UINT_PTR kRefreshTimer = 1;
constexpr win::UINT kRefreshDelayMs = 3000;
constexpr win::DWORD kRefreshRearmMs = 10000;
constexpr win::UINT_PTR kNotifyShowTimer = 98;
constexpr win::UINT kNotifyShowDelayMs = 10;
constexpr win::UINT_PTR kNotifyHideTimer = 99;
constexpr win::UINT kNotifyShowMs = 6000;

inline constexpr const char* kPextonVersion = "3.0.9.0077";

}  // namespace pexton
