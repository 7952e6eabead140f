// Draws fuzzed stage objects into an off-screen DC: records of every kind,
// pictures of any header, loaded from a movie as the session loads them,
// then drawn, turned into regions, hit and brought on and off the stage.
// A damaged record may draw nonsense but must not crash, read outside its
// item or leak GDI objects.
//
// Input: chunks of one selector byte, one length byte and that many bytes.
// Selectors 0-6 are stage objects of kinds 6-12, 7 a picture item; the
// chunks take the ids 30, 31, ... in order. Every object stays from 0 to
// 1,000 ms. Coordinates are folded into -512..511 and line and head sizes
// kept small, so the regions of one input stay small enough to draw in
// time; the arithmetic of huge values is left to the geometry tests.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/movie_builder.h"
#include "session.h"
#include "session_fixture.h"
#include "stage_objects.h"
#include "win16/display.h"
#include "win16/task.h"

namespace {

using namespace kg::movie;
using namespace kg::movie::testing;

struct Setup {
  Setup() {
    struct stat st;
    if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) setenv("TMPDIR", "/dev/shm", 1);
    session = new win16::testing::TempSession;
    win16::display::Boot({320, 240, win16::display::Mode::Palette8});
    host = session->Host("C:\\STAGE.KGM");
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 320, 240);
    ReleaseDC(0, screen);
    SelectObject(dc, bitmap);
  }
  win16::testing::TempSession* session;
  std::string host;
  HDC dc;
  HBITMAP bitmap;
};

Setup& S() {
  static Setup* s = new Setup;
  return *s;
}

void Fold16(Bytes& b, size_t at, int range, int low) {
  if (at + 2 > b.size()) return;
  int v = (b[at] | b[at + 1] << 8) % range + low;
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Fold(Bytes& b, bool line) {
  for (size_t at = 2; at < 10; at += 2) Fold16(b, at, 1024, -512);
  Fold16(b, 16, 64, 0);
  if (!line) return;
  for (size_t at = 30; at < 38; at += 2) Fold16(b, at, 1024, -512);
  Fold16(b, 38, 64, 0);
  Fold16(b, 40, 64, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = S();
  TestMovie movie;
  movie.length = 1000;
  movie.width = 320;
  movie.height = 240;
  DWORD id = 30;
  for (size_t at = 0; at + 2 <= size && movie.items.size() < 32;) {
    const BYTE selector = data[at] % 8;
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    Bytes bytes(data + at + 2, data + at + 2 + length);
    at += 2 + length;
    if (selector != 7) Fold(bytes, selector == 3);
    if (selector == 7)
      movie.items.push_back({20, id++, bytes});
    else
      movie.items.push_back({WORD(DIR_STAGE_RECTANGLE + selector), id++, bytes, 0, 1000});
  }
  Bytes file = movie.Build();
  std::ofstream(s.host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

  CKGMovieSession session;
  session.GetMovieFile().SetPath("C:\\STAGE.KGM", FALSE);
  try {
    session.LoadItems();
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  CKGStageObjectList& list = *session.GetStageObjects();
  KeyedListNode* node = nullptr;
  for (list.PeekHead(&node); node; node = node->next) {
    auto* object = static_cast<CKGStageShape*>(node->element);
    object->DrawOn(s.dc);
    if (object->GetKind() == DIR_STAGE_BUTTON) {
      auto* button = static_cast<CKGStageButton*>(object);
      for (WORD state : {WORD(CKGStageButton::kPressedLook), WORD(CKGStageButton::kFeedback)}) {
        button->SetState(state);
        button->DrawOn(s.dc);
      }
      button->SetState(0);
    }
    if (HRGN rgn = object->MakeRegion()) DeleteObject(rgn);
    RECT r = object->GetBoundingRect();
    object->HitTest(POINT{r.left, r.top});
  }
  for (DWORD t : {0u, 500u, 1000u, 1001u}) {
    session.SetTime(t);
    list.Update();
    list.DrawInRect(RECT{0, 0, 320, 240});
    list.FindButtonAt(POINT{10, 10});
  }
  list.Reset();
  return 0;
}
