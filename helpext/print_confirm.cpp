// Printing a list of topics after the user confirms it in "PMHConfirmBox".
#include <cstring>
#include <string>

#include "mrvhelpx.h"

namespace mrvhelpx {
namespace {

// Asks the user to confirm a list of help topics, then has the viewer show and print them one
// after another and return to a given topic. PRINTCONTEXTNUMS builds the text in a static buffer
// before it opens the box, because CONFIRMDLGPROC reads that buffer at WM_INITDIALOG. If the task
// has no callback or the answer is not OK, nothing goes to the viewer.
constexpr UINT kSelectedText = 1;
constexpr UINT kPagesText = 2;
constexpr int kStringSize = 128;
constexpr int kTextId = -1;

// The title comes from a help file: it is cut so the text fits here.
constexpr size_t kConfirmSize = 256;
char g_confirmText[kConfirmSize];
const char* g_text = g_confirmText;

const char kSeparators[] = " ,\n";

// A token that is not a decimal number is skipped.
bool ContextOf(const char* token, DWORD* value) {
  // For "101" n runs through 1, 10 and 101. The caller's value is written after the last digit, so
  // a bad token leaves it alone.
  DWORD n = 0;
  if (!*token) return false;
  for (const char* p = token; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + static_cast<DWORD>(*p - '0');
  }
  *value = n;
  return true;
}

}  // namespace

const char* BuildConfirmText(LPCSTR title, LONG pages) {
  char selected[kStringSize] = "";
  char pagesText[kStringSize] = "";
  LoadString(State().instance, kSelectedText, selected, kStringSize);
  LoadString(State().instance, kPagesText, pagesText, kStringSize);
  char number[16];
  wsprintf(number, "%2ld", static_cast<long>(pages));
  // The 4 counts the newlines in the format below. With 92 fixed characters and one byte for the
  // closing zero, the title may take 163.
  size_t fixed = std::strlen(selected) + std::strlen(pagesText) + std::strlen(number) + 4;
  std::string cut = title ? title : "";
  size_t room = kConfirmSize - 1 > fixed ? kConfirmSize - 1 - fixed : 0;
  if (cut.size() > room) cut.resize(room);
  wsprintf(g_confirmText, "%s\n\n%s\n\n%s%s", selected, cut.c_str(), pagesText, number);
  g_text = g_confirmText;
  return g_text;
}

// Centred across the owner, a third of the way down, and wholly on the
// desktop.
void PlaceConfirmBox(HWND dialog) {
  RECT box;
  GetWindowRect(dialog, &box);
  int width = box.right - box.left;
  int height = box.bottom - box.top;
  HWND parent = GetParent(dialog);
  // Without a parent this stays zero, the position comes out negative, and the limits below move
  // the box to the desktop's top left.
  RECT client{0, 0, 0, 0};
  if (parent) GetClientRect(parent, &client);
  POINT at;
  at.x = static_cast<decltype(at.x)>((client.right - client.left - width) / 2 + client.left);
  at.y = static_cast<decltype(at.y)>((client.bottom - client.top - height) / 3 + client.top);
  if (parent) ClientToScreen(parent, &at);
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  int x = at.x, y = at.y;
  if (x < 0) x = desktop.left;
  if (y < 0) y = desktop.top;
  if (x + width > desktop.right) x = desktop.right - width;
  if (y + height > desktop.bottom) y = desktop.bottom - height;
  MoveWindow(dialog, x, y, width, height, FALSE);
}

BOOL WINAPI CONFIRMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, kTextId, g_text);
      PlaceConfirmBox(dialog);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, wParam);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void WINAPI PRINTCONTEXTNUMS(HWND owner, LPSTR helpFile, LPSTR title, LPSTR contexts, LONG pages,
                             LONG returnContext) {
  if (!CallbackOfCurrentTask()) return;
  BuildConfirmText(title, pages);
  DLGPROC proc = MakeProcInstance(DLGPROC(&CONFIRMDLGPROC), State().instance);
  if (!proc) return;
  int answer = DialogBox(State().instance, "PMHCONFIRMBOX", owner, proc);
  FreeProcInstance(proc);
  if (answer != IDOK) return;
  // A copy, because strtok writes zeros into the text it splits.
  std::string list = contexts ? contexts : "";
  for (char* token = std::strtok(list.data(), kSeparators); token;
       token = std::strtok(nullptr, kSeparators)) {
    DWORD context;
    if (!ContextOf(token, &context)) continue;
    // The jump comes first, since the print macro prints the topic being shown.
    JUMPWHTOPIC(helpFile, context);
    PRINTWHTOPIC(helpFile);
  }
  // Reached after OK even when no token was a number.
  JUMPWHTOPIC(helpFile, static_cast<DWORD>(returnContext));
}

}  // namespace mrvhelpx
