#include <finale_standin.h>
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <win_standin.h>

#include <cstring>
#include <vector>

#include "host/support_keys_windows.h"
#include "host/support_layout.h"
#include "record_call_spy.h"

namespace {

// Stores a plain record as raw bytes under its tag, number and index, bypassing the functions
// under test. The byte copy requires a trivially copyable type.
template <typename Record>
void Put(EXTAG tag, uint16_t cmper, int16_t inci, const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  finale_standin::PutRecord(tag, finale_standin::OtherKey(cmper, inci), bytes);
}

// Reads index 0 of a record. A missing or too short one yields a zeroed record instead of a
// failure, so a wrong tag or number shows up as zeros in later checks.
template <typename Record>
Record Get(EXTAG tag, uint16_t cmper) {
  Record record{};
  const auto bytes = finale_standin::GetRecord(tag, finale_standin::OtherKey(cmper, 0));
  if (bytes && bytes->size() >= sizeof record) std::memcpy(&record, bytes->data(), sizeof record);
  return record;
}

class SupportLibrary : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"layout");
  }
};

TEST_F(SupportLibrary, MeasureCountProbesThenTrustsItsStoredCount) {
  // This call also brings the remembered count to a known 0, so the probing below starts from the
  // beginning whatever ran before.
  EXPECT_EQ(pFTX_CountItems(kFtxCountMeasures), 0);  // an empty document stores 0
  for (int i = 0; i < 12; ++i) finale_standin::AddMeasure();
  // Installed after the first count, so the list below holds just the loads of the second one.
  record_call_spy::Install();
  EXPECT_EQ(pFTX_CountItems(kFtxCountMeasures), 12);
  // The probe goes up in tens until a load fails: 1 and 11 exist, 21 does not. It then goes on
  // singly from 12 and misses at 13, which gives 12 measures.
  EXPECT_EQ(record_call_spy::CmpersOf("load", kTagMeasureSpec), (std::vector<int>{1, 11, 21, 12, 13}));
  record_call_spy::Calls().clear();
  EXPECT_EQ(pFTX_CountItems(kFtxCountMeasures), 12);
  // Two loads now suffice: 12 still exists and 13 still does not. The first catches a shorter
  // document, the second a longer one.
  EXPECT_EQ(record_call_spy::CmpersOf("load", kTagMeasureSpec), (std::vector<int>{12, 13}));
  finale_standin::AddMeasure();  // a longer document is noticed
  EXPECT_EQ(pFTX_CountItems(kFtxCountMeasures), 13);
  finale_standin::NewDocument(u"empty");  // so is another document
  EXPECT_EQ(pFTX_CountItems(kFtxCountMeasures), 0);
}

TEST_F(SupportLibrary, SplitEduIntoValueDotsAndRemainder) {
  struct Case {
    long duration;
    int16_t result;
    int32_t value;
    int16_t baseClass, dots;
    int32_t remainder;
  };
  // A dot adds half of the value before it. So 1792 is 1024 + 512 + 256, two dots, while 1000
  // takes 512 + 256 + 128 + 64 + 32 = 992 and leaves 8, too little for a dot of 16. The class
  // rises by one with each halving, from 1 for 8192 to 4 for 1024. A duration of 20 finds no base
  // value and comes back whole as the remainder.
  const Case cases[] = {
      {1536, 0, 1024, 4, 1, 0},  {1792, 0, 1024, 4, 2, 0}, {1000, 0, 512, 5, 4, 8},
      {12288, 0, 8192, 1, 1, 0}, {20, 0, 0, 0, 0, 20},     {0, 0, 0, 0, 0, 0},
      {16383, 0, 8192, 1, 13, 0},  // dots go on down to a half of 1 EDU
      {16384, kFtxOutOfRange, 0, 0, 0, 0}, {-1, kFtxOutOfRange, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    FTX_EDUDESCRIPTION d{};
    // A value that no result in the table has, so a refused duration can be shown to leave the
    // record alone.
    d.remainder = -7;
    ASSERT_EQ(pFTX_SplitEDU(c.duration, &d, sizeof d), c.result);
    if (c.result != kFtxOk) {
      EXPECT_EQ(d.remainder, -7);
      continue;
    }
    EXPECT_EQ(d.baseValue, c.value);
    EXPECT_EQ(d.baseClass, c.baseClass);
    EXPECT_EQ(d.dotCount, c.dots);
    EXPECT_EQ(d.remainder, c.remainder);
  }
  FTX_EDUDESCRIPTION untouched{};
  untouched.remainder = -7;
  // One byte less than the record is enough to be refused, and that happens before anything is
  // written.
  EXPECT_EQ(pFTX_SplitEDU(1024, &untouched, sizeof untouched - 1), kFtxWrongSize);
  EXPECT_EQ(untouched.remainder, -7);
  EXPECT_EQ(pFTX_SplitEDU(1024, nullptr, sizeof untouched), kFtxNullArgument);
}

TEST_F(SupportLibrary, KeyStatesAsBits) {
  struct Case {
    bool shift, ctrl, alt, escape;
    int32_t expected;
  };
  // Shift with Ctrl has a bit pattern of its own, 0x08, not the sum of 0x12 and 0x01. Shift with
  // Alt gives nothing. Escape is independent and adds 0x20 to the rest, so Ctrl with Escape is
  // 0x21.
  const Case cases[] = {
      {false, false, false, false, 0}, {true, false, false, false, 0x12}, {false, true, false, false, 0x01},
      {false, false, true, false, 0x04}, {true, true, false, false, 0x08}, {true, false, true, false, 0},
      {true, true, true, false, 0},     {false, true, false, true, 0x21},  {false, false, false, true, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shift << c.ctrl << c.alt << c.escape);
    // Each row sets all four keys, up or down, so none stays pressed from the row before.
    win_standin::SetKeyDown(VK_SHIFT, c.shift);
    win_standin::SetKeyDown(VK_CONTROL, c.ctrl);
    win_standin::SetKeyDown(VK_MENU, c.alt);
    win_standin::SetKeyDown(VK_ESCAPE, c.escape);
    EXPECT_EQ(pFTX_KeyPressed(), c.expected);
  }
}

// The second argument selects collapsing (0) or restoring (1), and the last one says whether to
// act at all. The storage links the calls: it keeps the collapsed window's handle and its former
// height, so the same storage must be passed to both.
TEST_F(SupportLibrary, WindowCollapsesToItsCaptionAndRestores) {
  HWND dialog = CreateWindowExW(WS_EX_LAYERED, u"TForm", u"Options", WS_POPUP, 30, 40, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  // Returns left, top, width and height, so one comparison shows that the window kept its place as
  // well as its size.
  auto size = [dialog] {
    RECT r{};
    GetWindowRect(dialog, &r);
    return std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  // The collapsed height is the caption button height plus the dialog frame at top and bottom.
  const LONG caption = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSIZE);
  FTX_TOGGLEINFOSTORAGE storage{};
  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 0, &storage, 0), kFtxOk);  // act flag 0: nothing
  EXPECT_EQ(size(), (std::vector<LONG>{30, 40, 400, 300}));
  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 1, &storage, 1), kFtxWindowMismatch);  // never collapsed

  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 0, &storage, 1), kFtxOk);
  EXPECT_EQ(size(), (std::vector<LONG>{30, 40, 400, caption}));
  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 0, &storage, 1), kFtxOk);  // twice: the first size is kept
  // Had the second collapse saved the height again, the caption's height would stand here and
  // restoring could not bring back 300.
  EXPECT_EQ(storage.savedHeight, 300);

  HWND other = CreateWindowExW(0, u"TForm", u"Other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // The storage belongs to the first dialog, so another window is turned away and the dialog stays
  // collapsed.
  EXPECT_EQ(pFTX_ToggleWindowSize(other, 1, &storage, 1), kFtxWindowMismatch);
  EXPECT_EQ(size(), (std::vector<LONG>{30, 40, 400, caption}));

  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 1, &storage, 1), kFtxOk);
  EXPECT_EQ(size(), (std::vector<LONG>{30, 40, 400, 300}));
  // The window was created layered; after the round of collapsing and restoring that style is
  // gone.
  EXPECT_EQ(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  // Unlike the restore before any collapse, this one succeeds, since the storage has already
  // served this window.
  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 1, &storage, 1), kFtxOk);  // not collapsed: nothing changes
  EXPECT_EQ(size(), (std::vector<LONG>{30, 40, 400, 300}));

  EXPECT_EQ(pFTX_ToggleWindowSize(nullptr, 0, &storage, 1), kFtxNullArgument);
  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 0, nullptr, 1), kFtxNullArgument);
  DestroyWindow(dialog);
  // A destroyed window is recognized even when the storage names it, and the stale handle is
  // cleared.
  EXPECT_EQ(pFTX_ToggleWindowSize(dialog, 0, &storage, 1), kFtxWindowMismatch);
  EXPECT_EQ(storage.hCollapsed, nullptr);
}

TEST_F(SupportLibrary, SettingsAreOffAndAnnotationsNeverLoaded) {
  EXPECT_EQ(pFTX_ReturnFocusToFinale(), 0);
  EXPECT_EQ(pFTX_NonFocusCollapse(), 0);
  for (int16_t size : {8, 12, 16}) {
    SCOPED_TRACE(size);
    FTX_VARNOLIXGLOBALS globals{};
    // The caller states its record size, and this decides which fields may be written. A short
    // record must not be written past its end, so the 9 stays for 8 and 12.
    globals.recordSize = size;
    globals.translucency = 9;
    EXPECT_EQ(pVARNOLIX_GetGlobals(&globals), kFtxOk);
    EXPECT_EQ(globals.translucency, size == 16 ? 0 : 9);  // only a 16-byte record gets it
  }
  FTX_VARNOLIXGLOBALS wrong{};
  wrong.recordSize = 10;
  EXPECT_EQ(pVARNOLIX_GetGlobals(&wrong), kFtxWrongSize);
  EXPECT_EQ(pVARNOLIX_GetGlobals(nullptr), kFtxNullArgument);
  FTX_FANRECORD record{};
  record.bytes[0] = 5;
  // The byte set beforehand shows that the answer for an unknown slot does not touch the caller's
  // record.
  EXPECT_EQ(pFTX_GetFANSlotInfo(0, 'A', &record, sizeof record), kFtxUnknownSelector);
  EXPECT_EQ(record.bytes[0], 5);
}

// One page holding systems 1 and 2; system 1 shows staff list 1 with two
// counted staves and one that is not counted.
class SupportLayout : public SupportLibrary {
 protected:
  void SetUp() override {
    SupportLibrary::SetUp();
    for (int i = 0; i < 4; ++i) finale_standin::AddMeasure();
    EDTPageSpec page{};
    page.height = 3000;
    page.width = 2400;
    page.firstSystem = 1;
    page.top = 100;
    page.left = 50;
    page.bottom = 80;
    // The margins carry signs: the right one is stored negative and the bottom one positive, so
    // the usable width is 2400 - 50 - 60 = 2290.
    page.right = -60;
    page.scaling = 100;
    Put(kTagPageSpec, 1, 0, page);
    EDTStaffSystemSpec2005 system{};
    system.top = 20;
    system.left = 10;
    system.right = 5;
    system.bottom = 30;
    system.startMeasure = 1;
    // The end measure is exclusive: system 1 holds measures 1 and 2, and system 2 starts at 3. The
    // 5 of system 2 lies just behind the four measures.
    system.endMeasure = 3;
    system.scaling = 80;
    system.distance = 40;
    system.staffHeight = 384;
    Put(kTagStaffSystemSpec, 1, 0, system);
    system.startMeasure = 3;
    system.endMeasure = 5;
    Put(kTagStaffSystemSpec, 2, 0, system);
    // Positions run downwards as negative numbers. The first staff sits 50 below the system's top,
    // and the two counted staves span 300 - 50 = 250. The third, at -500, would widen the span if
    // it were counted.
    const int32_t positions[] = {-50, -300, -500};
    for (int16_t i = 0; i < 3; ++i) {
      const int16_t staff = finale_standin::AddStaff();
      EDTInstrumentUsed entry{};
      entry.staff = staff;
      entry.position = positions[i];
      Put(kTagInstrumentUsed, 1, i, entry);
      if (i == 2) {
        // The staff's existing record is read first, so that the mark for an uncounted staff
        // changes one word and leaves the others as they were.
        auto spec = Get<EDTStaffSpec2014>(kTagStaffSpec, static_cast<uint16_t>(staff));
        spec.word44 = kStaffNotCounted;
        Put(kTagStaffSpec, static_cast<uint16_t>(staff), 0, spec);
      }
    }
  }
};

// The staff height decides the mode. 387 / 4 truncates to 96 just as 384 / 4 does, while 400 / 4
// gives the factor 100 of the last row. There 270 x 80 / 100 = 216, and (21600 + 768) / 1536 = 14
// before the 20 is taken off; 768 is half the divisor and rounds to the nearest.
TEST_F(SupportLayout, LayoutOfASystemInBothHeightModes) {
  struct Case {
    int16_t staffHeight;
    int32_t height, top;
  };
  // span 250, first staff offset 50, top -20, bottom -30, scale 80
  const Case cases[] = {
      {384, 250 + 50 - 20 - 30, -20 + 50},                                // unscaled: top moves by the offset
      {387, 250 + 50 - 20 - 30, -20 + 50},                                // still s = 96
      {400, ((250 + 50 - 30) * 80 / 100 * 100 + 768) / 1536 - 20, -20},  // scaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staffHeight);
    auto system = Get<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, 1);
    system.staffHeight = c.staffHeight;
    Put(kTagStaffSystemSpec, 1, 0, system);
    FTX_LAYOUTINFO info{};
    ASSERT_EQ(pFTX_GetLayoutInfo(1, &info, 1), kFtxOk);
    EXPECT_EQ(info.infoSize, static_cast<int16_t>(sizeof info));
    EXPECT_EQ(info.sysHeight, c.height);
    EXPECT_EQ(info.sysTop, c.top);
    EXPECT_EQ(info.staffSpan, 250);
    EXPECT_EQ(info.staffCount, 2);
    EXPECT_EQ(info.firstStaff, 0);
    EXPECT_EQ(info.lastStaff, 1);
    EXPECT_EQ(info.sysDistance, -40);
    // The width takes in both the page margins and the system's own: (2290 - 5) x 80 / 100 = 1828.
    EXPECT_EQ(info.sysWidth, (2400 - 50 - 60 - (10 - 5)) * 80 / 100);
    EXPECT_EQ(info.pageUsableWidth, 2400 - 50 - 60);
    EXPECT_EQ(info.pageUsableHeight, 3000 + 100 - 80);
    EXPECT_EQ(info.pageNumber, 1);
    EXPECT_EQ(info.firstSystemOnPage, 1);
    EXPECT_EQ(info.lastSystemOnPage, 2);  // the last page ends at the number of systems
    EXPECT_EQ(info.systemsOnPage, 2);
    EXPECT_EQ(info.firstMeasure, 1);
    // One less than the stored end measure 3, because that one already belongs to the next system.
    EXPECT_EQ(info.lastMeasure, 2);
    EXPECT_EQ(info.measureCount, 2);
  }
  FTX_LAYOUTINFO info{};
  EXPECT_EQ(pFTX_GetLayoutInfo(-1, &info, 1), kFtxOutOfRange);
  EXPECT_EQ(pFTX_GetLayoutInfo(3, &info, 1), kFtxOutOfRange);
  EXPECT_EQ(pFTX_GetLayoutInfo(1, nullptr, 1), kFtxNullArgument);
  EXPECT_EQ(pFTX_GetLayoutInfo(2, &info, 1), kFtxStaffMissing);  // list 2 does not exist: alert
  ASSERT_EQ(finale_standin::Alerts().size(), 1u);
  EXPECT_EQ(finale_standin::Alerts()[0].text, u"pFTX_GetInstrumentList: list #2 does not exist");
}

TEST_F(SupportLayout, ChangeBySelectorAndMode) {
  struct Case {
    short what;
    long value;
    short number;
    FTX_LAYOUTCHANGEMODE mode;
    int32_t before, after;  // as FTX_LAYOUTINFO shows the value
  };
  // Rows run one after another on the same records. Scaling 201 and -201 by 50 percent gives 100
  // and -100, so halves are cut towards zero. The unknown mode 9 in the last row still reports
  // success but leaves the value as it was.
  const Case cases[] = {
      {kFtxSystemRight, 10, 1, kFtxAddValue, 5, 15},
      {kFtxSystemDistance, 5, 1, kFtxSetValue, -40, 5},
      {kFtxSystemLeft, 50, 1, kFtxScalePercent, 201, 100},
      {kFtxSystemLeft, 50, 1, kFtxScalePercent, -201, -100},
      {kFtxPageWidth, 100, 1, kFtxAddValue, 2400, 2500},
      {kFtxPageRight, 7, 1, static_cast<FTX_LAYOUTCHANGEMODE>(9), -60, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The left margin is the one field with two rows, so its starting value is written each time.
    // The other rows rely on the values from SetUp.
    if (c.what == kFtxSystemLeft) {
      auto system = Get<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, 1);
      system.left = static_cast<int16_t>(c.before);
      Put(kTagStaffSystemSpec, 1, 0, system);
    }
    EXPECT_EQ(pFTX_ChangeLayoutInfo(c.what, c.value, c.number, c.mode, 0), kFtxOk);
    const auto system = Get<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, 1);
    const auto page = Get<EDTPageSpec>(kTagPageSpec, 1);
    switch (c.what) {
      case kFtxSystemRight: EXPECT_EQ(system.right, c.after); break;
      case kFtxSystemDistance: EXPECT_EQ(system.distance, -c.after); break;  // stored negated
      case kFtxSystemLeft: EXPECT_EQ(system.left, c.after); break;
      case kFtxPageWidth: EXPECT_EQ(page.width, c.after); break;
      case kFtxPageRight: EXPECT_EQ(page.right, c.after); break;
      // Makes a new row fail if nobody added a check for its selector.
      default: FAIL();
    }
  }
  record_call_spy::Install();
  for (short what : {0, 12}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(pFTX_ChangeLayoutInfo(what, 1, 1, kFtxSetValue, 0), kFtxUnknownSelector);
  }
  // Unknown selectors are refused before any record is loaded or saved. The measure width below is
  // a known selector and fails later, as there is no measure 99.
  EXPECT_TRUE(record_call_spy::Calls().empty());
  EXPECT_EQ(pFTX_ChangeLayoutInfo(kFtxMeasureWidth, 10, 99, kFtxAddValue, 0), kFtxRecordFailed);
}

TEST_F(SupportLayout, PageRanges) {
  EDTPageSpec empty{};
  // A first system of -1 marks a page that was laid out but holds no systems. It differs from 0,
  // which marks a page not yet laid out.
  empty.firstSystem = -1;
  Put(kTagPageSpec, 2, 0, empty);
  // Starting from 9 shows that the zeros below were really written.
  short first = 9;
  short last = 9;
  EXPECT_EQ(pFTX_SystemRangeOnPage(2, &first, &last), kFtxOk);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(pFTX_SystemRangeOnPage(1, &first, &last), kFtxOk);  // page 2 without systems is skipped
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(pFTX_SystemRangeOnPage(7, &first, &last), kFtxNoPage);
  EXPECT_EQ(pFTX_SystemRangeOnPage(1, nullptr, &last), kFtxNullArgument);
  // A page Finale cannot lay out (its layout update is not available here).
  finale_standin::WithdrawFunction("FX_UpdateLayout");
  // Value initialization leaves the first system at 0, the mark of a missing layout.
  EDTPageSpec unlaid{};
  Put(kTagPageSpec, 3, 0, unlaid);
  EXPECT_EQ(pFTX_SystemRangeOnPage(3, &first, &last), kFtxPageNotLaidOut);
  EXPECT_EQ(pFTX_SystemRangeOnPage(2, &first, &last), kFtxOk);  // a page without systems answers at once
  // Page 1 ends where the next page with systems begins. The search passes the empty page 2 and
  // stops at page 3, which cannot answer, so the end of page 1 is unknown as well.
  EXPECT_EQ(pFTX_SystemRangeOnPage(1, &first, &last), kFtxPageNotLaidOut);
}

TEST_F(SupportLayout, PageNotLaidOutAsksFinaleToUpdateFromThatPage) {
  EDTPageSpec unlaid{};
  Put(kTagPageSpec, 1, 0, unlaid);
  short first = 0;
  short last = 0;
  // The result is ignored on purpose; what counts here is the request sent to Finale.
  pFTX_SystemRangeOnPage(1, &first, &last);
  ASSERT_FALSE(finale_standin::LayoutRequests().empty());
  EXPECT_EQ(finale_standin::LayoutRequests().front().page, 1);
  EXPECT_EQ(finale_standin::LayoutRequests().front().argument, 0);
}

}  // namespace
