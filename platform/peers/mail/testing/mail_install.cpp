/*
 * Builds a fresh post office for a test and then makes one kind of mail system findable. The users
 * and the default user are the same for each kind; the switch decides which modules are installed
 * and which profile entries are written. The returned office lets the test inspect or change the
 * directory that the modules use.
 */
#include "mail_install.h"

#include "dde_programs.h"
#include "win16.h"

namespace win16::mail {

std::string MailProgramPath(MailSystem kind) {
  return kind == MailSystem::Zubra ? "C:\\ZUBRA\\ZUBRAML.EXE" : "C:\\POSTRIX\\POSTRIX.EXE";
}

PostOffice InstallMailSystem(testing::TempSession& session, MailSystem kind) {
  RegisterMailPrograms();
  PostOffice office = PostOffice::Create("C:\\POSTOFF", "post.example");
  const char* pw = InstalledUsers::kPassword;
  office.AddUser("Personal", "Anna Berg", "anna", pw);
  office.AddUser("Personal", "Bo \xC5kesson", "bo", pw);
  office.AddUser("Personal", "Cecilia Dahl", "cecilia", pw);
  office.AddUser("Externa", "David Ek", "david", pw);
  office.AddUser("Externa", "Daniel Ek", "daniel", pw);
  office.SetDefaultUser("Anna Berg");
  switch (kind) {
    case MailSystem::Zubra:
    case MailSystem::Postrix: {
      std::string program = MailProgramPath(kind);
      // "C:\\ZUBRA\\ZUBRAML.EXE" gives "C:\\ZUBRA", so VIM.DLL lands beside the program.
      std::string dir = program.substr(0, program.find_last_of('\\'));
      session.InstallModule("VIM.DLL", dir);
      session.WriteFile(program, "");
      WriteProfileString("MervoMail", "Application", kind == MailSystem::Zubra ? "Zubra" : "PostrixWin");
      WriteProfileString("MervoMail", "Program", program.c_str());
      break;
    }
    case MailSystem::Pxi:
      session.InstallModule("PXI.DLL", "C:\\WINDOWS\\SYSTEM");
      // The VIM tests install this kind and load VIM.DLL from this folder.
      session.InstallModule("VIM.DLL", "C:\\WINDOWS\\SYSTEM");
      WriteProfileString("Mail", "PXI", "1");
      break;
    case MailSystem::Mapi:
      session.InstallModule("MAPI.DLL", "C:\\WINDOWS\\SYSTEM");
      WriteProfileString("Mail", "MAPI", "1");
      WritePrivateProfileString("Microsoft Mail", "Login", "anna", "MSMAIL.INI");
      break;
  }
  return office;
}

}  // namespace win16::mail
