// The client table, chunk delivery and its rules, and the tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_library.h"
#include "exports.h"
#include "session_fixture.h"
#include "win16/display.h"
#include "win16/faults.h"
#include "win16/module.h"
#include "win16/task.h"

namespace {

using Bytes = std::vector<BYTE>;

// What one call of the delivery callback handed over. The length counts the length word too, so a
// chunk holding only a reset has one record byte and length 3; an empty delivery has length 0 and
// no records.
struct Delivery {
  Bytes records;  // without the length word
  WORD length;
  WORD flag;
};

// One client's side: what reached its callbacks.
struct Sink {
  std::vector<Delivery> deliveries;
  std::vector<WORD> notices;
  std::vector<POINT> cursor;
};

// Takes the first two bytes as a little-endian count n of the record bytes that follow. They are
// read even when length is 0, so that case too must pass a readable length word. The bytes are
// copied into the Sink, which lets a test look at them after the callback has returned.
void Collect(LPVOID data, LPBYTE chunk, WORD length, WORD flag) {
  WORD n = static_cast<WORD>(chunk[0] | chunk[1] << 8);
  // The length word always matches what is passed.
  EXPECT_EQ(length == 0 ? 0 : n + 2, length);
  static_cast<Sink*>(data)->deliveries.push_back({Bytes(chunk + 2, chunk + 2 + n), length, flag});
}

void Noticed(LPVOID data, WORD code) { static_cast<Sink*>(data)->notices.push_back(code); }

class CaptureClientsTest : public win16::testing::SessionTest {
 protected:
  // A display without palette: the stream starts with the reset alone.
  void SetUp() override { win16::display::Boot({640, 480, win16::display::Mode::Rgb24}); }
  // StopRecord(-1) takes one client off the front of the table per call, so the loop ends at an
  // empty table. The flags and ticks are set back by hand, as a flush-always, hold-back or moved
  // tick left by one test would change when the next test's records go out.
  void TearDown() override {
    while (Lib().count > 0) StopRecord(-1);
    Lib().flushAlways = false;
    Lib().holdBack = 0;
    Lib().savedTick = 0;
    Tick().tick = 0;
  }

  // Registers the sink and returns the client's id, or -1 when refused. The sink's address is the
  // client data, which is how Collect and Noticed find their way back to it. The CaptureClient
  // itself lives only for the call. The closing 2 is what makes Lib().mode2 true.
  int16_t Start(Sink& sink, bool notify = false) {
    CaptureClient c{&sink, &Collect, nullptr, notify ? CaptureNotifyProc(&Noticed) : nullptr, 2};
    return StartRecord(&c);
  }

  // A record of n bytes with the opcode.
  static void Record(BYTE opcode, size_t n) {
    // The size n includes the opcode, so n - 1 operand bytes follow and n must be at least 1; with
    // 0 the unsigned subtraction would wrap. A failed assertion here leaves only this helper, and
    // the calling test goes on.
    ASSERT_TRUE(BeginRecord(opcode, n));
    Bytes operands(n - 1, 0x55);
    Lib().writer.PutRaw(operands.data(), operands.size());
    EndRecord();
  }
};

// StartRecord only buffers the reset, opcode 59, which is why the sink is still empty after it.
// Switching flush-always on sends what is buffered at once, without waiting for a further record.
TEST_F(CaptureClientsTest, FirstClientStartsTheStreamWithAReset) {
  Sink a;
  EXPECT_EQ(Start(a), 1);
  EXPECT_TRUE(a.deliveries.empty());
  EXPECT_TRUE(Lib().mode2);
  ASSERT_NE(Lib().codec.subHeap, nullptr);
  SetFlushAlways();
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].records, (Bytes{59}));
  EXPECT_EQ(a.deliveries[0].flag, 1);
}

TEST_F(CaptureClientsTest, FifthClientIsRefusedAndChangesNothing) {
  Sink s[5];
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Start(s[i]), i + 1);
  // A copy of the codec state from before the refused call, to show below that the call did not
  // replace the sub-heap the four running clients depend on.
  const RecordCodecState before = Lib().codec;
  EXPECT_EQ(Start(s[4]), -1);
  EXPECT_EQ(Lib().count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Lib().clients[i].id, i + 1);
    EXPECT_EQ(Lib().clients[i].clientData, &s[i]);
  }
  EXPECT_EQ(Lib().codec.subHeap, before.subHeap);
  EXPECT_TRUE(s[4].deliveries.empty());
  // The running clients still get cursor shapes.
  EXPECT_TRUE(Lib().cursorShapeRecording);
}

TEST_F(CaptureClientsTest, AClientWhoseCodecCannotStartLeavesTheOthersAsTheyWere) {
  Sink a, b;
  ASSERT_EQ(Start(a), 1);
  // Makes each global allocation fail whatever its size, until the hook is taken out again below.
  // The first client started before this and keeps its place.
  win16::faults::SetGlobalAllocFailure([](DWORD) { return true; });
  EXPECT_EQ(Start(b), -1);
  win16::faults::SetGlobalAllocFailure(nullptr);
  EXPECT_EQ(Lib().count, 1);
  EXPECT_TRUE(Lib().cursorShapeRecording);
}

// The table is kept without gaps: when id 2 leaves, client 3 moves from index 2 to index 1 and the
// vacated place gets id 0. The next client is given the freed id 2 but goes in at index 2, so
// table order is order of joining, not of ids, and an id must not be used as an index.
TEST_F(CaptureClientsTest, StopOfTheMiddleClientKeepsTheOthersAndFreesItsId) {
  Sink a, b, c, d;
  ASSERT_EQ(Start(a), 1);
  ASSERT_EQ(Start(b), 2);
  ASSERT_EQ(Start(c), 3);
  StopRecord(2);
  ASSERT_EQ(Lib().count, 2);
  EXPECT_EQ(Lib().clients[0].id, 1);
  EXPECT_EQ(Lib().clients[0].clientData, &a);
  EXPECT_EQ(Lib().clients[1].id, 3);
  EXPECT_EQ(Lib().clients[1].clientData, &c);
  EXPECT_EQ(Lib().clients[2].id, 0);
  EXPECT_EQ(Start(d), 2);
  EXPECT_EQ(Lib().clients[2].clientData, &d);

  // Each gets the chunks with its own data; the one that left gets none.
  size_t before = b.deliveries.size();
  // The join of the fourth client left a fresh reset in the buffer, so this flush has something to
  // deliver to the three that remain.
  FlushChunk(1);
  EXPECT_EQ(b.deliveries.size(), before);
  EXPECT_EQ(a.deliveries.back().records, (Bytes{59}));
  EXPECT_EQ(c.deliveries.back().records, (Bytes{59}));
  EXPECT_EQ(d.deliveries.back().records, (Bytes{59}));
}

// An id that is not in the table, or -1 on an empty table, changes nothing. A client that moves to
// the front keeps its id, here 2. When the last one leaves, the codec's sub-heap and the timer go
// as well.
TEST_F(CaptureClientsTest, StopRecordOfMinusOneRemovesTheFirstRegistered) {
  StopRecord(-1);  // no client: nothing
  Sink a, b;
  ASSERT_EQ(Start(a), 1);
  ASSERT_EQ(Start(b), 2);
  StopRecord(7);  // no such id
  EXPECT_EQ(Lib().count, 2);
  StopRecord(-1);
  ASSERT_EQ(Lib().count, 1);
  EXPECT_EQ(Lib().clients[0].id, 2);
  StopRecord(-1);
  EXPECT_EQ(Lib().count, 0);
  EXPECT_EQ(Lib().codec.subHeap, nullptr);
  EXPECT_EQ(Lib().timers.head, nullptr);
}

// A join first sends the buffered chunk to the clients already there and then starts the stream
// afresh for all. The chunk holds the 1-byte reset and the 11-byte record, 12 bytes. Were the
// order turned round, the new client would get records that rest on state it has not seen.
TEST_F(CaptureClientsTest, JoiningClientGetsNothingRecordedBeforeIt) {
  Sink a, b;
  ASSERT_EQ(Start(a), 1);
  Record(20, 11);
  ASSERT_EQ(Start(b), 2);
  // The first client got the buffered records, the reset and the rectangle.
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].records.size(), 12u);
  EXPECT_EQ(a.deliveries[0].flag, 1);
  EXPECT_TRUE(b.deliveries.empty());
  // Both get the new reset.
  FlushChunk(1);
  EXPECT_EQ(a.deliveries.back().records, (Bytes{59}));
  EXPECT_EQ(b.deliveries.back().records, (Bytes{59}));
}

TEST_F(CaptureClientsTest, FurtherClientWhoseCodecFailsLeavesTheOthersAsTheyWere) {
  Sink a, b;
  ASSERT_EQ(Start(a), 1);
  // The heap pointer and the blob stored next act as markers: a codec that had been torn down and
  // rebuilt would lose them.
  BYTE* heap = Lib().codec.subHeap;
  Lib().writer.PutBlob(reinterpret_cast<const BYTE*>("abcd"), 4);
  // Only the first allocation from here on fails, so the failure falls within the second Start.
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(Start(b), -1);
  EXPECT_EQ(Lib().count, 1);
  EXPECT_EQ(Lib().codec.subHeap, heap);
  EXPECT_EQ(Lib().codec.blobs[0].length, 6);  // 03 a b c 01 d
  // No reset was written for the refused client.
  EXPECT_TRUE(Lib().writer.Empty());
}

// A failed first start must leave no client and no timer behind. The single failure is used up by
// then, so the second Start succeeds and gets id 1 again.
TEST_F(CaptureClientsTest, FirstClientWhoseCodecFailsIsUndone) {
  Sink a;
  win16::faults::FailNthGlobalAlloc(1);
  EXPECT_EQ(Start(a), -1);
  EXPECT_EQ(Lib().count, 0);
  EXPECT_EQ(Lib().timers.head, nullptr);
  EXPECT_EQ(Start(a), 1);
}

// The reset counts towards the threshold. A record of 497 bytes makes 498 with it and stays
// buffered; one of 498 makes 499 and goes out with length 501. A delivery caused by the threshold
// carries flag 0, unlike the flushes in the other tests, which carry 1.
TEST_F(CaptureClientsTest, ThresholdDeliversAfterMoreThan498RecordBytes) {
  struct Case {
    size_t buffered;  // record bytes after the record
    bool delivered;
  } cases[] = {{498, false}, {499, true}};
  for (const auto& c : cases) {
    Sink a;
    ASSERT_EQ(Start(a), 1);  // the reset is 1 byte
    Record(9, c.buffered - 1);
    ASSERT_EQ(a.deliveries.size(), c.delivered ? 1u : 0u) << c.buffered;
    if (c.delivered) {
      EXPECT_EQ(a.deliveries[0].flag, 0);
      EXPECT_EQ(a.deliveries[0].length, c.buffered + 2);
    }
    // The next case needs a new stream, so that again exactly one reset byte stands before its
    // record.
    StopRecord(-1);
  }
}

// The four deliveries are the reset, sent by SetFlushAlways itself, and the three records. After
// ResetFlushAlways the 2-byte record is far below the threshold and stays buffered, so the count
// does not move.
TEST_F(CaptureClientsTest, FlushAlwaysDeliversEveryRecordInItsOwnChunk) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  SetFlushAlways();
  Record(24, 3);
  Record(25, 3);
  Record(25, 2);
  ASSERT_EQ(a.deliveries.size(), 4u);
  EXPECT_EQ(a.deliveries[1].records, (Bytes{24, 0x55, 0x55}));
  EXPECT_EQ(a.deliveries[2].records, (Bytes{25, 0x55, 0x55}));
  // No folding across chunks.
  EXPECT_EQ(a.deliveries[3].records, (Bytes{25, 0x55}));
  for (const auto& d : a.deliveries) EXPECT_EQ(d.flag, 1);
  ResetFlushAlways();
  Record(26, 2);
  EXPECT_EQ(a.deliveries.size(), 4u);
}

TEST_F(CaptureClientsTest, CheckBroadcastWithNothingBufferedPassesLengthZero) {
  Sink a, b;
  ASSERT_EQ(Start(a), 1);
  ASSERT_EQ(Start(b), 2);
  // Sends the pending reset out of the way, so the buffer is empty when flush-always is switched
  // on.
  FlushChunk(1);
  a.deliveries.clear();
  b.deliveries.clear();
  SetFlushAlways();
  CheckBroadcast();
  for (Sink* s : {&a, &b}) {
    // One call comes from SetFlushAlways and one from CheckBroadcast: with flush-always set, an
    // empty buffer still leads to a callback, and clients must accept length 0.
    ASSERT_EQ(s->deliveries.size(), 2u);
    EXPECT_EQ(s->deliveries[0].length, 0);
    EXPECT_TRUE(s->deliveries[0].records.empty());
    EXPECT_EQ(s->deliveries[1].length, 0);
  }
}

TEST_F(CaptureClientsTest, HeldBackRecordsWaitForTheRelease) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  SetFlushAlways();
  // Forgets the reset that SetFlushAlways has just delivered, leaving only the held records to
  // count.
  a.deliveries.clear();
  HoldBack();
  // Hold-backs are counted. After two of them the first release still delivers nothing, and the
  // second sends both 400-byte records as one chunk of 800.
  HoldBack();
  Record(66, 400);
  Record(69, 400);  // past the threshold, still held
  ReleaseHoldBack();
  EXPECT_TRUE(a.deliveries.empty());
  ReleaseHoldBack();
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].records.size(), 800u);
  EXPECT_EQ(a.deliveries[0].flag, 1);
}

TEST_F(CaptureClientsTest, NotifyReachesClientsWithANotifyProcedure) {
  Sink a, b;
  ASSERT_EQ(Start(a, true), 1);
  ASSERT_EQ(Start(b, false), 2);
  Notify(kNotifyOutOfMemory);
  // Compared as a plain number, so a change of the constant's value, which clients receive, makes
  // the test fail.
  EXPECT_EQ(a.notices, (std::vector<WORD>{101}));
  EXPECT_TRUE(b.notices.empty());
}

// A hold-back cannot keep more than the buffer takes: the third record forces out the 1 + 2000 +
// 2000 bytes before it, with flag 0, although the hold is still on. The release does not send the
// 2000 bytes that remain, since flush-always is off; the explicit flush does.
TEST_F(CaptureClientsTest, RecordTooLargeForWhatIsLeftGoesIntoTheNextChunk) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  HoldBack();
  Record(66, 2000);
  Record(68, 2000);
  Record(68, 2000);  // 1 + 4000 buffered: 2000 more would not fit
  ReleaseHoldBack();
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].flag, 0);
  EXPECT_EQ(a.deliveries[0].records.size(), 4001u);
  FlushChunk(1);
  EXPECT_EQ(a.deliveries[1].records.size(), 2000u);
  EXPECT_EQ(a.deliveries[1].records[0], 68);
  // A record larger than a whole chunk is refused.
  EXPECT_FALSE(BeginRecord(67, kMaxRecordBytes + 1));
}

TEST_F(CaptureClientsTest, TickDeliversSmallDrawingsOnTheVirtualClock) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  Record(20, 3);  // takes the saved tick
  // One timer call after the clock has moved on by one interval, as the periodic timer would make
  // it.
  auto timer = [] {
    win16::clock::Advance(kTimerInterval);
    CaptureTimerProc(0, 0x0113, 0, GetTickCount());
  };
  timer();  // tick 1
  EXPECT_EQ(Tick().tick, 1);
  EXPECT_TRUE(a.deliveries.empty());
  timer();  // tick 2
  EXPECT_TRUE(a.deliveries.empty());
  timer();  // tick 3: moved by 2 since the saved 1
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].flag, 1);
  // The reset, 1 byte, and the 3-byte record. That is far below the threshold, so only the tick
  // rule can have sent them.
  EXPECT_EQ(a.deliveries[0].records.size(), 4u);

  // The next drawing reaches the client within two ticks.
  Record(20, 3);
  timer();
  EXPECT_EQ(a.deliveries.size(), 1u);
  timer();
  EXPECT_EQ(a.deliveries.size(), 2u);

  // 54 ms ticks on a 55 ms timer: 54 timer calls give 55 ticks.
  WORD start = Tick().tick;
  // 54 calls of 55 ms are 2970 ms, which is 55 ticks of 54 ms. This holds only if the milliseconds
  // left over by one call are carried to the next. The difference is cut to a WORD so that a wrap
  // of the counter would not disturb it.
  for (int i = 0; i < 54; ++i) timer();
  EXPECT_EQ(static_cast<WORD>(Tick().tick - start), 55);
}

// The distance is taken in 16 bits: 0xFFFF - 0xFFFE is 1, too little, and 0x0000 - 0xFFFE is 2,
// enough. In wider arithmetic the second would be -65534 and the drawing would stay buffered.
TEST_F(CaptureClientsTest, TickRuleWrapsAroundSixteenBits) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  Tick().tick = 0xFFFE;
  Record(20, 3);  // saved 0xFFFE
  Tick().tick = 0xFFFF;
  CheckBroadcast();
  EXPECT_TRUE(a.deliveries.empty());
  Tick().tick = 0x0000;
  CheckBroadcast();
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].flag, 1);
}

// The 600-byte record goes out through the threshold at tick 40, and the wait for the next
// delivery is counted from there. At 41 the distance is 1 and the small record stays; at 42 it is
// 2 and the record goes.
TEST_F(CaptureClientsTest, ThresholdDeliverySavesTheTick) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  Tick().tick = 40;
  Record(9, 600);
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(Lib().savedTick, 40);
  Tick().tick = 41;
  Record(20, 3);
  EXPECT_EQ(a.deliveries.size(), 1u);
  Tick().tick = 42;
  CheckBroadcast();
  EXPECT_EQ(a.deliveries.size(), 2u);
}

// In FilterFunc3, code 4 sets flush-always and code 5 clears it. The calls to the other two
// filters add no delivery.
TEST_F(CaptureClientsTest, SystemModalHookCodesSwitchFlushAlways) {
  Sink a;
  ASSERT_EQ(Start(a), 1);
  FilterFunc3(4, 0, 0);
  EXPECT_TRUE(Lib().flushAlways);
  // The periodic work ran with flush-always set: the reset went out.
  ASSERT_EQ(a.deliveries.size(), 1u);
  FilterFunc3(5, 0, 0);
  EXPECT_FALSE(Lib().flushAlways);
  FilterFunc1(-1, 0, 0);
  FilterFunc2(0, 0, 0);
  EXPECT_EQ(a.deliveries.size(), 1u);
}

TEST_F(CaptureClientsTest, CursorRecordFlagAndWep) {
  Sink a, b;
  ASSERT_EQ(Start(a), 1);
  EXPECT_TRUE(Lib().cursorShapeRecording);
  SetCursorRecord(0);
  EXPECT_FALSE(Lib().cursorShapeRecording);
  ASSERT_EQ(Start(b), 2);
  // Unloading with two clients still registered empties the table and frees the codec's sub-heap,
  // so TearDown finds nothing left to stop.
  EXPECT_EQ(CaptureWep(0), 1);
  EXPECT_EQ(Lib().count, 0);
  EXPECT_EQ(Lib().codec.subHeap, nullptr);
}

// The library as the main program binds it: by name and by ordinal.
TEST_F(CaptureClientsTest, ExportsByNameAndOrdinal) {
  std::string path = session.InstallModule("KGCAPTR1.DLL", "C:\\KINOGLYPH");
  HINSTANCE lib = LoadLibrary(path.c_str());
  // LoadLibrary in 16-bit Windows reports failure as a value below 32, not as null.
  ASSERT_GE(lib, 32);
  const struct {
    WORD ordinal;
    const char* name;
  } exports[] = {
      {1, "StartRecord"},      {2, "StopRecord"},    {4, "PERIODIC"},          {9, "WEP"},
      {10, "FILTERFUNC1"},     {11, "FILTERFUNC2"},  {12, "FILTERFUNC3"},      {13, "TIMERPROC"},
      {14, "GETEVENTPROCS"},   {15, "LIBMAIN"},      {17, "CONTROLINIT"},      {18, "CONTROLUNINIT"},
      {19, "RELEASEEVENTPROCS"}, {21, "SETCURSORRECORD"}, {23, "CHECKBROADCAST"}, {24, "SETFLUSHALWAYS"},
      {25, "RESETFLUSHALWAYS"},
  };
  for (const auto& e : exports) {
    FARPROC byName = GetProcAddress(lib, e.name);
    // Checked before the comparison, because a name and an ordinal that were both missing would
    // give two nulls and compare equal.
    EXPECT_TRUE(byName) << e.name;
    EXPECT_EQ(byName, GetProcAddress(lib, MAKEINTRESOURCE(e.ordinal))) << e.name;
  }

  StartRecordProc start(GetProcAddress(lib, "StartRecord"));
  StopRecordProc stop(GetProcAddress(lib, "StopRecord"));
  FlushAlwaysProc setFlushAlways(GetProcAddress(lib, "SETFLUSHALWAYS"));
  FlushAlwaysProc resetFlushAlways(GetProcAddress(lib, "RESETFLUSHALWAYS"));
  Sink a;
  CaptureClient c{&a, &Collect, nullptr, nullptr, 2};
  EXPECT_EQ(start(&c), 1);
  // Switching flush-always on sends the buffered reset. It is switched off again straight away, so
  // exactly one delivery is expected after the stop.
  setFlushAlways();
  resetFlushAlways();
  stop(1);
  ASSERT_EQ(a.deliveries.size(), 1u);
  EXPECT_EQ(a.deliveries[0].records, (Bytes{59}));
  // This test's own copy of the library state saw none of it.
  EXPECT_EQ(Lib().count, 0);
  FreeLibrary(lib);
}

}  // namespace
