// MAILSEND, MAILLOGIN and MAILLOGOUT: each call goes to the back end of
// the context's mail kind.
#include "mail.h"

namespace mrvpost3 {

// Routes sending, log-in, log-out and name checks by the kind stored in the context. For the kinds
// that can use VIM, an open session selects it unless the paste flag is set; otherwise the message
// goes by DDE or PXI. The DDE and PXI senders return plain codes that are recorded here, while the
// MAPI path records its own.
WORD MAILSEND(MailContext* c, MailMessage* m) {
  if (!c || !m) return kErrParameter;
  if (!MessageArraysValid(m)) return RecordMailError(kErrParameter, kSourceOwn, c);
  bool vim = c->session != 0 && !m->pasteFlag;
  switch (c->kind) {
    case kKindZubra:
    case kKindPostrix: {
      if (vim) return VimSendMessage(c, m);
      // A call let in by the message loop of a running conversation.
      if (DdeBusy()) return RecordMailError(kErrServerBusy, kSourceOwn, c);
      DdeBusy() = true;
      WORD r = DdeSendMessage(c, m);
      DdeBusy() = false;
      return RecordMailError(r, kSourceOwn, c);
    }
    case kKindPxi:
      if (vim) return VimSendMessage(c, m);
      return RecordMailError(SendByPxi(c, m), kSourceOwn, c);
    case kKindMapi:
      return MapiSendMessage(c, m);
    default:
      return kErrNotInstalled;
  }
}

// A context without a mail system logs in and out with success; only MAILSEND reports that none is
// installed.
WORD MAILLOGIN(MailContext* c, MailLoginRecord* record) {
  if (!c || !record) return kErrParameter;
  switch (c->kind) {
    case kKindZubra:
    case kKindPostrix:
    case kKindPxi:
      return VimLogin(c, record);
    case kKindMapi:
      return MapiLogon(c, record);
    default:
      return kOk;
  }
}

WORD MAILLOGOUT(MailContext* c) {
  if (!c) return kErrParameter;
  switch (c->kind) {
    case kKindZubra:
    case kKindPostrix:
    case kKindPxi:
      return VimLogout(c);
    case kKindMapi:
      return MapiLogoff(c);
    default:
      return kOk;
  }
}

// Needs a valid context. The Zubra kind falls to the default and accepts any name, because its
// names are resolved at the send.
WORD CheckRecipientName(MailContext* c, LPCSTR name) {
  switch (c->kind) {
    case kKindPostrix:
    case kKindPxi:
      return VimCheckName(c, name);
    case kKindMapi:
      return MapiCheckName(c, name);
    default:
      return kOk;
  }
}

}  // namespace mrvpost3
