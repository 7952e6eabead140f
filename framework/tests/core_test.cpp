// Run-time classes, exceptions and TRY blocks, strings, collections,
// rectangles and times.
#include <gtest/gtest.h>

#include <cstring>

#include <framework.h>

namespace {

// Has run-time class information but no creation function, unlike CCircle below.
class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
 public:
  // A value the tests can read to see that dynamic creation ran the constructor.
  int radius = 7;
};
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(RuntimeClass, KnowsItsAncestryAndCreatesDynamically) {
  CCircle c;
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CObject)));
  CShape s;
  EXPECT_FALSE(s.IsKindOf(RUNTIME_CLASS(CCircle)));
  // CException also descends from CObject, but sharing a root does not make the classes kin.
  EXPECT_FALSE(c.IsKindOf(RUNTIME_CLASS(CException)));
  EXPECT_STREQ(c.GetRuntimeClass()->m_lpszClassName, "CCircle");
  EXPECT_EQ(RUNTIME_CLASS(CShape)->m_wSchema, 0xFFFF);

  // The new object is on the heap and belongs to the caller.
  CObject* made = RUNTIME_CLASS(CCircle)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_EQ(static_cast<CCircle*>(made)->radius, 7);
  delete made;
  // CShape cannot be created dynamically, so the result is null and not an error.
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);

  // Classes of the test and of the framework are found in the same chain.
  EXPECT_EQ(CRuntimeClass::FromName("CCircle"), RUNTIME_CLASS(CCircle));
  EXPECT_EQ(CRuntimeClass::FromName("CFileException"), RUNTIME_CLASS(CFileException));
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
}

// An exception that counts its live objects, so the tests see deletion.
class CCountedException : public CException {
  DECLARE_DYNAMIC(CCountedException)
 public:
  explicit CCountedException(int code_ = 0) : code(code_) { ++live; }
  ~CCountedException() override { --live; }
  int code;
  static int live;
};
IMPLEMENT_DYNAMIC(CCountedException, CException)
int CCountedException::live = 0;

TEST(TryCatch, DeletesTheCaughtObjectWhenTheBlockEnds) {
  int seen = -1;
  TRY {
    THROW(new CCountedException(3));
  }
  CATCH(CCountedException, e) {
    seen = e->code;
    // The object must live as long as its block runs; the count falls to 0 only after END_CATCH.
    EXPECT_EQ(CCountedException::live, 1);
  }
  END_CATCH
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(CCountedException::live, 0);
}

// The return skips the code after the block, so deletion has to be tied to leaving the scope.
int LeaveCatchByReturn() {
  TRY {
    THROW(new CCountedException(4));
  }
  CATCH(CCountedException, e) {
    return e->code;
  }
  END_CATCH
  return -1;
}

TEST(TryCatch, ReturningFromACatchStillDeletes) {
  EXPECT_EQ(LeaveCatchByReturn(), 4);
  EXPECT_EQ(CCountedException::live, 0);
}

// Rethrowing must carry the same pointer to the outer block, with the inner block leaving the
// object undeleted.
TEST(TryCatch, ThrowLastHandsTheSameObjectOutward) {
  CException* inner = nullptr;
  CException* outer = nullptr;
  TRY {
    TRY {
      THROW(new CCountedException(5));
    }
    CATCH(CCountedException, e) {
      inner = e;
      THROW_LAST();
    }
    END_CATCH
  }
  CATCH(CException, e) {
    outer = e;
    // Exactly one live object shows that it was neither copied nor deleted on the way.
    EXPECT_EQ(CCountedException::live, 1);
  }
  END_CATCH
  EXPECT_EQ(inner, outer);
  EXPECT_EQ(CCountedException::live, 0);
}

TEST(TryCatch, ThrowingTheCaughtObjectAgainAlsoPassesItOn) {
  int outerCode = 0;
  TRY {
    TRY {
      THROW(new CCountedException(6));
    }
    CATCH(CCountedException, e) {
      // Throwing the caught pointer counts as passing it on. If the inner block deleted it, the
      // outer one would read a dead object.
      THROW(e);
    }
    END_CATCH
  }
  CATCH(CCountedException, e) {
    outerCode = e->code;
  }
  END_CATCH
  EXPECT_EQ(outerCode, 6);
  EXPECT_EQ(CCountedException::live, 0);
}

TEST(TryCatch, ANewExceptionFromACatchReplacesTheCaughtOne) {
  bool memory = false;
  TRY {
    TRY {
      THROW(new CCountedException(7));
    }
    CATCH(CCountedException, e) {
      // Here a different object leaves the block, so the caught one has no further use and must be
      // deleted on the way out.
      AfxThrowMemoryException();
    }
    END_CATCH
  }
  CATCH(CMemoryException, e) {
    memory = true;
    // The old exception is already gone when the outer block starts.
    EXPECT_EQ(CCountedException::live, 0);
  }
  END_CATCH
  EXPECT_TRUE(memory);
}

TEST(TryCatch, PicksTheFirstMatchingClauseAndPassesUnnamedClassesOn) {
  const char* taken = "";
  TRY {
    AfxThrowFileException(CFileException::diskFull, 0);
  }
  CATCH(CMemoryException, e) {
    taken = "memory";
  }
  // A CFileException would also match the CException clause below, but the clauses are tried in
  // order and the first match wins.
  AND_CATCH(CFileException, e) {
    taken = "file";
    EXPECT_EQ(e->m_cause, CFileException::diskFull);
  }
  AND_CATCH(CException, e) {
    taken = "any";
  }
  END_CATCH
  EXPECT_STREQ(taken, "file");

  bool outer = false;
  TRY {
    TRY {
      THROW(new CCountedException(1));
    }
    CATCH(CFileException, e) {
      // Must not run: with no matching clause, the exception travels on to the outer block.
      ADD_FAILURE() << "a counted exception is no file exception";
    }
    END_CATCH
  }
  CATCH_ALL(e) {
    outer = e->IsKindOf(RUNTIME_CLASS(CCountedException));
  }
  END_CATCH_ALL
  EXPECT_TRUE(outer);
  EXPECT_EQ(CCountedException::live, 0);
}

TEST(TryCatch, AnObjectNotMadeForDeletionSurvivesItsCatch) {
  // This exception is on the stack, so a delete at the end of the catch would be invalid. Clearing
  // m_bAutoDelete prevents it.
  CCountedException kept(9);
  kept.m_bAutoDelete = FALSE;
  TRY {
    THROW(&kept);
  }
  CATCH(CCountedException, e) {
  }
  END_CATCH
  EXPECT_EQ(kept.code, 9);
  // The count stays 1 because kept lives until the test returns.
  EXPECT_EQ(CCountedException::live, 1);
}

TEST(FileException, MapsDosErrorsToCauses) {
  // Pairs of a DOS error and the cause expected for it; 1 and -1 both come out as generic.
  struct {
    LONG dos;
    int cause;
  } cases[] = {
      {0, CFileException::none},
      {1, CFileException::generic},
      {2, CFileException::fileNotFound},
      {3, CFileException::badPath},
      {4, CFileException::tooManyOpenFiles},
      {5, CFileException::accessDenied},
      {6, CFileException::invalidFile},
      {16, CFileException::removeCurrentDir},
      {82, CFileException::directoryFull},
      {25, CFileException::badSeek},
      {21, CFileException::hardIO},
      {32, CFileException::sharingViolation},
      {33, CFileException::lockViolation},
      {-1, CFileException::generic},
  };
  // The code is streamed into the failure text, since a loop does not otherwise tell which row
  // failed.
  for (auto c : cases) EXPECT_EQ(CFileException::OsErrorToException(c.dos), c.cause) << c.dos;

  TRY {
    CFileException::ThrowOsError(32);
  }
  CATCH(CFileException, e) {
    EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
    // The original DOS code is kept beside the cause derived from it.
    EXPECT_EQ(e->m_lOsError, 32);
  }
  END_CATCH
}

TEST(String, CutsAndSearchesWithinBounds) {
  // Eleven characters: the dot is at index 7 and the extension starts at 8.
  CString s("KGMAKER.EXE");
  EXPECT_EQ(s.Left(7), "KGMAKER");
  EXPECT_EQ(s.Right(3), "EXE");
  EXPECT_EQ(s.Mid(8), "EXE");
  EXPECT_EQ(s.Mid(2, 4), "MAKE");
  // Requests out of range are clipped: a start beyond the end or a negative count gives an empty
  // string, and too large a count gives what there is.
  EXPECT_EQ(s.Mid(20), "");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Right(50), s);
  EXPECT_EQ(s.Mid(9, 100), "XE");
  EXPECT_EQ(s.Find('.'), 7);
  EXPECT_EQ(s.Find("KER"), 4);
  // The search respects case.
  EXPECT_EQ(s.Find("kgm"), -1);
  EXPECT_EQ(CString("C:\\A\\B.KGM").ReverseFind('\\'), 4);
  // The result is the earliest position of either character: the E at 5 comes before the X at 9.
  EXPECT_EQ(s.FindOneOf("XE"), 5);
  EXPECT_EQ(CString("abc123").SpanIncluding("abc"), "abc");
  EXPECT_EQ(CString("abc123").SpanExcluding("123"), "abc");
}

TEST(String, ChangesCaseInTheWindowsCharacterSet) {
  CString s("film \xE5\xE4\xF6 \xFF");  // "film åäö ÿ"
  s.MakeUpper();
  // Å, Ä and Ö lie 0x20 below their small letters, but ÿ at 0xFF maps to 0x9F, so plain arithmetic
  // would miss it.
  EXPECT_EQ(s, "FILM \xC5\xC4\xD6 \x9F");
  s.MakeLower();
  EXPECT_EQ(s, "film \xE5\xE4\xF6 \xFF");
  EXPECT_EQ(CString("Namnl\xF6s").CompareNoCase("NAMNL\xD6S"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_GT(CString("\xE5").Compare("z"), 0);  // bytes above 127 sort last
  EXPECT_TRUE(CString("a") < "b");
  EXPECT_TRUE("b" > CString("a"));

  CString dos("Namnl\xF6s \xC5");  // ö and Å in code page 850: 0x94, 0x8F
  dos.AnsiToOem();
  EXPECT_EQ(dos, "Namnl\x94s \x8F");
  dos.OemToAnsi();
  EXPECT_EQ(dos, "Namnl\xF6s \xC5");
}

TEST(String, WritesThroughItsBuffer) {
  CString s("abc");
  // Asking for room keeps the present text.
  char* p = s.GetBuffer(10);
  EXPECT_STREQ(p, "abc");
  std::strcpy(p, "C:\\KINO");
  // Without a length, the terminator is searched for, which gives 7 here.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(s, "C:\\KINO");
  // A terminator written at index 2 shortens the string to two characters on release.
  s.GetBuffer(20)[2] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, "C:");
  // The length is fixed in advance, so no release is needed and no terminator has to be copied.
  std::memcpy(s.GetBufferSetLength(4), "ABCD", 4);
  EXPECT_EQ(s, "ABCD");
  s.GetBuffer(4);
  // An explicit length cuts the text there without looking for a terminator.
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "AB");
  // The cast picks the constructor taking a C string; a null pointer gives an empty string.
  CString empty(static_cast<LPCSTR>(nullptr));
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(String, FormatsNumbersAndPlaceHolders) {
  CString s;
  // The sign counts towards the width, so -5 in %04d becomes -005, and %.3s takes three characters
  // at most.
  s.Format("%d|%5d|%-4d|%04d|%u|%lx|%X|%s|%.3s|%c|%%", -12, 42, 7, -5, 40000u, 0xBEEFu, 255u,
           "text", "abcdef", 'Q');
  EXPECT_EQ(s, "-12|   42|7   |-005|40000|beef|FF|text|abc|Q|%");
  // 4000000000 is too large for a signed 32-bit value and so checks the unsigned path.
  s.Format("%ld %lu", static_cast<LONG>(-70000), static_cast<DWORD>(4000000000u));
  EXPECT_EQ(s, "-70000 4000000000");

  LPCSTR names[] = {"A:\\FILM.KGM", "Kinoglyph"};
  // A place holder may be used twice. %3 has no string among the two given and is replaced by
  // nothing.
  AfxFormatStrings(s, "Fil %1 i %2, %1 %3.", names, 2);
  EXPECT_EQ(s, "Fil A:\\FILM.KGM i Kinoglyph, A:\\FILM.KGM .");
}

TEST(Lists, KeepOrderThroughInsertAndRemove) {
  CStringList list;
  EXPECT_TRUE(list.IsEmpty());
  list.AddTail("b");
  list.AddHead("a");
  // The position stays valid while neighbours are added on both sides of it.
  POSITION d = list.AddTail("d");
  list.InsertBefore(d, "c");
  list.InsertAfter(d, "e");
  std::string all;
  // GetNext returns the current element and moves p on; p is null after the last one.
  for (POSITION p = list.GetHeadPosition(); p;) all += list.GetNext(p);
  EXPECT_EQ(all, "abcde");
  EXPECT_EQ(list.GetCount(), 5);

  // This leaves a, b, d, e, so index 2 is now "d" and index 4 is past the end.
  list.RemoveAt(list.Find("c"));
  EXPECT_EQ(list.Find("c"), nullptr);
  EXPECT_EQ(list.GetAt(list.FindIndex(2)), "d");
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.RemoveHead(), "a");
  EXPECT_EQ(list.RemoveTail(), "e");
  all.clear();
  for (POSITION p = list.GetTailPosition(); p;) all += list.GetPrev(p);
  EXPECT_EQ(all, "db");

  CObList objects(4);
  CCircle c1, c2;
  objects.AddTail(&c1);
  POSITION p2 = objects.AddTail(&c2);
  objects.AddTail(&c1);
  // The search begins after the position given, so it skips c1 at the head and finds it again at
  // the tail.
  EXPECT_EQ(objects.Find(&c1, objects.GetHeadPosition()), objects.GetTailPosition());
  EXPECT_EQ(objects.Find(&c2), p2);
  // The list holds pointers only: c1 and c2 are on the stack and must not be deleted by it.
  objects.RemoveAll();
  EXPECT_EQ(objects.GetCount(), 0);
  EXPECT_EQ(objects.GetHeadPosition(), nullptr);
}

TEST(Arrays, GrowAndShift) {
  CWordArray a;
  // Writing at index 3 of an empty array makes four elements, the skipped ones zero.
  a.SetAtGrow(3, 30);
  EXPECT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[0], 0);
  a.Add(40);
  // Two tens go in at index 1, giving 0, 10, 10, 0, 0, 30, 40; the first zero is then removed.
  a.InsertAt(1, 10, 2);
  EXPECT_EQ(a.GetSize(), 7);
  a.RemoveAt(0);
  WORD expected[] = {10, 10, 0, 0, 30, 40};
  for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i], expected[i]) << i;
  EXPECT_EQ(a.GetUpperBound(), 5);

  CPtrArray ptrs;
  int x = 0;
  ptrs.Add(&x);
  EXPECT_EQ(ptrs.GetAt(0), &x);
}

TEST(Rect, IntersectsAndUnitesLikeUser) {
  CRect r;
  EXPECT_TRUE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(5, 5, 20, 20)));
  EXPECT_EQ(r, CRect(5, 5, 10, 10));
  // The rectangles share just the edge at x = 10, so the width is zero and the earlier result is
  // cleared.
  EXPECT_FALSE(r.IntersectRect(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));
  EXPECT_TRUE(r.IsRectNull());
  // The empty rectangle is ignored; counting its corner would have stretched the result to (0, 0).
  EXPECT_TRUE(r.UnionRect(CRect(0, 0, 0, 0), CRect(2, 3, 4, 5)));
  EXPECT_EQ(r, CRect(2, 3, 4, 5));
  r.UnionRect(CRect(-1, 0, 1, 1), CRect(2, 3, 4, 5));
  EXPECT_EQ(r, CRect(-1, 0, 4, 5));
  EXPECT_EQ(r.Width(), 5);
  // The left and top edges belong to the rectangle, the right and bottom edges do not.
  EXPECT_TRUE(r.PtInRect(CPoint(-1, 0)));
  EXPECT_FALSE(r.PtInRect(CPoint(4, 1)));
  // The low word is x, read as signed 16 bits: 0xFFFE is -2.
  CPoint p(MAKELONG(0xFFFE, 3));
  EXPECT_EQ(p, CPoint(-2, 3));
}

TEST(Time, ConvertsLocalDatesAndDosStamps) {
  CTime t(1996, 3, 14, 15, 9, 26);
  EXPECT_EQ(t.GetYear(), 1996);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 14);
  EXPECT_EQ(t.GetHour(), 15);
  EXPECT_EQ(t.GetMinute(), 9);
  EXPECT_EQ(t.GetSecond(), 26);
  // Days count from Sunday as 1.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
  WORD date = t.GetDosDate(), time = t.GetDosTime();
  // The year counts from 1980: 16 * 512 + 3 * 32 + 14 is 8302.
  EXPECT_EQ(date, ((1996 - 1980) << 9) | (3 << 5) | 14);
  // Seconds are stored halved, 26 as 13, so an odd second would not survive the round trip below.
  EXPECT_EQ(time, (15 << 11) | (9 << 5) | 13);
  EXPECT_EQ(CTime(date, time).GetTime(), t.GetTime());  // DOS keeps even seconds
  EXPECT_EQ((CTime(1996, 3, 21, 15, 9, 26) - t).GetDays(), 7);
  EXPECT_GT(CTime::GetCurrentTime(), t);
}

}  // namespace
