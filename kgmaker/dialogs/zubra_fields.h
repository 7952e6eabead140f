// CKGZubraFields: the movie's properties as fields of the Zubra note that
// holds the movie object. It finds and binds the field library KGZUBRA1
// when a Zubra container hands over its document information, writes the
// 28 fields, builds the note block, and keeps the list of fields with
// examples for the information dialog.
#pragma once

#include <functional>

#include <framework/cstring.h>
#include <kgzubra1.h>
#include <win16.h>

#include "dialogs/fx_field_list.h"

class CKGMovieFile;
class CERegSettings;
class CTime;

// What the field exchange needs of the application: its current movie
// and two of its settings. The application points it at its movie
// document; tests point it at a movie file.
struct CKGZubraHost {
  struct CurrentMovie {
    CKGMovieFile* file = nullptr;   // the current document's movie, null without one
    BOOL refersToMovieFile = FALSE;  // the document refers to a real movie file
  };
  std::function<CurrentMovie()> currentMovie;
  std::function<BOOL()> referToFileSetting;  // the ReferToFile setting
  CString typeId = "KinoglyphMoviev2";       // the movie type's registration name
  CString mervoIni = "MERVO.INI";
  CString mervoSection = "Mervo Applications";
  CString mervoKey = "KINOGLYPH";
};

class CKGZubraFields {
 public:
  static constexpr int kFieldCount = 28;

  CKGZubraFields();
  ~CKGZubraFields();
  CKGZubraFields(const CKGZubraFields&) = delete;
  CKGZubraFields& operator=(const CKGZubraFields&) = delete;

  void SetHost(CKGZubraHost host) { m_host = std::move(host); }

  BOOL FindLibrary(CString* fullName);
  BOOL BindLibrary();
  void UnbindLibrary();
  BOOL ReadDocInfo(HGLOBAL docInfo);
  BOOL HostHasFieldExchange();
  BOOL HostAcceptsUpdates();
  BOOL WriteAllFields();
  BOOL MakeNoteBlock(HGLOBAL& block);
  BOOL BuildFieldList();
  WORD GetDocInfoFormat() const { return m_docInfoFormat; }
  WORD GetNoteFormat() const { return m_noteFormat; }

  // Start-up: tells the user once when KGZUBRA1 is missing, builds the
  // field list and puts the two data formats into the registration
  // database where they are missing or differ.
  void InitAtStartUp(CERegSettings& settings);

  // Read by the information dialog.
  CEFXFieldList m_fieldList;
  CString FXFieldName[kFieldCount];

  // For tests: what the last document information held.
  WORD GetNoteHandle() const { return m_noteHandle; }
  BOOL IsBound() const { return m_bound; }

 private:
  // The field setters: each does nothing and says FALSE while unbound.
  BOOL SetString(int index, LPCSTR value);
  BOOL SetNumber(int index, LONG value);
  BOOL SetDateTime(int index, const CTime& time);
  BOOL SetFileNames(const CString& path);
  BOOL SetDisplaySize(WORD width, WORD height);

  CString m_libraryName = "KGZUBRA1.DLL";
  CString m_setFormatsKey = "\\protocol\\StdFileEditing\\SetDataFormats";
  CString m_docInfoFormatName = "ZubraDocInfo";
  CString m_requestFormatsKey = "\\protocol\\StdFileEditing\\RequestDataFormats";
  CString m_noteFormatName = "ZubrahNote";
  HINSTANCE m_library = 0;
  BOOL m_bound = FALSE;
  CString m_hostText;
  WORD m_hostWord306 = 0;
  WORD m_noteHandle = 0;
  WORD m_hostWord48 = 0;
  WORD m_hostFlags42 = 0;
  WORD m_hostFlags44 = 0;
  WORD m_hostFlags46 = 0;
  win16::Proc<kgzubra1::FriendlyInitFn> m_friendlyInit;
  win16::Proc<kgzubra1::FriendlyTermFn> m_friendlyTerm;
  win16::Proc<kgzubra1::NoteCopyFn> m_noteCopy;
  win16::Proc<kgzubra1::SetStringFieldFn> m_setStringField;
  win16::Proc<kgzubra1::SetNumberFieldFn> m_setNumberField;
  win16::Proc<kgzubra1::DateTimeFn> m_setDateTime;
  WORD m_docInfoFormat = 0;
  WORD m_noteFormat = 0;
  CKGZubraHost m_host;
};
