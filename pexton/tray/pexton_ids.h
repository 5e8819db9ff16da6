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
