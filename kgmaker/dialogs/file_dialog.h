// CEFileDialog: the base of KGMAKER's file dialogs. Over the framework's
// file dialog it shows the size and date of the selected file, deletes a
// file the program does not use, knows a list of extensions with a file
// type each, holds typed names to 8.3 and places itself on the screen.
#pragma once

#include <memory>

#include <framework/commondialogs.h>
#include <framework/gdiobjects.h>

#include "foundation/datetimeformat.h"
#include "foundation/dialog.h"
#include "foundation/namelist.h"
#include "foundation/numberformat.h"

class CEFileDialog : public CFileDialog {
 public:
  CEFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
               CWnd* parent);
  ~CEFileDialog() override;

  void SetHelpContext(WORD context) { m_placement.SetHelpContext(context); }
  // The Delete button refuses the files of this list.
  void SetFilesInUse(CENameList* filesInUse) { m_pFilesInUse = filesInUse; }

  void RemoveAllExtensions();
  // The string's text, upper-cased, with its file type.
  void AddExtension(UINT stringId, WORD fileType);
  // The file type of the first extension equal to the upper-cased text.
  BOOL FindExtension(LPCSTR extension, WORD* fileType) const;

  BOOL OnInitDialog() override;

 protected:
  // Names must be 8.3: TRUE (refused) shows "Felaktigt filnamn".
  BOOL OnFileNameOK() override;
  // The date and size of the file selected in the file list.
  void OnLBSelChangedNotify(UINT listId, UINT index, UINT code) override;

  void OnDeleteFile();
  void OnFileNameChange();
  void OnHelp();

  DECLARE_MESSAGE_MAP()

  CENumberFormat m_numberFormat;
  CEDateTimeFormat m_dateTimeFormat;
  CString m_strByteSuffix;
  CObList m_extensions{10};
  CENameList* m_pFilesInUse = nullptr;
  std::unique_ptr<CFont> m_pFont;
  DialogPlacement m_placement;
  WORD m_bOpenFileDialog;
};

// The kernel's full DOS path of a name (relative names against the
// current directory), upper-cased; empty when the name is no path.
CString CanonicalPath(LPCSTR name);
