#include "stage_objects.h"

CKGStageObjectList::CKGStageObjectList(WORD sortMode, CKGMovieSession* session)
    : CEKeyedList(sortMode), m_session(session) {}

CKGStageObjectList::~CKGStageObjectList() { Clear(TRUE); }

void CKGStageObjectList::Clear(BOOL deleteElements) { RemoveAll(deleteElements); }
