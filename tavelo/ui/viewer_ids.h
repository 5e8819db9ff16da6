#pragma once
// Identifiers of the viewer's windows: the main dialog's controls (template
// 102), its menu (129), the About dialog (template 100) and the bitmaps
// built into the program.
#include "common/language/language_table.h"
#include "platform/win/win_types.h"

namespace tavelo {

// Templates and the menu.
constexpr win::UINT IDD_VIEWER_DIALOG = 102;
constexpr win::UINT IDD_ABOUTBOX = 100;
constexpr win::UINT IDR_VIEWER_MENU = 129;

// Controls of the main dialog.
constexpr int IDC_PLAY = 1000;
constexpr int IDC_CONTROL_GROUP = 1001;
constexpr int IDC_PAUSE = 1002;
constexpr int IDC_REVERSE_PLAY = 1003;
constexpr int IDC_POSITION_SLIDER = 1004;
constexpr int IDC_STOP = 1005;
constexpr int IDC_NEXT = 1006;
constexpr int IDC_VIDEO_AREA = 1007;
constexpr int IDC_END = 1008;
constexpr int IDC_FIRST = 1009;
constexpr int IDC_PREV = 1010;
constexpr int IDC_FILE_NAME = 1011;
constexpr int IDC_CAMERA_NUMBER = 1012;
constexpr int IDC_TIME = 1014;
constexpr int IDC_VIDEO_FORMAT = 1015;
constexpr int IDC_RECORDING_MODE = 1016;
constexpr int IDC_FILE_NAME_LABEL = 1017;
constexpr int IDC_VIDEO_INFO_GROUP = 1018;
constexpr int IDC_CAMERA_NUMBER_LABEL = 1019;
constexpr int IDC_SPEED_LABEL = 1020;
constexpr int IDC_VIDEO_FORMAT_LABEL = 1021;
constexpr int IDC_RECORDING_MODE_LABEL = 1022;
constexpr int IDC_TIME_LABEL = 1023;
constexpr int IDC_WATERMARK_CHECK = 1024;
constexpr int IDC_DVR_TIME_CHECK = 1025;
constexpr int IDC_SPEED_TEXT = 1026;
constexpr int IDC_OPTION_GROUP = 1027;
constexpr int IDC_SPEED_SLIDER = 1043;
constexpr int IDC_POSITION_0 = 1044;
constexpr int IDC_POSITION_50 = 1045;
constexpr int IDC_POSITION_100 = 1046;
constexpr int IDC_SIZE_GRIP = 50;

// Controls of the About dialog.
constexpr int IDC_ABOUT_VERSION = 1028;
constexpr int IDC_ABOUT_LICENSE = 1042;

// Menu commands.
constexpr win::UINT ID_FILE_OPEN = 57601;
constexpr win::UINT ID_FILE_PRINT = 57607;
constexpr win::UINT ID_FILE_JPEG = 32813;
constexpr win::UINT ID_FILE_EXIT = 32772;
constexpr win::UINT ID_LANGUAGE_FIRST = 32785;  // English; + the language's index
constexpr win::UINT ID_LANGUAGE_LAST = ID_LANGUAGE_FIRST + static_cast<win::UINT>(zr::kLanguageCount) - 1;
constexpr win::UINT ID_VIDEO_ORIGINAL = 32810;
constexpr win::UINT ID_VIDEO_FULL = 32812;
static_assert(ID_LANGUAGE_LAST < ID_VIDEO_ORIGINAL, "the language commands run into the Video Size ones");
constexpr win::UINT ID_DATE_MDY = 32820;
constexpr win::UINT ID_DATE_DMY = 32821;
constexpr win::UINT ID_DATE_YMD = 32822;
constexpr win::UINT ID_APP_ABOUT = 57664;

// Bitmaps built into the program.
constexpr win::UINT IDB_POSITION_ACTIVE = 137;
constexpr win::UINT IDB_POSITION_TRACK = 143;
constexpr win::UINT IDB_POSITION_THUMB = 145;
constexpr win::UINT IDB_POSITION_THUMB_ACTIVE = 146;
constexpr win::UINT IDB_SPEED_TRACK = 147;
constexpr win::UINT IDB_SPEED_THUMB = 148;
constexpr win::UINT IDB_SPEED_THUMB_ACTIVE = 149;
constexpr win::UINT IDB_SIZE_GRIP = 167;

// Where the program's built-in bitmaps are found (ui::LoadBitmapResource).
inline constexpr char kViewerBitmapPrefix[] = ":/tavelo/res";

}  // namespace tavelo
