/*
 * Finds handlers by walking the message maps from an object's own class through its bases.
 * DoUpdate takes the same route to update a user interface item, and greys it when its command has
 * no handler. The wait cursor calls pass to the application object and do nothing without one.
 */
#include <framework/app.h>
#include <framework/cmdtarget.h>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const FW_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The entry with a null thunk ends every search loop, and the null base ends the chain.
  static const FW_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const FW_MSGMAP map = {nullptr, entries};
  return &map;
}

const FW_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra) {
  UINT wanted = static_cast<UINT>(code);
  for (const FW_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const FW_MSGMAP_ENTRY* e = map->entries; e->thunk; ++e) {
      if (e->message != 0x0111 || e->code != wanted || id < e->id || id > e->lastId) continue;
      // With extra set, a CN_COMMAND call is only a question: the target is noted and the handler
      // does not run.
      if (wanted == CN_COMMAND && extra) {
        static_cast<FW_CMDHANDLERINFO*>(extra)->target = this;
        return TRUE;
      }
      e->thunk(this, static_cast<WPARAM>(id), 0, extra);
      return TRUE;
    }
  }
  return FALSE;
}

// Entries for 0x0111 are left to OnCmdMsg, which also matches code and id.
const FW_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const {
  for (const FW_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
    for (const FW_MSGMAP_ENTRY* e = map->entries; e->thunk; ++e)
      if (e->message == message && message != 0x0111) return e;
  return nullptr;
}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

void CCmdUI::Enable(BOOL) { m_bEnableChanged = TRUE; }
void CCmdUI::SetCheck(int) {}
void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }
void CCmdUI::SetText(LPCSTR) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  m_bEnableChanged = FALSE;
  if (target->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this)) return TRUE;
  // The system's own commands (0xF000 and up) are never disabled here.
  if (disableIfNoHandler && !m_bEnableChanged && m_nID < 0xF000) {
    FW_CMDHANDLERINFO info;
    // Asks whether a handler exists without running it.
    if (!target->OnCmdMsg(m_nID, CN_COMMAND, &info)) Enable(FALSE);
  }
  return FALSE;
}
