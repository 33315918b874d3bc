// Window, control and dialog style bits used by the templates.
#pragma once
#define WS_CHILD        0x40000000
#define WS_VISIBLE      0x10000000
#define WS_DISABLED     0x08000000
#define WS_BORDER       0x00800000
#define WS_VSCROLL      0x00200000
#define WS_HSCROLL      0x00100000
#define WS_GROUP        0x00020000
#define WS_TABSTOP      0x00010000

#define BS_PUSHBUTTON      0x0
#define BS_DEFPUSHBUTTON   0x1
#define BS_CHECKBOX        0x2
#define BS_AUTOCHECKBOX    0x3
#define BS_GROUPBOX        0x7
#define BS_AUTORADIOBUTTON 0x9
#define BS_OWNERDRAW       0xB

#define SS_LEFT         0x0
#define SS_ETCHEDHORZ   0x10
#define SS_NOTIFY       0x100
#define SS_SUNKEN       0x1000

#define ES_MULTILINE    0x4
#define ES_PASSWORD     0x20
#define ES_AUTOVSCROLL  0x40
#define ES_AUTOHSCROLL  0x80
#define ES_WANTRETURN   0x1000

#define CBS_DROPDOWNLIST    0x3
#define CBS_OWNERDRAWFIXED  0x10
#define CBS_HASSTRINGS      0x200

#define LBS_NOTIFY          0x1
#define LBS_OWNERDRAWFIXED  0x10
#define LBS_HASSTRINGS      0x40
#define LBS_USETABSTOPS     0x80
#define LBS_NOINTEGRALHEIGHT 0x100

#define SBS_HORZ        0x0
#define SBS_VERT        0x1

// panelcore's image control: no keyboard focus, sunken frame, background brush from the
// parent; its page preview: sunken frame.
#define IMG_NOFOCUS     0x2
#define IMG_SUNKEN      0x8
#define IMG_CTLCOLOR    0x100
#define PAGE_SUNKEN     0x8
