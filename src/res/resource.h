// Resource ids of the program. One id per name; a build step rejects a number used twice
// within one kind (IDS_, IDD_, IDC_, IDB_, IDI_, IDR_).
#pragma once

// Icons and bitmaps
#define IDI_APP 128
#define IDB_FORCE_UPDATE 193

// Accelerators of the main window
#define IDR_MAIN_ACCEL 176

// Dialog templates
#define IDD_MAIN 102
#define IDD_FORCE_UPDATE 192

// Controls
#define IDC_FORCE_NOTE 1035
#define IDC_FORCE_HEADING 1036
#define IDC_SIDE_TOGGLE 1002
#define IDC_LOADING 1015
#define IDC_EVENT_SOURCE 1001  // hosted control, not visible
#define IDC_PLAYER 1012        // hosted player control

// Commands
#define IDM_HIDE_TO_TRAY 32781

// Strings
#define IDS_MAIN_TITLE 191
#define IDS_DAMAGED_INSTALL 192
#define IDS_WARNING_SUFFIX 193
#define IDS_UPDATE_OPEN 194
#define IDS_UPDATE_CLOSE 195
#define IDS_UPDATE_CAPTION 196
#define IDS_UPDATE_OFFER 197
#define IDS_UPDATE_DECLINED 198
#define IDS_UPDATE_HOME_PAGE 199
#define IDS_CONNECTING 202
#define IDS_TIP_CLOSE 203
#define IDS_TIP_MAXIMISE 204
#define IDS_TIP_MINIMISE 205
#define IDS_TIP_TOPMOST 206
#define IDS_TIP_NOT_TOPMOST 207
#define IDS_TIP_RESTORE 209
#define IDS_CONFIG_WRITE_FAILED 208
