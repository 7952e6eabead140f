// The mail programs that take commands by DDE, as built-in programs that
// WinExec starts: POSTRIX.EXE (application "PostrixWin") and the Zubra
// client's mail side ZUBRAML.EXE (application "Zubra"), both on the topic
// "SendMail". Each sends as the post office's default user.
//
// A program's behaviour is the post office setting named after its
// application: empty (normal), "refuse" (every command acknowledged
// negatively), "silent" (no command acknowledged), "cancel" (the program
// ends at once, as after a cancelled log-in) or "busy" (commands answered
// with the busy bit).
#pragma once

namespace win16::mail {

// Registers both programs with WinExec (once per process is enough).
void RegisterMailPrograms();

}  // namespace win16::mail
