// Message maps: tables that bind window messages, command ids and
// command-update requests to handler methods.
//
// Each class with a map writes DECLARE_MESSAGE_MAP() in its declaration and
// a table in its source:
//
//   BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
//     ON_WM_CREATE()
//     ON_COMMAND(2000, OnHelp)
//     ON_UPDATE_COMMAND_UI(32773, OnUpdateStop)
//   END_MESSAGE_MAP()
//
// A table is searched in its order, then its base class's table, so an
// entry of a derived class overrides the base's entry for the same message
// or command.
#pragma once

#include <type_traits>

#include "object.h"

class CCmdTarget;
class CCmdUI;

namespace fw::detail {
// Calls one handler: the target, the message's parameters, and for
// commands the extra argument (the CCmdUI of an update request).
using Thunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, void* extra);
}  // namespace fw::detail

struct FW_MSGMAP_ENTRY {
  UINT message;  // the window message; WM_COMMAND for commands and notifications
  UINT code;     // notification code, or CN_UPDATE_COMMAND_UI
  UINT id;       // first and last command id (commands only)
  UINT lastId;
  fw::detail::Thunk thunk;
};

struct FW_MSGMAP {
  const FW_MSGMAP* (*base)();  // the base class's table, or null
  const FW_MSGMAP_ENTRY* entries;
};

// Notification codes as OnCmdMsg sees them.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)

namespace fw::detail {

template <class M>
struct MemberOf;
template <class R, class C, class... A>
struct MemberOf<R (C::*)(A...)> {
  using Class = C;
};

template <auto Fn>
auto* Self(CCmdTarget* t) {
  using C = typename MemberOf<decltype(Fn)>::Class;
  return static_cast<C*>(t);
}

template <auto Fn>
LRESULT CommandThunk(CCmdTarget* t, WPARAM, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)();
  return 0;
}
template <auto Fn>
LRESULT CommandRangeThunk(CCmdTarget* t, WPARAM id, LPARAM, void*) {
  (Self<Fn>(t)->*Fn)(static_cast<UINT>(id));
  return 0;
}
template <auto Fn>
LRESULT UpdateThunk(CCmdTarget* t, WPARAM, LPARAM, void* extra) {
  (Self<Fn>(t)->*Fn)(static_cast<CCmdUI*>(extra));
  return 0;
}
template <auto Fn>
LRESULT MessageThunk(CCmdTarget* t, WPARAM w, LPARAM l, void*) {
  return (Self<Fn>(t)->*Fn)(w, l);
}

}  // namespace fw::detail

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const FW_MSGMAP* GetThisMessageMap();     \
  virtual const FW_MSGMAP* GetMessageMap() const;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
  const FW_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const FW_MSGMAP* theClass::GetThisMessageMap() {                                    \
    using ThisClass [[maybe_unused]] = theClass;                                      \
    using TheBaseClass = baseClass;                                                   \
    static const FW_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                    \
  {0, 0, 0, 0, nullptr}                                                      \
  }                                                                          \
  ;                                                                          \
  static const FW_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};  \
  return &map;                                                               \
  }

// Commands (menu items, accelerators, buttons) and their update handlers.
#define ON_COMMAND(id, memberFxn) \
  {0x0111, CN_COMMAND, (UINT)(id), (UINT)(id), &::fw::detail::CommandThunk<&ThisClass::memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                  \
  {0x0111, CN_COMMAND, (UINT)(id), (UINT)(idLast),               \
   &::fw::detail::CommandRangeThunk<&ThisClass::memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)               \
  {0x0111, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id),  \
   &::fw::detail::UpdateThunk<&ThisClass::memberFxn>},
// A control's notification (the code in the high word of lParam).
#define ON_CONTROL(code, id, memberFxn) \
  {0x0111, (UINT)(code), (UINT)(id), (UINT)(id), &::fw::detail::CommandThunk<&ThisClass::memberFxn>},
// Any message, handled as LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, &::fw::detail::MessageThunk<&ThisClass::memberFxn>},
#define ON_REGISTERED_MESSAGE(messageVar, memberFxn) ON_MESSAGE(messageVar, memberFxn)

// Filled in by a handler query instead of running the handler.
struct FW_CMDHANDLERINFO {
  CCmdTarget* target = nullptr;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  // Finds and runs the handler of a command (code CN_COMMAND or a control
  // notification) or of an update request (CN_UPDATE_COMMAND_UI, extra =
  // the CCmdUI). FALSE when this target has none. A command with an extra
  // argument (an FW_CMDHANDLERINFO) only asks whether a handler exists.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra);

  // The wait cursor, for long operations.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  static const FW_MSGMAP* GetThisMessageMap();
  virtual const FW_MSGMAP* GetMessageMap() const;

  // The first entry for a window message in this target's tables.
  const FW_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
};

// What an update handler sets for a menu item or a control: enabled,
// checked, radio mark, text. The framework fills in which item it is.
class CCmdUI {
 public:
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 off, 1 on, 2 indeterminate
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCSTR text);

  // Asks target for an update handler; TRUE when one ran. Without one, the
  // item is disabled when disableIfNoHandler is set and no command handler
  // exists either.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler = FALSE);

  UINT m_nID = 0;
  UINT m_nIndex = 0;      // menu position
  UINT m_nIndexMax = 0;
  HMENU m_hMenu = 0;      // the menu whose item this is, or 0
  class CMenu* m_pMenu = nullptr;
  class CWnd* m_pOther = nullptr;  // the control, when not a menu item
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};
