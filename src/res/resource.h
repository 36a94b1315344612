// Resource ids of the program. One id per name; a build step rejects a number used twice
// within one kind (IDS_, IDD_, IDC_, IDB_, IDI_, IDR_).
#pragma once

// Icons and bitmaps
#define IDI_APP 128
#define IDB_FORCE_UPDATE 193

// Accelerators and menus of the main window
#define IDR_MAIN_ACCEL 176
#define IDR_TRAY_MENU 168
#define IDR_TASKBAR_MENU 179

// Dialog templates
#define IDD_MAIN 102
#define IDD_FORCE_UPDATE 192
#define IDD_ABOUT 170
#define IDD_CLOSE_SETTING 180
#define IDD_SETTING 181

// Controls
#define IDC_FORCE_NOTE 1035
#define IDC_FORCE_HEADING 1036
#define IDC_SIDE_TOGGLE 1002
#define IDC_LOADING 1015
#define IDC_EVENT_SOURCE 1001  // hosted control, not visible
#define IDC_PLAYER 1012        // hosted player control
#define IDC_CLOSE_PICTURE 1004  // the skinned dialogs' close picture
#define IDC_ABOUT_VERSION 1014
#define IDC_ABOUT_COPYRIGHT 1033
#define IDC_PROMPT_EXIT 1018
#define IDC_PROMPT_MINIMISE 1019
#define IDC_PROMPT_DONT_ASK 1020
#define IDC_SET_LOGON 1025
#define IDC_SET_MINIMISE 1026
#define IDC_SET_EXIT 32781
#define IDC_SET_SKIN_FIRST 1028   // the skin with id 0
#define IDC_SET_SKIN_SECOND 1029  // the skin with id 1
#define IDC_SET_SKIN_OTHER 1030   // any other skin

// Commands
#define IDM_HIDE_TO_TRAY 32781
#define IDM_TRAY_OPEN_OR_HIDE 32775
#define IDM_TRAY_OFFICIAL_SITE 32776
#define IDM_TRAY_ABOUT 32777
#define IDM_TRAY_EXIT 32778
#define IDM_TRAY_REMINDERS 32779
#define IDM_TASKBAR_CLOSE 32789
#define IDM_TASKBAR_MAXIMISE 32790
#define IDM_TASKBAR_MINIMISE 32791
#define IDM_TASKBAR_SIZE 32792
#define IDM_TASKBAR_MOVE 32793
#define IDM_TASKBAR_RESTORE 32794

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
#define IDS_HIDE_MAIN_WINDOW 200
#define IDS_OPEN_MAIN_WINDOW 201
#define IDS_REMINDER_SOON 210
#define IDS_REMINDER_NOW 211
#define IDS_REMINDER_MORE 212
#define IDS_REMINDER_WATCH 213
