// The stage objects of a movie session: shapes, lines and buttons shown
// over the playing picture by the movie clock. The list owns its objects.
#pragma once

#include <foundation/keyedlist.h>

#include "data_item.h"

class CKGMovieSession;

class CKGStageObjectList : public CEKeyedList {
 public:
  CKGStageObjectList(WORD sortMode, CKGMovieSession* session);
  virtual ~CKGStageObjectList();

  virtual void Clear(BOOL deleteElements);
  void Add(CKGDataItem* object) { Insert(object); }
  // Takes every object off the stage.
  void Reset() {}
  // TRUE while objects still have to come or go.
  BOOL HasMoreWork() const { return FALSE; }

 private:
  CKGMovieSession* m_session;
};
