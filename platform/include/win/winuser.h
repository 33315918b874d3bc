// USER: window classes, windows, messages, input, timers, hooks and the dialog manager.
#pragma once
#include "types.h"
#include "errors.h"
#include "wingdi.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure returns TRUE for a message it handled and FALSE to let the dialog manager go
// on. The message's real result usually travels through DWL_MSGRESULT.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Returning FALSE ends the enumeration early; the lParam given to the enumerating function is
// handed through unchanged.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// When code is negative the procedure must pass the call to CallNextHookEx without acting on it,
// and return that result.
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
DECLARE_HANDLE(HDWP);

// ---- Records ---------------------------------------------------------------------------------
typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes per window, zeroed at creation and reached through GetWindowLongW with offsets
    // from 0. A class that runs on DefDlgProcW must reserve at least DLGWINDOWEXTRA here.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Takes a real brush or a COLOR_ index plus one cast to HBRUSH. The one is added because
    // COLOR_SCROLLBAR is 0 and would look like no brush: COLOR_WINDOW, 5, is passed as 6.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

typedef struct tagWNDCLASSEXW {
    // Must hold sizeof(WNDCLASSEXW), 48 here, before the record is passed in; it identifies the
    // layout to the callee.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

// The sizes and positions run cy, cx, y, x, the reverse of CreateWindowExW's parameters, so an
// initialiser written in parameter order would swap them.
typedef struct tagCREATESTRUCTW {
    // Carries the last argument of CreateWindowExW to the WM_NCCREATE and WM_CREATE handlers, the
    // usual way to hand an object pointer to a new window.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
    // Null for a message posted to a thread instead of a window. DispatchMessageW has no window
    // procedure for such a message, so the loop must handle it itself.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero means the background was not erased while BeginPaint ran, and the painter must do
    // it.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    // Ignored when flags contains SWP_NOZORDER. It holds a sibling window or one of the special
    // HWND_ values.
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    // A WM_WINDOWPOSCHANGING handler may edit this record in place, and the edited values are the
    // ones applied.
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
    // When WM_NCCALCSIZE comes with a nonzero wParam, the entries start as the proposed window
    // rectangle, the old window rectangle and the old client rectangle. The handler overwrites
    // entry 0 with the new client rectangle.
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

// Larger WM_NOTIFY records begin with this header, so a handler reads code first and then casts
// the same pointer to the specific record.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // For a list box or combo box this is the item's index, and it is -1, read as 0xFFFFFFFF, when
    // an empty box needs its focus drawn. Check it before using it as an index.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// The owner fills in itemHeight, and itemWidth where it matters, during WM_MEASUREITEM. For
// fixed-height lists this arrives while the control is being created, before the parent can have
// its handle.
typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

typedef struct tagHELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    // A window handle or a menu handle, depending on whether iContextType is HELPINFO_WINDOW or
    // HELPINFO_MENUITEM.
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
} HELPINFO, *LPHELPINFO;

typedef struct tagCBT_CREATEWNDW {
    // Points at the live creation record, so an HCBT_CREATEWND hook can change position and size
    // before the window appears.
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
} CBT_CREATEWNDW, *LPCBT_CREATEWNDW;

typedef struct tagSCROLLINFO {
    UINT cbSize;
    // The SIF_ bits select which of the fields below are read or written; the rest are left alone.
    UINT fMask;
    int nMin;
    int nMax;
    // The page shortens the reachable range: the highest position is nMax - (nPage - 1). With nMin
    // 0, nMax 99 and nPage 10 the thumb stops at 90, not 99.
    UINT nPage;
    int nPos;
    // The full 32-bit position during a thumb drag. The scroll messages carry just 16 bits, so
    // long ranges need GetScrollInfo with SIF_TRACKPOS.
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

#pragma pack(push, 2)
// Two-byte packing matches the resource format: 4 + 4 + 2 + 4 * 2 = 18 bytes, where default
// alignment would pad to 20 and misplace what follows. The menu, class and title come straight
// after, then the font when DS_SETFONT is set.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

// Also 18 bytes. An item starts on a DWORD boundary, so a walker must round its position up after
// the previous item's variable-length data: offset 42 becomes 44.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;

// The fixed heads of the extended forms (the variable-length fields follow).
typedef struct {
    WORD dlgVer;
    // This pair tells the two template forms apart. An extended template has dlgVer 1 and
    // signature 0xFFFF, which a reader of the old form would see as a style of 0xFFFF0001, so test
    // it before choosing a layout.
    WORD signature;
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    WORD cDlgItems;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATEEX_HEAD;

// Not an extension of DLGITEMTEMPLATE by appending: the extended style precedes the style, a help
// id comes first, and id widens from WORD to DWORD. The two heads can't share parsing code by
// cast.
typedef struct {
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    short x;
    short y;
    short cx;
    short cy;
    DWORD id;
} DLGITEMTEMPLATEEX_HEAD;
#pragma pack(pop)

// Ten four-byte fields give 40, and the extended form adds cbSize and hIconSm for 48. Handles and
// pointers must therefore be 32 bits wide for this header to compile.
static_assert(sizeof(WNDCLASSW) == 40 && sizeof(WNDCLASSEXW) == 48, "class records");
static_assert(sizeof(CREATESTRUCTW) == 48 && sizeof(MSG) == 28 && sizeof(PAINTSTRUCT) == 64, "window records");
static_assert(sizeof(WINDOWPOS) == 28 && sizeof(NMHDR) == 12, "WINDOWPOS, NMHDR");
static_assert(sizeof(DRAWITEMSTRUCT) == 48 && sizeof(MEASUREITEMSTRUCT) == 24, "owner-draw records");
static_assert(sizeof(HELPINFO) == 28 && sizeof(CBT_CREATEWNDW) == 8 && sizeof(SCROLLINFO) == 28, "records");
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18, "dialog templates");
static_assert(sizeof(DLGTEMPLATEEX_HEAD) == 26 && sizeof(DLGITEMTEMPLATEEX_HEAD) == 24, "extended templates");

// ---- Class styles ----------------------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this style the second click of a pair arrives as another button-down message and the
// DBLCLK messages are not sent.
#define CS_DBLCLKS 0x0008
#define CS_GLOBALCLASS 0x4000

// ---- Window styles ---------------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER | WS_DLGFRAME. Test it as (style & WS_CAPTION) == WS_CAPTION, because a
// window with a thin border alone also gives a nonzero result.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. On a child control
// the bits steer dialog keyboard navigation; on a window with a caption they add boxes.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// Works out to 0x00CF0000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
// Lets dialog navigation step into this window's children. A nested dialog without it is treated
// as one control, and its fields are skipped by Tab.
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L

// The smallest int, so it can't be mistaken for an ordinary coordinate, negative ones included.
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xffff)
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// The special values below are meant for different parameters: the first two for the insert-after
// argument of SetWindowPos, HWND_MESSAGE as a parent at creation.
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)

// ---- Messages --------------------------------------------------------------------------------
#define WM_NULL 0x0000
// A handler that returns -1 makes CreateWindowExW destroy the window and return null; 0 continues.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
// With wParam FALSE, changes to the window are not drawn. After switching it back on, the window
// needs invalidating, or the changes made meanwhile stay unseen.
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define ICON_SMALL 0
#define ICON_BIG 1
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Is not delivered to a window procedure: it makes GetMessageW return 0, which ends the loop.
#define WM_QUIT 0x0012
// A nonzero result says the background is done; zero leaves fErase set in the PAINTSTRUCT.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_NEXTDLGCTL 0x0028
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
// Comes before WM_CREATE, and returning FALSE aborts creation. A handler that swallows it without
// calling DefWindowProcW also loses the initial window text.
#define WM_NCCREATE 0x0081
// Arrives after the children are gone and is the last message a window normally gets, so
// per-window data is best freed here and not in WM_DESTROY.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
// Same value as WM_KEYDOWN: this and WM_KEYLAST bound a filter range for GetMessageW and
// PeekMessageW.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
// Returning TRUE lets the dialog manager set the focus to the control named in wParam; return
// FALSE after setting the focus by hand.
#define WM_INITDIALOG 0x0110
// The low word of wParam is the control or menu id, the high word the notification code.
// BN_CLICKED is 0, the same high word a menu choice gives, so lParam, null for menus, tells them
// apart.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
// The WM_CTLCOLOR messages return a brush that the sender uses but does not delete. A dialog
// procedure returns it directly, not through DWL_MSGRESULT.
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_CANCELMODE 0x001F
// Values from here up to 0x7FFF are private to a window class. DM_GETDEFID is WM_USER + 0, so the
// same number means something else to another class.
#define WM_USER 0x0400

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
// WM_SYSCOMMAND
#define SC_SIZE 0xF000
// The low four bits of WM_SYSCOMMAND's wParam are used internally, so mask before comparing:
// 0xF012 & 0xFFF0 = 0xF010, which is SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_CONTEXTHELP 0xF180
// WM_NCHITTEST
#define HTERROR (-2)
// Passes the hit on to a window underneath belonging to the same thread. HTERROR and this are
// negative, so keep the result signed.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21
// WM_HELP
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
// WM_MOUSEACTIVATE
#define MA_ACTIVATE 1
// Keeps the window inactive but still delivers the click.
#define MA_NOACTIVATE 3
// Key state bits of mouse messages
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
// WM_GETDLGCODE
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS. The query's lParam may carry the MSG in question, so a control can
// claim one key and leave others to the dialog.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
// Scroll codes
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
// The horizontal names reuse the vertical numbers, so one switch can serve both messages, but it
// can't list both names of a pair as separate cases.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// Comes to 0x17. SIF_DISABLENOSCROLL is left out because it selects a behaviour, disabling a
// useless bar instead of hiding it, and no field.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

// ---- ShowWindow, SetWindowPos, GetWindow -----------------------------------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8
// The SWP_NO flags switch parts off, so passing 0 moves, resizes, restacks and activates in one
// go.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Forces a new WM_NCCALCSIZE even if the size is unchanged. It is needed after altering frame
// styles with SetWindowLongW, or the old frame stays cached.
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
// Gives the real parent, unlike GetParent, which returns the owner for a popup window.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// ---- Window words ----------------------------------------------------------------------------
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The pointer-sized names are plain aliases, which works because pointers and LONG are both four
// bytes in this build.
#define GWLP_WNDPROC GWL_WNDPROC
#define GWLP_USERDATA GWL_USERDATA
#define GWLP_ID GWL_ID
#define GWLP_HINSTANCE GWL_HINSTANCE
// Byte offsets into a dialog's extra window memory: a 4-byte result, a 4-byte procedure pointer at
// 4 and a 4-byte user slot at 8.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8
#define DWLP_MSGRESULT DWL_MSGRESULT
#define DWLP_DLGPROC DWL_DLGPROC
#define DWLP_USER DWL_USER
// Larger than the 12 bytes named above, as the dialog manager keeps state of its own there. A
// custom dialog class puts its own data from offset 30 on.
#define DLGWINDOWEXTRA 30

// ---- PeekMessage -----------------------------------------------------------------------------
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---- Virtual keys ----------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key.
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79

// ---- System metrics and colours --------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSIZE 30
#define SM_CYSIZE 31
// FIXEDFRAME and DLGFRAME name the same index, so both can't be cases of one switch. The same goes
// for the COLOR_3D aliases further down.
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// ---- Hooks -----------------------------------------------------------------------------------
#define WH_KEYBOARD 2
// For the HCBT_ codes a nonzero return generally vetoes the operation, so a hook that merely
// observes must return what CallNextHookEx gives.
#define WH_CBT 5
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
// wParam is the new window and lParam points to a CBT_CREATEWNDW. A nonzero return destroys the
// window and the creating call returns null.
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_SETFOCUS 9
#define HC_ACTION 0

// ---- Dialogs ---------------------------------------------------------------------------------
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
// Changes the template's layout, not just its look: with this bit font data follows the title, and
// a parser that ignores it reads the items from the wrong offset.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// 0x40 | 0x08 = 0x48. Because it contains DS_SETFONT, font data is present here too; compare
// against both bits to recognise it.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Sits in the high word of DM_GETDEFID's result, with the id in the low word. A default button of
// IDOK gives 0x534B0001, while 0 means there is none.
#define DC_HASDEFID 0x534B
#define IDOK 1
// The dialog manager also sends this id when Esc is pressed, even if the dialog has no such
// button.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDHELP 9
// An atom in place of a name, the built-in dialog class. 0x8002 is 32770, which is why
// GetClassNameW reports it as "#32770".
#define WC_DIALOG ((LPCWSTR)MAKEINTRESOURCEW(0x8002))

// ---- Buttons ---------------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
// The button types are numbers, not flags: BS_AUTOCHECKBOX, 3, has the bits of both
// BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask first, then compare for equality.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
// Without it a button does not send BN_SETFOCUS and BN_KILLFOCUS; BN_CLICKED comes regardless.
#define BS_NOTIFY 0x00004000L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// BM_GETSTATE mixes this and BST_FOCUS with the check state, so take the low two bits before
// comparing with BST_CHECKED.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Owner drawing ---------------------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
// itemAction says why drawing is asked for and itemState, in ODS_ bits, how the item should look
// afterwards. The actions are bits too and may be combined.
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_COMBOBOXEDIT 0x1000

// ---- Statics ---------------------------------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Static types are numbers within these five bits, so SS_ICON, 3, is not SS_CENTER plus SS_RIGHT.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
// Needed for the STN_ notifications. Without it a static reports HTTRANSPARENT, and the mouse
// message goes to the window behind.
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

// ---- Edits -----------------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L
#define EM_GETSEL 0x00B0
// A start of 0 with an end of -1 selects the whole text, and a start of -1 removes the selection.
#define EM_SETSEL 0x00B1
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
// The first WORD of the buffer must hold its size in characters before the call. The copied line
// has no terminator, so the caller adds one using the returned length.
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// Sent before the changed text is shown, EN_CHANGE after. Setting the text from either handler
// triggers them again, so guard against recursion.
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501

// ---- List boxes ------------------------------------------------------------------------------
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn list without this keeps no text: what is passed to LB_ADDSTRING becomes the item
// data, and LB_GETTEXT returns that value.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_EXTENDEDSEL 0x0800L
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_GETTOPINDEX 0x018E
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTABSTOPS 0x0192
#define LB_GETHORIZONTALEXTENT 0x0193
#define LB_SETHORIZONTALEXTENT 0x0194
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_OKAY 0
// Item data can itself be -1, so for LB_GETITEMDATA this result alone does not prove a failure.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Combo boxes -----------------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// The value 3 covers CBS_SIMPLE and CBS_DROPDOWN together, so compare (style & 3) instead of
// testing single bits.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_HASSTRINGS 0x0200L
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
// Copies without a size limit. Ask CB_GETLBTEXTLEN first and allocate one more character for the
// terminator.
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
// Unlike LBN_ERRSPACE, which is -2, so list box and combo box handlers can't share the constant.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
// Tells that the choice was accepted, whereas CBN_SELCHANGE may also come while the user is still
// moving through the list.
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Scroll bars -----------------------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---- Clipboard -------------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_UNICODETEXT 13

// ---- Cursors ---------------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
// Same number as IDC_ARROW. They don't clash, because LoadIconW and LoadCursorW look in different
// resource types; system ones need a null instance.
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)

// ---- Message beeps ---------------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
// The icon codes are values in one hex digit: MB_ICONEXCLAMATION, 0x30, has the bits of both hand
// and question mark. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, and the three masks
// split it back into 4, 0x20 and 0x100.
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// ---- Functions -------------------------------------------------------------------------------
WINBASEAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* wc);
WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc);
// Fails while a window of the class still exists, so destroy the windows first.
WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance);
WINBASEAPI BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW wc);
WINBASEAPI BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW wc);
WINBASEAPI int WINAPI GetClassNameW(HWND hwnd, LPWSTR buf, int count);

// WM_NCCREATE and WM_CREATE run inside this call, so the window procedure works before the caller
// has the handle. For a child window, menu carries the control id cast to HMENU. Null means
// failure.
WINBASEAPI HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR name, DWORD style, int x, int y,
                                       int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
// Works only on the thread that created the window; other threads must post a request to it.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND hwnd);
// Returns whether the window was disabled before, not whether the call succeeded.
WINBASEAPI BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
WINBASEAPI BOOL WINAPI ShowWindow(HWND hwnd, int cmd);
WINBASEAPI BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
WINBASEAPI BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
WINBASEAPI HDWP WINAPI BeginDeferWindowPos(int count);
// May move the batch to a new handle, so continue with the returned value. On null the batch is
// lost: stop and don't call EndDeferWindowPos with it.
WINBASEAPI HDWP WINAPI DeferWindowPos(HDWP dwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
WINBASEAPI BOOL WINAPI EndDeferWindowPos(HDWP dwp);
WINBASEAPI BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
WINBASEAPI BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
// The result packs the two offsets and is 0 both for failure and for windows with the same origin,
// so clear the last error beforehand to tell them apart.
WINBASEAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WINBASEAPI BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt);
WINBASEAPI BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt);
WINBASEAPI HWND WINAPI GetParent(HWND hwnd);
// Leaves WS_CHILD and WS_POPUP as they were; the caller adjusts the styles to suit the new parent.
WINBASEAPI HWND WINAPI SetParent(HWND hwnd, HWND parent);
WINBASEAPI HWND WINAPI GetWindow(HWND hwnd, UINT cmd);
WINBASEAPI HWND WINAPI GetAncestor(HWND hwnd, UINT flags);
WINBASEAPI BOOL WINAPI IsChild(HWND parent, HWND hwnd);
WINBASEAPI HWND WINAPI GetDesktopWindow(void);
WINBASEAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp);
WINBASEAPI BOOL WINAPI EnumThreadWindows(DWORD thread, WNDENUMPROC fn, LPARAM lp);
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC fn, LPARAM lp);
WINBASEAPI HWND WINAPI GetLastActivePopup(HWND hwnd);
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD process);
WINBASEAPI HWND WINAPI GetTopWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI BringWindowToTop(HWND hwnd);
WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND hwnd);
WINBASEAPI HWND WINAPI GetForegroundWindow(void);
WINBASEAPI HWND WINAPI SetActiveWindow(HWND hwnd);
WINBASEAPI HWND WINAPI GetActiveWindow(void);
WINBASEAPI HWND WINAPI WindowFromPoint(POINT pt);
WINBASEAPI HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
WINBASEAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt);
WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text);
WINBASEAPI int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buf, int count);
WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hwnd);
WINBASEAPI int WINAPI GetSystemMetrics(int index);
WINBASEAPI DWORD WINAPI GetSysColor(int index);
// The system owns this brush, so callers must not delete it.
WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int index);
WINBASEAPI UINT WINAPI GetDoubleClickTime(void);

WINBASEAPI LONG WINAPI GetWindowLongW(HWND hwnd, int index);
// Returns the previous value, which may rightly be 0. Set the last error to 0 first and check it
// afterwards to detect a failure.
WINBASEAPI LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG value);
#define GetWindowLongPtrW GetWindowLongW
#define SetWindowLongPtrW SetWindowLongW
// Used when subclassing: call the value GetWindowLongW returned for GWL_WNDPROC through this
// function and not directly, as it may be a token instead of a code address.
WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
WINBASEAPI BOOL WINAPI SetPropW(HWND hwnd, LPCWSTR name, HANDLE data);
WINBASEAPI HANDLE WINAPI GetPropW(HWND hwnd, LPCWSTR name);
// Hands back the stored value without freeing it. Remove properties by WM_NCDESTROY and release
// whatever they refer to.
WINBASEAPI HANDLE WINAPI RemovePropW(HWND hwnd, LPCWSTR name);

WINBASEAPI LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Returns before the message is handled, so lParam must not point at the caller's stack.
// SendMessageW waits for the result and has no such limit.
WINBASEAPI BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp);
WINBASEAPI LRESULT WINAPI SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
WINBASEAPI VOID WINAPI PostQuitMessage(int code);
// Has three outcomes: nonzero for a message, 0 for WM_QUIT and -1 for an error, so a loop should
// test for > 0 and not for truth.
WINBASEAPI BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last);
WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* msg);
WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* msg);
// When it returns nonzero the message is already handled and must not go on to TranslateMessage
// and DispatchMessageW as well.
WINBASEAPI BOOL WINAPI IsDialogMessageW(HWND dlg, LPMSG msg);
// Two signed 16-bit screen coordinates in one DWORD; extract them as signed, since monitors left
// of or above the primary give negative values.
WINBASEAPI DWORD WINAPI GetMessagePos(void);
WINBASEAPI LONG WINAPI GetMessageTime(void);
WINBASEAPI UINT WINAPI RegisterWindowMessageW(LPCWSTR name);
WINBASEAPI BOOL WINAPI InSendMessage(void);

WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner);
// Makes the window passed to OpenClipboard the owner. The order is open, empty, set, close.
WINBASEAPI BOOL WINAPI EmptyClipboard(void);
// On success the memory belongs to the system and the caller must not free it; on failure it
// remains the caller's.
WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE mem);
// The handle stays the clipboard's property: copy the data before CloseClipboard and don't free
// it.
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format);
WINBASEAPI BOOL WINAPI CloseClipboard(void);
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);

WINBASEAPI HWND WINAPI SetFocus(HWND hwnd);
WINBASEAPI HWND WINAPI GetFocus(void);
WINBASEAPI HWND WINAPI SetCapture(HWND hwnd);
WINBASEAPI BOOL WINAPI ReleaseCapture(void);
WINBASEAPI HWND WINAPI GetCapture(void);
// The sign bit means down, so test for < 0; the low bit is the toggle state. It reflects the
// messages this thread has taken from its queue, while GetAsyncKeyState asks for the current
// state.
WINBASEAPI SHORT WINAPI GetKeyState(int vk);
WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vk);
WINBASEAPI BOOL WINAPI GetKeyboardState(PBYTE state);
WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT pt);
WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR cursor);
WINBASEAPI HCURSOR WINAPI GetCursor(void);
WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR cursor);
WINBASEAPI BOOL WINAPI MessageBeep(UINT type);
WINBASEAPI BOOL WINAPI AttachThreadInput(DWORD attach, DWORD to, BOOL on);

// With a null window the passed id is ignored for a new timer and the returned one must be kept,
// as KillTimer needs it.
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC fn);
WINBASEAPI BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

WINBASEAPI HHOOK WINAPI SetWindowsHookExW(int id, HOOKPROC fn, HINSTANCE module, DWORD thread);
WINBASEAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
WINBASEAPI LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);

// Pair it with EndPaint inside WM_PAINT, even when there is nothing to draw. It validates the
// update region; without that WM_PAINT keeps coming back.
WINBASEAPI HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
WINBASEAPI BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A null rect covers the whole client area. This just marks the area; UpdateWindow makes the
// painting happen at once.
WINBASEAPI BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
WINBASEAPI BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect);
WINBASEAPI BOOL WINAPI UpdateWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800
// The flags work as opposites, such as RDW_INVALIDATE with RDW_VALIDATE. RDW_ERASE and RDW_FRAME
// have effect only together with RDW_INVALIDATE.
WINBASEAPI BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);

// Dialogs
WINBASEAPI HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC fn, LPARAM init);
WINBASEAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tpl, HWND parent, DLGPROC fn,
                                                  LPARAM init);
// Runs its own message loop and returns what EndDialog was given. Failure gives -1, or 0 for an
// invalid parent, so avoid both as dialog results.
WINBASEAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC fn, LPARAM init);
WINBASEAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tpl, HWND parent, DLGPROC fn,
                                                  LPARAM init);
// Hides the dialog and marks it as finished; destruction follows once the dialog procedure
// returns. For modal dialogs only: a modeless one needs DestroyWindow.
WINBASEAPI BOOL WINAPI EndDialog(HWND dlg, INT_PTR result);
// Calls the dialog procedure itself, so calling it from there recurses without end. It is meant
// for window procedures of custom dialog classes.
WINBASEAPI LRESULT WINAPI DefDlgProcW(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
WINBASEAPI HWND WINAPI GetDlgItem(HWND dlg, int id);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND hwnd);
WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND dlg, int id, LPCWSTR text);
WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND dlg, int id, LPWSTR buf, int count);
WINBASEAPI BOOL WINAPI SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
// Zero is both a valid number and the error result; pass ok to tell them apart.
WINBASEAPI UINT WINAPI GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed);
WINBASEAPI BOOL WINAPI CheckDlgButton(HWND dlg, int id, UINT check);
WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND dlg, int id);
WINBASEAPI BOOL WINAPI CheckRadioButton(HWND dlg, int first, int last, int check);
WINBASEAPI HWND WINAPI GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
WINBASEAPI HWND WINAPI GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
// Converts dialog units with the dialog's font: horizontal values times the base width over 4,
// vertical ones times the base height over 8. With a base of 6 by 13, 40 by 16 becomes 60 by 26.
WINBASEAPI BOOL WINAPI MapDialogRect(HWND dlg, LPRECT rect);
WINBASEAPI LONG WINAPI GetDialogBaseUnits(void);

// Scroll bars
WINBASEAPI BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
WINBASEAPI BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max);
WINBASEAPI int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINBASEAPI int WINAPI GetScrollPos(HWND hwnd, int bar);
WINBASEAPI int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw);
WINBASEAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si);

// Message boxes and help
WINBASEAPI int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
WINBASEAPI int WINAPI MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, WORD language);
#define HELP_CONTEXT 0x0001L
#define HELP_QUIT 0x0002L
#define HELP_CONTENTS 0x0003L
#define HELP_CONTEXTMENU 0x000aL
#define HELP_WM_HELP 0x000cL
WINBASEAPI BOOL WINAPI WinHelpW(HWND hwnd, LPCWSTR file, UINT command, ULONG_PTR data);

// ---- Error codes of USER ---------------------------------------------------------------------
#ifndef ERROR_INVALID_MENU_HANDLE
#define ERROR_INVALID_MENU_HANDLE 1401L
// The whole block depends on the one test above, so if ERROR_INVALID_MENU_HANDLE is already
// defined, none of these is, ERROR_STACK_OVERFLOW included.
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_INVALID_DWP_HANDLE 1405L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_ICON_HANDLE 1414L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_INVALID_HOOK_FILTER 1426L
#define ERROR_INVALID_FILTER_PROC 1427L
#define ERROR_HOOK_NEEDS_HMOD 1428L
#define ERROR_INVALID_GW_COMMAND 1443L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NO_SCROLLBARS 1447L
#define ERROR_INVALID_SCROLLBAR_RANGE 1448L
#define ERROR_STACK_OVERFLOW 1001L
#endif

// ---- Rectangles ------------------------------------------------------------------------------
WINBASEAPI BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI SetRectEmpty(LPRECT r);
WINBASEAPI BOOL WINAPI CopyRect(LPRECT dst, const RECT* src);
WINBASEAPI BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy);
WINBASEAPI BOOL WINAPI InflateRect(LPRECT r, int dx, int dy);
WINBASEAPI BOOL WINAPI IsRectEmpty(const RECT* r);
// Left and top edges count as inside, right and bottom do not: in (0, 0, 10, 10) the point (0, 0)
// is a hit and (10, 5) is not.
WINBASEAPI BOOL WINAPI PtInRect(const RECT* r, POINT pt);
WINBASEAPI BOOL WINAPI EqualRect(const RECT* a, const RECT* b);
WINBASEAPI BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
WINBASEAPI BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// Leaves out the right and bottom edges, and accepts a COLOR_ index plus one in place of a brush.
WINBASEAPI int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH brush);
#define MF_STRING 0x00000000L
#define MF_ENABLED 0x00000000L
#define MF_UNCHECKED 0x00000000L
#define MF_BYCOMMAND 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
// Changes how the position argument is read. Without it, MF_BYCOMMAND being 0, the number is taken
// as a command id.
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HMENU WINAPI GetSubMenu(HMENU menu, int pos);
WINBASEAPI int WINAPI GetMenuItemCount(HMENU menu);
// Returns -1, seen here as 0xFFFFFFFF, for an item that opens a submenu.
WINBASEAPI UINT WINAPI GetMenuItemID(HMENU menu, int pos);
WINBASEAPI UINT WINAPI GetMenuState(HMENU menu, UINT which, UINT flags);
// With MF_POPUP the id argument is the submenu's handle, and the submenu is then destroyed along
// with this menu.
WINBASEAPI BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
WINBASEAPI BOOL WINAPI InsertMenuW(HMENU menu, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text);
WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU menu, UINT which, UINT flags);
WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU menu, UINT which, UINT flags);
// Takes submenus with it. A menu attached to a window goes with that window, so a menu replaced
// through SetMenu is the one that needs this call.
WINBASEAPI BOOL WINAPI DestroyMenu(HMENU menu);
WINBASEAPI BOOL WINAPI SetMenu(HWND hwnd, HMENU menu);
WINBASEAPI HMENU WINAPI GetMenu(HWND hwnd);
WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert);
WINBASEAPI HDC WINAPI GetDC(HWND hwnd);
WINBASEAPI HDC WINAPI GetWindowDC(HWND hwnd);
// Pair it with GetDC or GetWindowDC on the same thread; a DC from BeginPaint goes back through
// EndPaint instead.
WINBASEAPI int WINAPI ReleaseDC(HWND hwnd, HDC hdc);
WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI BOOL WINAPI DestroyIcon(HICON icon);
#define OBM_CLOSE 32754
#define OBM_REDUCE 32749
#define OBM_ZOOM 32748
#define OBM_RESTORE 32747
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define LR_DEFAULTCOLOR 0x00000000
#define LR_CREATEDIBSECTION 0x00002000
// Shared images are owned by the system and must not be destroyed; without this flag the caller of
// LoadImageW frees the result.
#define LR_SHARED 0x00008000
#define DI_NORMAL 0x0003
WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH brush,
                                  UINT flags);

// ---- Drawing of USER -------------------------------------------------------------------------
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures without drawing: the rectangle is resized to fit the text. With DT_WORDBREAK the given
// width is kept as the limit and the height grows.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
// 0x0002 | 0x0004 = 0x0006: a sunken outer edge with a raised inner one reads as a groove, and
// EDGE_BUMP, 0x0009, is the reverse.
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Makes DrawEdge shrink the passed rectangle to the area inside the edges, which is why that
// parameter is not const.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
WINBASEAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
WINBASEAPI LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR text, int count, int ntabs, const INT* tabs,
                                      int origin);
// Packs the height into the high word and the width into the low word.
WINBASEAPI DWORD WINAPI GetTabbedTextExtentW(HDC hdc, LPCWSTR text, int count, int ntabs, const INT* tabs);
WINBASEAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
// Draws by XOR, so a second call with the same rectangle erases it. Keep the calls paired, or the
// focus mark is left behind.
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC hdc, const RECT* rect);
WINBASEAPI int WINAPI FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
WINBASEAPI BOOL WINAPI InvertRect(HDC hdc, const RECT* rect);
