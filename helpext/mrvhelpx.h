// MRVHELPX: routines the system's help files call through the help
// viewer's library interface. The library reaches the viewer only through
// the viewer's API callback, which it gets per task by the viewer's
// library messages.
#pragma once

#include <win16.h>

namespace mrvhelpx {

// The viewer's API function: (help file, command, data).
using HelpApi = win16::Proc<BOOL(LPSTR, WORD, DWORD)>;

// Library state, shared by every task that loads the library.
struct LibraryState {
  HINSTANCE instance = 0;
  HLOCAL owningFile = 0;  // local copy of the owning help file's name
  WORD owningApp = 0;
  WORD fullHeight = 0;    // the help window's height while a shrink is in effect
};
LibraryState& State();

// Task records: the API callback each task handed over by message 10.
HelpApi CallbackOfCurrentTask();  // null when the task has no record
void FreeAllRecords();
void WatchTaskExits();

// Takes every waiting message of the task; the result is that of the
// last PeekMessage.
BOOL DrainMessages();

// The confirmation text for a title and a page count, cut to the
// library's fixed buffer.
const char* BuildConfirmText(LPCSTR title, LONG pages);
void PlaceConfirmBox(HWND dialog);

// Exports.
int WINAPI WEP(int exitType);
BOOL WINAPI TOGGLEHEIGHT(HWND child);
LONG WINAPI LDLLHANDLER(WORD message, LONG param1, LONG param2);
BOOL WINAPI SEARCHHLP(LPSTR helpFile);
BOOL WINAPI JUMPWHTOPIC(LPSTR helpFile, DWORD context);
WORD WINAPI GETOWNINGAPP();
void WINAPI REGISTEROWNINGFILE(LPSTR helpFile, WORD application);
BOOL WINAPI CONFIRMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PRINTCONTEXTNUMS(HWND owner, LPSTR helpFile, LPSTR title, LPSTR contexts, LONG pages,
                             LONG returnContext);
BOOL WINAPI SMALLHEIGHT(HWND child);
BOOL WINAPI PRINTWHTOPIC(LPSTR helpFile);
BOOL WINAPI GOTOOWNINGCONTENT(LPSTR helpFile);

}  // namespace mrvhelpx
