// The installer's DDE client of Program Manager: a hidden window of class
// "ddeClass" and the raw DDE messages. A conversation is opened with the
// window of class "PROGMAN" (started with WinExec when it does not answer),
// each command is a global block posted with WM_DDE_EXECUTE, and the
// answer is awaited in a loop that handles only DDE messages.
#pragma once

#include <framework/cstring.h>
#include <win16.h>

#define DDE_CLIENT_CLASS "ddeClass"

LRESULT ProgmanDdeWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window that acknowledged the initiate, or 0.
HWND ProgmanDdeInitiate(ATOM application, ATOM topic);
// Non-zero when the server carried the command out.
BOOL ProgmanDdeExecute(HWND server, LPCSTR command);
// The acknowledged bit of the server's WM_DDE_ACK, 1 for its WM_DDE_DATA;
// 0 when the server window is gone or has not answered within 60 seconds
// of the session clock.
WORD ProgmanDdeWait(HWND server);
// Opens the conversation when none is open and asks for the group; the
// file is a bare name in the Windows directory or a full path.
HWND ProgmanCreateGroup(LPCSTR groupName, LPCSTR groupFile);

// The conversation's state, for the group step and tests.
namespace progman_dde {
void SetClientWindow(HWND client);
HWND GetClientWindow();
HWND GetConversationServer();
// Whether the last command sent was carried out.
BOOL LastCommandAccepted();
void EndConversation();
}  // namespace progman_dde

// A command argument in double quotes, so that no character of it can end
// the argument or the command; double quotes of the text are dropped.
CString QuoteDdeArgument(LPCSTR text);
// The full path of a new group file in the Windows directory: the first
// eight characters of the name that a DOS file name may hold, numbered
// until no file of that name exists.
CString MakeGroupFilePath(LPCSTR windowsDir, LPCSTR groupName);
