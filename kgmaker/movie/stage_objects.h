// The stage objects of a movie session: rectangles, ellipses, rounded
// rectangles, pictures, lines with arrowheads and clickable buttons that a
// movie shows over its picture while the movie clock is inside their time.
// Each holds its 78-byte record, loaded and locked for its whole life. The
// session's list brings them on and off the stage, tells the playback
// window where they are so the replayed picture stays out, draws them and
// finds the button under the mouse.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <foundation/keyedlist.h>

#include "data_item.h"
#include "stage_object_format.h"

class CKGMovieSession;
class CKGStageObjectList;

namespace kg::movie {

// The arrowhead size of a line: the record's values for width 1, grown
// with wider lines.
struct ArrowHeadSize {
  int32_t length;
  int32_t halfWidth;
};
ArrowHeadSize ArrowHeadSizeFor(WORD lineWidth, WORD length, WORD halfWidth);

// The head polygon notch, wing 1, tip, wing 2, notch; none when the tip and
// the other end coincide.
struct ArrowHead {
  std::array<POINT, 5> polygon;
  POINT notch;
};
std::optional<ArrowHead> ArrowHeadPolygon(POINT tip, POINT other, ArrowHeadSize size, bool plain);

// The 7-point body of a line of width w between a and b, whose ends are
// the lines' end points (already moved to the heads' notches).
std::array<POINT, 7> LineBodyPolygon(POINT a, POINT b, WORD width);

// All polygons of a line in movie coordinates: the body first, then the
// heads that are drawn.
std::vector<std::vector<POINT>> LinePolygons(const StageObjectRecord& record);

}  // namespace kg::movie

// Kinds 6, 7, 8, 11 and 12; the base of lines and buttons.
class CKGStageShape : public CKGDataItem {
 public:
  // Loads and locks the record. The session finds pictures and runs the
  // buttons' actions.
  CKGStageShape(CKGMovieSession* session, CEFile* file, DWORD offset, DWORD size);
  ~CKGStageShape() override;

  // Sorts the drawing list.
  DWORD GetExtraKey() const override { return GetLayer(); }
  // The end of the object's time, saturating: the end list sorts by it.
  DWORD GetDuration() const override;
  DWORD GetEndTime() const { return GetStartTime() + GetDuration(); }

  // Virtual operations in the order of the class's table.
  virtual DWORD GetLayer() const { return m_record.layer; }
  // Draws into the playback window's DC.
  virtual void Draw();
  // The record's rectangle in window coordinates.
  virtual RECT GetBoundingRect() const;
  // A new region in window coordinates, owned by the caller.
  virtual HRGN MakeRegion() const;
  virtual WORD TrackMouse(POINT) { return 0; }
  virtual BOOL HitTest(POINT) const { return FALSE; }

  // Draws into any DC whose origin is the window's.
  virtual void DrawOn(HDC dc);

  WORD GetKind() const { return m_kind; }
  const kg::movie::StageObjectRecord& GetRecord() const { return m_record; }
  // Complete: the item held a whole record.
  BOOL HasRecord() const { return m_hasRecord; }

  // The object for a directory entry of a stage object type, with its
  // record loaded; null when the item is too short for a record.
  static CKGStageShape* Create(CKGMovieSession* session, CEFile* file, DWORD offset,
                               const kg::movie::DirectoryEntry& entry);

 protected:
  // The playback window's scroll origin; (0, 0) without a window.
  static POINT Origin();
  // An 8 x 8 brush of a fill pattern, coloured by the DC's text and
  // background colours.
  static HBRUSH MakePatternBrush(WORD pattern);
  // Stretches the picture item with the id into r.
  void DrawPicture(HDC dc, DWORD pictureId, const RECT& r);

  WORD m_kind = 0;
  HDC m_lastDC = 0;
  CKGMovieSession* m_session;
  kg::movie::StageObjectRecord m_record;

 private:
  BOOL m_hasRecord = FALSE;
};

// Kind 9.
class CKGStageLine : public CKGStageShape {
 public:
  using CKGStageShape::CKGStageShape;
  HRGN MakeRegion() const override;
  void DrawOn(HDC dc) override;
};

// Kind 10: a button that runs an action on the movie when clicked.
class CKGStageButton : public CKGStageShape {
 public:
  enum State : WORD {
    kPressedLook = 0x0001,
    kTracking = 0x0002,
    kOutside = 0x0004,
    kFeedback = 0x0008,
  };

  using CKGStageShape::CKGStageShape;
  HRGN MakeRegion() const override;
  WORD TrackMouse(POINT point) override;
  BOOL HitTest(POINT point) const override;
  void DrawOn(HDC dc) override;

  void ShowPressed();
  void ShowReleased();
  void DoAction();

  WORD GetState() const { return m_state; }
  void SetState(WORD state) { m_state = state; }

 private:
  // Draws inside the playback window's paint bracket.
  void DrawFeedback();
  void DrawLabel(HDC dc, const RECT& r);

  WORD m_state = 0;
};

class CKGStageObjectList : public CEKeyedList {
 public:
  // The main list (by start time) makes its drawing list (by layer) and
  // end list (by end time); the inner lists make none.
  CKGStageObjectList(WORD sortMode, CKGMovieSession* session);
  // The main list deletes its inner lists, then its objects.
  virtual ~CKGStageObjectList();

  virtual void Clear(BOOL deleteElements);
  void Add(CKGStageShape* object) { Insert(object); }

  // Brings objects in and takes them out at the session's movie clock;
  // FALSE when nothing came in and the stage is empty.
  BOOL Update();
  // Brings in the objects whose time has come by t; TRUE when one came.
  BOOL ActivateDue(DWORD t);
  // Takes every object off the stage and starts again from the first.
  void Reset();
  // Gives the playback window the region of the objects on the stage
  // when that changed.
  void UpdateWindowRegion();
  // Draws, lowest layer first, the objects on the stage that meet r.
  void DrawInRect(const RECT& r);
  // The first button on the stage, in end order, under the point.
  CKGStageButton* FindButtonAt(POINT point) const;

  CKGStageObjectList* GetDrawingList() const { return m_drawingList; }
  CKGStageObjectList* GetEndList() const { return m_endList; }
  BOOL HasChanged() const { return m_changed; }

 private:
  void InvalidateObject(const CKGStageShape& object) const;

  // The main list owns the objects; its two inner lists only order them.
  BOOL m_owner;
  KeyedListNode* m_current = nullptr;
  CKGStageObjectList* m_drawingList = nullptr;
  CKGStageObjectList* m_endList = nullptr;
  BOOL m_changed = FALSE;
  CKGMovieSession* m_session;
};
