// USER: dialogs, the standard controls, menus, message boxes, the
// clipboard, DDE messages, carets and text drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "proc.h"
#include "types.h"
#include "user.h"

// Declares the dialog, control, menu, clipboard, DDE, caret and text part of USER as constants,
// structures and prototypes. A program hands a template and a DLGPROC to a dialog function, and
// the control messages then pass between the dialog and its controls by SendDlgItemMessage and
// WM_COMMAND. The control messages are offsets from WM_USER that repeat from one control class to
// the next, so a number means something only together with the class of the window that receives
// it. A modal call blocks its caller, so the win16::user part at the end lets a test queue its
// answers first and read the logged boxes and caret state afterwards.
typedef win16::Proc<BOOL(HWND, UINT, WPARAM, LPARAM)> DLGPROC;
// The LPARAM and the int have the same types as GrayString's data and count, which is how the
// callback learns what to draw.
typedef win16::Proc<BOOL(HDC, LPARAM, int)> GRAYSTRINGPROC;

// ---- Dialogs ------------------------------------------------------------------------
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

// A private window class that uses DefDlgProc must reserve at least this many extra bytes, because
// the dialog state lives there. The DWL_ offsets below index into that area.
#define DLGWINDOWEXTRA 30
// A dialog procedure returns just a BOOL, so a message whose result matters has it stored in this
// slot before the procedure returns TRUE. The slots are four bytes each: 0 to 3, 4 to 7 and 8 to
// 11.
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

// The same number as BM_GETCHECK, EM_GETSEL, STM_SETICON and CB_GETEDITSEL, so it must go to a
// dialog window and not to a control.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// Found in the high word of the DM_GETDEFID result when a default button exists, with its id in
// the low word. Test it before using the id.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Shares its bit with DLGC_WANTALLKEYS, so code that tests one of them tests both.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Dialogs and message boxes share these ids. They start at 1, which leaves 0 free to mean that no
// button was chosen.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// ---- Owner-drawn controls -------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
// The ODA_ values are bits and can arrive together, so test them with & and not with ==.
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
// Not the same bit as MF_GRAYED, which is 0x0001. Menu flags need translating before they go into
// itemState.
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// Travels with WM_DRAWITEM. The owner draws inside rcItem and must leave hDC with the objects that
// were selected when it arrived.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  // For ODT_MENU this holds the menu handle and not a window, so check CtlType before making
  // window calls on it.
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  DWORD itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// The owner fills in itemWidth and itemHeight; the other fields tell it which item is meant. There
// is no window handle here, so a control is recognised by CtlID.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  DWORD itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// Announces that an item is going away, which is the owner's chance to free whatever itemData
// refers to.
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  DWORD itemData;
};
typedef DELETEITEMSTRUCT* LPDELETEITEMSTRUCT;

// Lets the owner of a sorted owner-drawn box order two items. The answer is negative, zero or
// positive as item 1 sorts before, with or after item 2.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  DWORD itemData1;
  UINT itemID2;
  DWORD itemData2;
};
typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

// ---- Buttons --------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00L
// The button kinds are numbers and not bits: BS_AUTOCHECKBOX (3) equals BS_DEFPUSHBUTTON |
// BS_CHECKBOX. Isolate the low four bits and compare; BS_LEFTTEXT is a separate bit that can be
// added.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L

#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)

// A menu choice also carries 0 as its notification code in WM_COMMAND, so the control handle is
// what tells a click from a menu command.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

// ---- Static controls ------------------------------------------------------------------
#define SS_LEFT 0x00L
// As with buttons, the values up to SS_LEFTNOWORDWRAP are alternatives to compare whole.
// SS_NOPREFIX is a bit on top of them.
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

// ---- Edit controls --------------------------------------------------------------------
#define ES_LEFT 0x0000L
// Alignment is a two-bit number (0, 1 or 2), while the styles from ES_MULTILINE on are independent
// bits.
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L

#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_SETRECT (WM_USER + 3)
#define EM_SETRECTNP (WM_USER + 4)
#define EM_LINESCROLL (WM_USER + 6)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
// The first word of the receiving buffer must hold its size before the call, and the copied line
// gets no terminating null.
#define EM_GETLINE (WM_USER + 20)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_LINEFROMCHAR (WM_USER + 25)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_EMPTYUNDOBUFFER (WM_USER + 29)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
#define EM_GETPASSWORDCHAR (WM_USER + 34)

// The EN_ codes start at 0x0100, clear of the small BN_, LBN_ and CBN_ numbers.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- List boxes -----------------------------------------------------------------------
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// An owner-drawn box without this style keeps just the 32-bit item data, so text calls give back
// that value and not a string.
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
// Mixes list box bits (0x0003) with general window styles, so it also brings a border and a
// vertical scroll bar.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

// List box and combo box numbers differ for the same job. LB_GETCOUNT is WM_USER + 12, which a
// combo box would take as CB_FINDSTRING.
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
// LB_DIR and CB_DIR attributes.
#define DDL_READWRITE 0x0000
// The low bits match the DOS attribute bits: read-only 0x01, hidden 0x02, system 0x04, directory
// 0x10, archive 0x20.
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
// Without this bit ordinary files are listed as well. DDL_DRIVES | DDL_EXCLUSIVE (0xC000) lists
// drives alone.
#define DDL_EXCLUSIVE 0x8000
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_GETSELCOUNT (WM_USER + 17)
#define LB_GETSELITEMS (WM_USER + 18)
#define LB_SETTABSTOPS (WM_USER + 19)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_SELITEMRANGE (WM_USER + 28)
#define LB_SETCARETINDEX (WM_USER + 31)
#define LB_GETCARETINDEX (WM_USER + 32)
#define LB_SETITEMHEIGHT (WM_USER + 33)
#define LB_GETITEMHEIGHT (WM_USER + 34)
#define LB_FINDSTRINGEXACT (WM_USER + 35)

#define LB_OKAY 0
// Indexes start at 0, so LB_ERR cannot be mistaken for an item. LB_OKAY has the same value as
// index 0, so compare with LB_ERR to detect failure.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

// Negative, while a notification code taken out of a WORD is not: -2 arrives as 65534. Convert to
// a signed 16-bit value before comparing.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Combo boxes ----------------------------------------------------------------------
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// Equals CBS_SIMPLE | CBS_DROPDOWN, so a plain bit test for CBS_DROPDOWN also matches a drop-down
// list. Mask with 0x0003 and compare.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L

#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_DIR (WM_USER + 5)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDCONTROLRECT (WM_USER + 18)
#define CB_SETITEMHEIGHT (WM_USER + 19)
#define CB_GETITEMHEIGHT (WM_USER + 20)
#define CB_SETEXTENDEDUI (WM_USER + 21)
#define CB_GETEXTENDEDUI (WM_USER + 22)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_FINDSTRINGEXACT (WM_USER + 24)

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

// This is -1, whereas the list box code is -2. The focus codes differ too (3 and 4 here, 4 and 5
// there), so handlers cannot share constants.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- Scroll bars ----------------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

// Selects which bar a call acts on. These numbers overlap the scroll codes below, which say what
// the user did.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3

#define SB_LINEUP 0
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

// ---- Menus ----------------------------------------------------------------------------
#define MF_INSERT 0x0000
// The operation bits are reused as item flags: 0x0080 is also MF_HILITE and MF_END, 0x0100 is
// MF_OWNERDRAW and 0x0200 is MF_USECHECKBITMAPS. The call or structure in use decides the meaning.
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
// Zero-valued flags such as this one cannot be tested with &. An item is enabled when neither
// MF_GRAYED nor MF_DISABLED is set.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
// Turns the idOrPopup argument of the menu calls from a command id into a submenu handle.
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Accelerator flags.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// WM_MENUCHAR results (HIWORD).
#define MNC_IGNORE 0
// The low word carries the item position, so executing the item at position 3 returns 0x00020003.
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// ---- Message boxes --------------------------------------------------------------------
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
// (type & MB_DEFMASK) >> 8 gives the zero-based default button: 0x0100 is the second, 0x0200 the
// third.
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_NOFOCUS 0x8000
// The five masks split the 16 bits without overlap. MB_YESNO | MB_DEFBUTTON2 is 0x0104: the type
// mask yields 4 and the default mask 0x0100.
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0
#define MB_DEFMASK 0x0F00
#define MB_MODEMASK 0x3000
#define MB_MISCMASK 0xC000

// ---- Clipboard ------------------------------------------------------------------------
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
// The clipboard does not free handles stored under private formats; their owner does. Data in the
// CF_GDIOBJFIRST range is deleted as GDI objects.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// ---- DDE ------------------------------------------------------------------------------
#define WM_DDE_INITIATE (WM_DDE_FIRST + 0)
#define WM_DDE_TERMINATE (WM_DDE_FIRST + 1)
#define WM_DDE_ADVISE (WM_DDE_FIRST + 2)
#define WM_DDE_UNADVISE (WM_DDE_FIRST + 3)
#define WM_DDE_ACK (WM_DDE_FIRST + 4)
#define WM_DDE_DATA (WM_DDE_FIRST + 5)
#define WM_DDE_REQUEST (WM_DDE_FIRST + 6)
#define WM_DDE_POKE (WM_DDE_FIRST + 7)
#define WM_DDE_EXECUTE (WM_DDE_FIRST + 8)
// Equal to WM_DDE_EXECUTE. The messages are contiguous, so a range test from WM_DDE_FIRST to here
// catches the whole protocol.
#define WM_DDE_LAST (WM_DDE_FIRST + 8)

// The status word of WM_DDE_ACK and the header words of the shared blocks,
// as Windows 3.1 laid them out.
#define DDE_FACK 0x8000
#define DDE_FBUSY 0x4000
// Same bit as DDE_FBUSY, as DDE_FACKREQ is the same as DDE_FACK. Which name applies depends on
// whether the word belongs to an acknowledgement or to a data or advise block.
#define DDE_FDEFERUPD 0x4000
#define DDE_FACKREQ 0x8000
#define DDE_FRELEASE 0x2000
#define DDE_FREQUESTED 0x1000
#define DDE_FAPPSTATUS 0x00FF

#pragma pack(push, 1)
// A plain word with masks, because bit-field order depends on the compiler. Flags of 0x8005 mean
// accepted with application code 5 (flags & DDE_FAPPSTATUS).
struct DDEACK {
  WORD flags;  // bAppReturnCode in the low byte, fBusy 0x4000, fAck 0x8000
};
struct DDEADVISE {
  WORD flags;  // fDeferUpd 0x4000, fAckReq 0x8000
  // Signed, so a registered format such as 0xC001 reads as -16383. Convert it to WORD before
  // comparing it with a clipboard format id.
  int16_t cfFormat;
};
// Value is the start of data of any length. Ten bytes of data need 14 bytes: the 4-byte header
// plus 10, or sizeof (5, packed) - 1 + 10.
struct DDEDATA {
  WORD flags;  // fResponse 0x1000, fRelease 0x2000, fAckReq 0x8000
  int16_t cfFormat;
  BYTE Value[1];
};
// Same layout as DDEDATA, so the size sum is the same.
struct DDEPOKE {
  WORD flags;  // fRelease 0x2000
  int16_t cfFormat;
  BYTE Value[1];
};
#pragma pack(pop)
// Two 16-bit fields must take exactly 4 bytes, since the block is shared between programs that
// address it by offset.
static_assert(sizeof(DDEADVISE) == 4);

// ---- DrawText -------------------------------------------------------------------------
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
// Vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
// With this flag the high byte of the format is the tab width, so it collides with the flags from
// DT_NOCLIP up. A width of 4 sets 0x0400, which is also DT_CALCRECT.
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
// Measures without drawing and writes the needed size back into the rectangle.
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
#define DT_INTERNAL 0x1000

// ---- Dialog functions -------------------------------------------------------------------
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
// Makes a modeless dialog and returns at once. The caller's message loop must pass messages
// through IsDialogMessage, and the dialog ends with DestroyWindow, not EndDialog. The param value
// reaches the procedure with WM_INITDIALOG.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                       LPARAM param);
// Takes a pointer to the template, unlike DialogBoxIndirect, which takes a global handle.
HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND parent,
                          DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND parent,
                               DLGPROC proc, LPARAM param);
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
// Returns after the dialog has ended, with the value given to EndDialog.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                   LPARAM param);
// The template in a global block (as LoadResource gives it).
int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND parent, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND parent, DLGPROC proc,
                           LPARAM param);
// Sets the result and marks the dialog as finished. The procedure still runs to its return before
// the dialog goes away.
void EndDialog(HWND dialog, int result);
// For window procedures of private dialog classes. A dialog procedure must return FALSE instead of
// calling this, which would call it again without end.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// A nonzero return means the message was handled, so it must not be translated or dispatched
// again.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// A return of 0 is ambiguous, so look at translated to tell a typed 0 from text that is no number.
// With isSigned, cast the result to int to get negative values back.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Clears the buttons from firstId to lastId apart from checkId, so a group needs consecutive ids
// with no other control's id among them.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void MapDialogRect(HWND dialog, LPRECT rect);
// Width in the low word, height in the high word. A dialog unit is a quarter of the width and an
// eighth of the height: with 8 x 16 units, (40, 20) becomes (80, 40) pixels.
DWORD GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- Scroll bars ----------------------------------------------------------------------
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
void GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// ---- Menus ----------------------------------------------------------------------------
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU LoadMenuIndirect(const void* menuTemplate);
BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT idOrPopup, LPCSTR item);
// Destroys an attached popup as well, whereas RemoveMenu only detaches it and leaves the handle to
// the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// The previous state (MF_ENABLED/MF_GRAYED/MF_DISABLED), or -1.
int EnableMenuItem(HMENU menu, UINT id, UINT flags);
// The previous check state, or -1.
int CheckMenuItem(HMENU menu, UINT id, UINT flags);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT flags);
int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
// For a popup the high byte is its item count, so mask the low byte before testing flags.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
// Needed after a change to a window's menu bar, which otherwise keeps its old look on screen.
void DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// x and y are screen coordinates. The choice arrives at owner as WM_COMMAND and is not the return
// value.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    LPCRECT noDismiss);

// ---- Message boxes --------------------------------------------------------------------
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Clipboard ------------------------------------------------------------------------
BOOL OpenClipboard(HWND hwnd);
// Ends the sequence OpenClipboard, EmptyClipboard, SetClipboardData. Other programs cannot open
// the clipboard until this is called.
BOOL CloseClipboard();
BOOL EmptyClipboard();
// On success the clipboard owns the handle, and the caller must neither free it nor go on using
// it.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The handle still belongs to the clipboard, so copy the data out before CloseClipboard and do not
// free it.
HANDLE GetClipboardData(UINT format);
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
// Start with 0 and pass each result back in; 0 marks the end.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
HWND SetClipboardViewer(HWND hwnd);
HWND GetClipboardViewer();
BOOL ChangeClipboardChain(HWND remove, HWND next);

// ---- Carets ---------------------------------------------------------------------------
void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
void DestroyCaret();
// Hiding adds up: two calls need two ShowCaret calls before the caret is visible again.
void HideCaret(HWND hwnd);
void ShowCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(LPPOINT point);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// ---- Text -----------------------------------------------------------------------------
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
BOOL GrayString(HDC hdc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int cx, int cy);
// Drawn with XOR, so a second call with the same rectangle erases it.
void DrawFocusRect(HDC hdc, LPCRECT rect);

// ---- For tests: the host's script answering boxes and dialogs ---------------------------
namespace win16::user {

// What the script does with the next modal dialog or message box: it runs
// in the box's task, with the box's handle, when its modal loop first
// finds nothing to do. Answers are used in the order they were queued.
using DialogAnswer = std::function<void(HWND dialog)>;
// Call this before the code that opens the box, since the modal call does not return until the box
// has ended.
void QueueDialogAnswer(DialogAnswer answer);
// Presses the button with this id (IDOK, IDYES ...) of the next box.
void AnswerNextBox(int buttonId);
size_t PendingDialogAnswers();
// Drops leftover answers, which would otherwise go to the next box opened, perhaps in another
// test.
void ClearDialogAnswers();
// Presses a control of a dialog the way the mouse does (down and up on it).
void ClickDlgItem(HWND dialog, int id);

// The texts are std::string copies, so a record stays valid after the caller's buffers are gone.
// The result is a button id such as IDOK.
struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int result;
};
// Every message box shown, with the button that ended it.
std::vector<MessageBoxRecord>& MessageBoxLog();

// The caret as the system keeps it (tests read it).
struct CaretState {
  HWND owner;
  int width, height;
  POINT pos;
  int hideLevel;  // 0: shown
};
// Returned by value, so it is a snapshot; call again after the caret moves.
CaretState GetCaretState();

}  // namespace win16::user
