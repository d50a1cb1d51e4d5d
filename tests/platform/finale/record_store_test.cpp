// The record store as the plug-in reaches it: FX_LoadEData, FX_SaveEData,
// FX_CreateEData, FX_DeleteEData, FX_NextEData.
#include "finale_test_support.h"

#include <testkit/shape_records.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace finale_standin;

// The lookups run as part of building the fixture, before SetUp opens a document, so finding a
// host function must not depend on one being open.
struct Host {
  PFX_LoadEData load = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  PFX_SaveEData save = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_CreateEData create = RequiredHostFunction<PFX_CreateEData>("FX_CreateEData");
  PFX_DeleteEData erase = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
  PFX_NextEData next = RequiredHostFunction<PFX_NextEData>("FX_NextEData");
};

// A 12-byte record whose first word marks it.
EDTOther12 Marked(uint8_t mark) {
  // Empty braces zero the whole record, so apart from the mark its contents are the same each
  // time.
  EDTOther12 rec{};
  rec.bytes[0] = mark;
  return rec;
}

class RecordStoreTest : public FinaleStandinTest {
 protected:
  // The base class sets up first, then an empty document is opened, so record numbers and counts
  // in each test start from nothing.
  void SetUp() override {
    FinaleStandinTest::SetUp();
    NewDocument(u"Records");
  }
  Host fx;
};

// Key (7, 0) is deleted until that fails. Each deletion must move the rest of the list down by
// one: the records marked 1, 2 and 3 go in three passes and the fourth call ends the loop. Without
// the move the count would stop at 1.
TEST_F(RecordStoreTest, DeletingInciZeroAgainAndAgainEmptiesAnEntrysNoteheadList) {
  for (int16_t inci = 0; inci < 3; ++inci) {
    EDTNoteheadMods2012 rec{};
    rec.noteID = static_cast<int16_t>(inci + 1);
    ASSERT_TRUE(fx.save(kTagNoteheadMods, K(EntryDetailKey(7, inci)), &rec, sizeof rec, kVersionCurrent));
  }
  // A record of another entry must survive.
  EDTNoteheadMods2012 other{};
  other.noteID = 9;
  fx.save(kTagNoteheadMods, K(EntryDetailKey(8, 0)), &other, sizeof other, kVersionCurrent);

  int deletions = 0;
  while (fx.erase(kTagNoteheadMods, K(EntryDetailKey(7, 0)), kVersionCurrent)) ++deletions;
  EXPECT_EQ(deletions, 3);
  uint32_t size = 0;
  // With a null buffer a load copies nothing and only answers whether the record exists and how
  // long it is. The size passed in may then be 0.
  EXPECT_FALSE(fx.load(kTagNoteheadMods, K(EntryDetailKey(7, 0)), nullptr, &size, kVersionCurrent));
  EXPECT_TRUE(fx.load(kTagNoteheadMods, K(EntryDetailKey(8, 0)), nullptr, &size, kVersionCurrent));
}

// What a deletion does to the records behind it depends on the tag, so each case stores a list,
// deletes from it and lists which mark is found at which inci.
TEST_F(RecordStoreTest, DeletionClosesTheGapInListsButNotInArrays) {
  struct Case {
    const char* what;
    EXTAG tag;
    std::vector<int16_t> stored;      // incis holding records marked with inci + 1
    std::vector<int16_t> deleted;     // in this order
    // Marks tell a moved record from one that stayed. {4, 5} is the record stored at inci 4 still
    // in its place, and {3, 5} is the same record moved down by one.
    std::vector<std::pair<int16_t, uint8_t>> expected;  // inci -> mark afterwards
  };
  // Closing a gap moves the later records down by one; it does not renumber the list. Staff styles
  // at 0, 1, 2, 4 that lose inci 1 end at 0, 1, 3: the one at 2 moves to 1, the one at 4 to 3, and
  // the hole that was at 3 is now at 2.
  const Case cases[] = {
      {"array of 4-byte items keeps its last record in place", kTagExpressionOrder, {0, 1, 2, 4}, {2, 1, 0}, {{4, 5}}},
      {"text array keeps its last record in place", kTagInstrumentTexts, {0, 1, 2, 4}, {2, 1, 0}, {{4, 5}}},
      {"staff styles close the gap", kTagStaffStyleAssign, {0, 1, 2, 4}, {1}, {{0, 1}, {1, 3}, {3, 5}}},
      {"measure expressions close the gap", kTagScoreExpression, {0, 1, 2}, {0, 0}, {{0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh document per case keeps one case's records out of the next.
    NewDocument(u"fresh");
    for (int16_t inci : c.stored) {
      // The same 24-byte body serves every tag, and the buffer below has the same length, so a
      // failed load means an absent record and not a short buffer.
      std::vector<uint8_t> body(24, 0);
      body[0] = static_cast<uint8_t>(inci + 1);
      fx.save(c.tag, K(OtherKey(5, inci)), body.data(), static_cast<uint32_t>(body.size()), kVersionCurrent);
    }
    for (int16_t inci : c.deleted) EXPECT_TRUE(fx.erase(c.tag, K(OtherKey(5, inci)), kVersionCurrent));
    std::vector<std::pair<int16_t, uint8_t>> actual;
    // The scan goes one past the highest inci stored. Absent incis fail to load and are left out,
    // so the list built here is in inci order like the expected one.
    for (int16_t inci = 0; inci < 6; ++inci) {
      uint8_t buffer[24] = {};
      uint32_t size = sizeof buffer;
      if (fx.load(c.tag, K(OtherKey(5, inci)), buffer, &size, kVersionCurrent)) actual.emplace_back(inci, buffer[0]);
    }
    EXPECT_EQ(actual, c.expected);
  }
}

// One measure is written and read through three record layouts. A change made through one must
// show in the others, and fields a layout lacks must survive a save made with it.
TEST_F(RecordStoreTest, MeasureSpecLayoutsAreOneMeasure) {
  // The values are beats, beat duration, key signature and width.
  const int16_t m = AddMeasure({3, 1024, 0, 300});
  EDataID key = OtherKey(static_cast<uint16_t>(m));

  // The older layout marks "has expressions"; the current one sees it, and
  // keeps the beat duration the older layout does not carry.
  EDTMeasureSpec2005 old{};
  // The size goes both ways: the buffer's length on the way in, the record's length on the way
  // out. It is therefore set again before each later load.
  uint32_t size = sizeof old;
  ASSERT_TRUE(fx.load(kTagMeasureSpec, &key, &old, &size, kVersion2005));
  EXPECT_EQ(size, sizeof old);
  // The unary plus hands the macro a temporary int rather than a reference to the record's field.
  EXPECT_EQ(+old.width, 300);
  // The save replaces everything this layout carries, so the flag is added to the record just
  // loaded; starting from an empty one would lose the width of 300.
  old.flags |= kMeasureHasExpressions;
  ASSERT_TRUE(fx.save(kTagMeasureSpec, &key, &old, sizeof old, kVersion2005));

  EDTMeasureSpec2014 now{};
  size = sizeof now;
  ASSERT_TRUE(fx.load(kTagMeasureSpec, &key, &now, &size, kVersionCurrent));
  EXPECT_EQ(now.flags & kMeasureHasExpressions, kMeasureHasExpressions);
  EXPECT_EQ(+now.beatDuration, 1024);
  EXPECT_EQ(+now.beats, 3);

  // And back: the current layout clears it, the older ones see that.
  now.flags = 0;
  now.width = 420;
  // This word has a different offset in the oldest layout, where it must turn up as flags8.
  now.flags12 = kMeasureCompoundTime;
  ASSERT_TRUE(fx.save(kTagMeasureSpec, &key, &now, sizeof now, kVersionCurrent));
  size = sizeof old;
  ASSERT_TRUE(fx.load(kTagMeasureSpec, &key, &old, &size, kVersion2005));
  EXPECT_EQ(old.flags & kMeasureHasExpressions, 0);
  EXPECT_EQ(+old.width, 420);
  EDTMeasureSpec oldest{};
  size = sizeof oldest;
  // The third layout is read after a save in the current one, so its values show that the fields
  // are moved to their own offsets and not copied as a block.
  ASSERT_TRUE(fx.load(kTagMeasureSpec, &key, &oldest, &size, kVersion2000));
  EXPECT_EQ(size, sizeof oldest);
  EXPECT_EQ(+oldest.width, 420);
  EXPECT_EQ(+oldest.beats, 3) << "beats at byte 4";
  EXPECT_EQ(+oldest.beatDuration, 1024) << "beat duration at byte 6";
  EXPECT_EQ(oldest.flags8, now.flags12) << "the flag word at byte 8";
  EXPECT_EQ(oldest.flags & kMeasureHasExpressions, 0) << "the word at byte 10";
  // The oldest layout can only be read.
  EXPECT_THROW(fx.save(kTagMeasureSpec, &key, &oldest, sizeof oldest, kVersion2000), std::logic_error);
}

// The measure count (and with it every staff's 'SOSC' record) follows the
// measure records through saves, deletions that close a list's gap, and
// undo and redo: it is the run of measures (n, inci 0) from 1 to the first gap.
TEST_F(RecordStoreTest, TheMeasureCountFollowsEveryChangeOfTheMeasureRecords) {
  // Per-measure staff records exist only for a staff, so one is needed; hasSpecAt looks for them
  // under staff 1.
  AddStaff();
  // Counts by loading measure after measure until one is missing, independently of the
  // MeasureCount it is compared with. The limit of 64 lies well above the 24 numbers used below.
  auto counted = [&] {
    int16_t n = 0;
    while (n < 64) {
      EDataID key = OtherKey(static_cast<uint16_t>(n + 1));
      uint32_t size = 0;
      if (!fx.load(kTagMeasureSpec, &key, nullptr, &size, kVersionCurrent)) break;
      ++n;
    }
    return n;
  };
  auto hasSpecAt = [&](int16_t measure) {
    EDataID key = DetailKey(1, static_cast<uint16_t>(measure));
    uint32_t size = 0;
    return fx.load(kTagStaffSpecAt, &key, nullptr, &size, kVersionCurrent) != 0;
  };
  // A fixed seed gives the same 400 steps on every run, so the step number in a failure message is
  // enough to find it again.
  std::minstd_rand dice(7);
  // All the steps belong to one edit, which lets a single Undo take them back and a single Redo
  // restore them.
  FX_StartFinaleEdit_UTF16(u"Measures", kVersionCurrent);
  for (int step = 0; step < 400; ++step) {
    const auto measure = static_cast<uint16_t>(1 + dice() % 24);
    // About a quarter of the steps use inci 1. Deleting inci 0 then moves such a record into its
    // place, and the measure goes on existing.
    const auto inci = static_cast<int16_t>(dice() % 4 == 0 ? 1 : 0);
    EDataID key = OtherKey(measure, inci);
    const std::string what = std::to_string(step) + ": measure " + std::to_string(measure) + " inci " +
                             std::to_string(inci);
    if (dice() % 3 == 0) {
      // The result is not checked, since the number drawn may hold no record.
      fx.erase(kTagMeasureSpec, &key, kVersionCurrent);
    } else {
      EDTMeasureSpec2014 spec{};
      spec.beats = 4;
      spec.beatDuration = 1024;
      ASSERT_TRUE(fx.save(kTagMeasureSpec, &key, &spec, sizeof spec, kVersionCurrent)) << what;
    }
    // Checked after every step, while the edit is still open. With measures 1, 2 and 4 stored the
    // count is 2, so staff 1 has a record at measure 2 and none at 3. With no measure 1 the count
    // is 0 and there is none at 0 or 1.
    const int16_t expected = counted();
    ASSERT_EQ(MeasureCount(), expected) << what;
    EXPECT_EQ(hasSpecAt(expected), expected >= 1) << what;
    EXPECT_FALSE(hasSpecAt(static_cast<int16_t>(expected + 1))) << what;
  }
  FX_EndFinaleEdit(kVersionCurrent);
  // Taken before the undo, as the value the redo has to bring back.
  const int16_t after = MeasureCount();
  ASSERT_TRUE(Undo());
  EXPECT_EQ(MeasureCount(), counted());
  EXPECT_EQ(MeasureCount(), 0) << "the new document had no measures";
  ASSERT_TRUE(Redo());
  EXPECT_EQ(MeasureCount(), counted());
  EXPECT_EQ(MeasureCount(), after);
}

TEST_F(RecordStoreTest, TheOlderArticulationLayoutIsAReadOnlyViewOfTheDefinition) {
  // The values are wider than the older layout can hold, so that the cuts show: 0x1003E keeps
  // 0x3E, and font 0x0306 with size 0x0118 keeps 0x06 and 0x18, which make the word 0x1806.
  EDTArticulationDefinition2012 full{};
  full.mainChar = 0x12E;  // the view keeps the low 16 bits
  full.font = 0x0306;     // ... and the low bytes of font and size
  full.size = 0x0118;
  full.flags = kArticulationOutsideStaff | 2;
  full.altChar = 0x1003E;
  full.word24 = kArticulationNoCharacterBelow;
  full.distanceAbove = 17;
  full.distanceBelow = -9;
  full.mainHOffset = 55;  // not part of the view
  EDataID key = OtherKey(46, 0);
  ASSERT_TRUE(fx.save(kTagArticulationDef, &key, &full, sizeof full, kVersionCurrent));

  EDTArticulationDefinition2010 old{};
  uint32_t size = sizeof old;
  ASSERT_TRUE(fx.load(kTagArticulationDef, &key, &old, &size, kVersion2010));
  EXPECT_EQ(size, sizeof old);
  EXPECT_EQ(old.mainChar, 0x12E);
  EXPECT_EQ(old.fontWord, 0x1806) << "font number low, size high";
  EXPECT_EQ(old.flags, kArticulationOutsideStaff | 2);
  EXPECT_EQ(old.altChar, 0x3E);
  EXPECT_EQ(+old.distanceAbove, 17);
  EXPECT_EQ(old.flags2, kArticulationNoCharacterBelow);
  EXPECT_EQ(+old.distanceBelow, -9);
  // A zeroed record given just the fields checked above must match the loaded one byte for byte. A
  // value such as mainHOffset leaking into the view would make them differ.
  EDTArticulationDefinition2010 onlyThose{};
  onlyThose.mainChar = old.mainChar;
  onlyThose.fontWord = old.fontWord;
  onlyThose.flags = old.flags;
  onlyThose.altChar = old.altChar;
  onlyThose.distanceAbove = old.distanceAbove;
  onlyThose.flags2 = old.flags2;
  onlyThose.distanceBelow = old.distanceBelow;
  EXPECT_EQ(std::memcmp(&old, &onlyThose, sizeof old), 0) << "every other byte reads as 0";
  EXPECT_THROW(fx.save(kTagArticulationDef, &key, &old, sizeof old, kVersion2010), std::logic_error);

  // A short stored record reads padded; a missing one fails.
  const uint8_t shortOne[4] = {46, 0, 0, 0};
  EDataID other = OtherKey(47, 0);
  ASSERT_TRUE(fx.save(kTagArticulationDef, &other, shortOne, sizeof shortOne, kVersionCurrent));
  // The buffer still holds the previous definition, with -9 as distanceBelow, so reading 0 below
  // shows that the padding is written and not merely left alone.
  size = sizeof old;
  ASSERT_TRUE(fx.load(kTagArticulationDef, &other, &old, &size, kVersion2010));
  EXPECT_EQ(old.mainChar, 46);
  EXPECT_EQ(+old.distanceBelow, 0);
  EDataID missing = OtherKey(48, 0);
  EXPECT_FALSE(fx.load(kTagArticulationDef, &missing, &old, &size, kVersion2010));
}

TEST_F(RecordStoreTest, NextWalksInCmperThenInciOrder) {
  // Stored out of order on purpose, so the order of saving cannot pass for key order.
  const std::pair<uint16_t, int16_t> stored[] = {{7, 0}, {2, 1}, {2, 0}, {24, 3}, {7, 2}};
  for (auto [cmper, inci] : stored) {
    // The mark is worked out from the key, so record and key can be checked against each other:
    // (7, 2) gives 72, and the largest, (24, 3), gives 243, which still fits a byte.
    EDTOther12 rec = Marked(static_cast<uint8_t>(cmper * 10 + inci));
    fx.save(kTagClefList, K(OtherKey(cmper, inci)), &rec, sizeof rec, kVersionCurrent);
  }
  std::vector<std::pair<uint16_t, int16_t>> walked;
  // The walk starts from a key below all the stored ones. Each call writes the key it found back
  // here, and the next call goes on from there.
  EDataID key = OtherKey(0, 0);
  EDTOther12 rec{};
  uint32_t size = sizeof rec;
  while (fx.next(kTagClefList, &key, &rec, &size, kVersionCurrent)) {
    EXPECT_EQ(rec.bytes[0], key.other.cmper * 10 + key.other.inci) << "loaded another record than the key names";
    walked.emplace_back(key.other.cmper, key.other.inci);
    // The call has replaced the size with the record's length, so the full buffer length is given
    // again.
    size = sizeof rec;
  }
  const std::vector<std::pair<uint16_t, int16_t>> expected = {{2, 0}, {2, 1}, {7, 0}, {7, 2}, {24, 3}};
  EXPECT_EQ(walked, expected);
}

TEST_F(RecordStoreTest, EntryLinkRecordsWalkInEntryNumberOrderAcrossTheirWholeRange) {
  // Numbers below 1 and above a thousand, with gaps of whole thousands.
  const int32_t stored[] = {3000, 5, 1030, 0, -4, 9000, 1023, 1024};
  for (int32_t number : stored) {
    EDTEntry rec{};
    // The low seven bits of the number mark the record, also for negative numbers: 3000 gives 56
    // and -4 gives 124.
    rec.reserved12[0] = static_cast<uint8_t>(number & 0x7F);
    ASSERT_TRUE(fx.save(kTagEntry, K(EntryKey(number)), &rec, sizeof rec, kVersionCurrent));
  }
  // Two records under other tags, which the walk over entries must pass by and the listing of the
  // whole document must include.
  PutRecord(kTagMeasureSpec, OtherKey(1), std::vector<uint8_t>(30));
  PutRecord(kTagStaffSpec, OtherKey(1), std::vector<uint8_t>(136));

  auto walk = [&] {
    std::vector<int32_t> walked;
    // Entry numbers may be negative, so the start has to lie below the lowest one stored, -4.
    EDataID key = EntryKey(-100);
    EDTEntry rec{};
    uint32_t size = sizeof rec;
    while (fx.next(kTagEntry, &key, &rec, &size, kVersionCurrent)) {
      EXPECT_EQ(rec.reserved12[0], key.entry.entryNumber & 0x7F) << "loaded another record than the key names";
      walked.push_back(key.entry.entryNumber);
      size = sizeof rec;
    }
    return walked;
  };
  EXPECT_EQ(walk(), (std::vector<int32_t>{-4, 0, 5, 1023, 1024, 1030, 3000, 9000}));

  ASSERT_TRUE(fx.erase(kTagEntry, K(EntryKey(1024)), kVersionCurrent));
  // The second deletion must fail: unlike an inci list, entry records do not move into a freed
  // number.
  EXPECT_FALSE(fx.erase(kTagEntry, K(EntryKey(1024)), kVersionCurrent));
  EXPECT_EQ(walk(), (std::vector<int32_t>{-4, 0, 5, 1023, 1030, 3000, 9000})) << "deleting moves no other record";

  // Every record of the document, tag by tag, keys in order within a tag.
  const std::vector<Record> all = AllRecords();
  std::vector<int32_t> entries;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(all[i - 1].tag, all[i].tag) << "record " << i;
    }
    if (all[i].tag == kTagEntry) entries.push_back(all[i].key.entry.entryNumber);
  }
  EXPECT_EQ(entries, (std::vector<int32_t>{-4, 0, 5, 1023, 1030, 3000, 9000}));
  // The two extra records are the measure and the staff put in above, so the store has added none
  // of its own.
  EXPECT_EQ(all.size(), entries.size() + 2);
}

// A link record of another length than the usual one stands among the others
// in key order, and saving it at the usual length, or deleting it, leaves one
// record or none at its number.
TEST_F(RecordStoreTest, ALinkRecordOfAnotherLengthStandsAmongTheOthersInKeyOrder) {
  // Every byte is the low byte of the number, which lets walk check a record of any length by its
  // first byte; 2000 gives 0xD0. The ASSERT leaves only this lambda, not the test.
  auto save = [&](int32_t number, size_t size) {
    const std::vector<uint8_t> bytes(size, static_cast<uint8_t>(number));
    ASSERT_TRUE(fx.save(kTagEntry, K(EntryKey(number)), bytes.data(), static_cast<uint32_t>(size), kVersionCurrent));
  };
  save(5, sizeof(EDTEntry));
  save(6, 20);
  save(7, sizeof(EDTEntry));
  save(2000, 70);
  // Reads the records through AllRecords while walk goes through FX_NextEData. Both have to show
  // the same rows after each change.
  auto records = [] {
    std::vector<std::pair<int32_t, size_t>> out;  // (number, size)
    for (const Record& r : AllRecords())
      if (r.tag == kTagEntry) out.emplace_back(r.key.entry.entryNumber, r.bytes.size());
    return out;
  };
  auto walk = [&] {
    std::vector<std::pair<int32_t, size_t>> out;
    EDataID key = EntryKey(0);
    // The buffer has room beyond the 70-byte record, and the size written back is what gives each
    // row its length.
    std::vector<uint8_t> buffer(100);
    uint32_t size = static_cast<uint32_t>(buffer.size());
    while (fx.next(kTagEntry, &key, buffer.data(), &size, kVersionCurrent)) {
      EXPECT_EQ(buffer[0], static_cast<uint8_t>(key.entry.entryNumber)) << "loaded another record than the key names";
      out.emplace_back(key.entry.entryNumber, size);
      size = static_cast<uint32_t>(buffer.size());
    }
    return out;
  };
  using Rows = std::vector<std::pair<int32_t, size_t>>;
  const Rows mixed = {{5, sizeof(EDTEntry)}, {6, 20}, {7, sizeof(EDTEntry)}, {2000, 70}};
  EXPECT_EQ(records(), mixed);
  EXPECT_EQ(walk(), mixed);

  // The lengths change in both directions, 6 from 20 bytes to the usual length and 7 from the
  // usual length to 3, and each number must still have exactly one row.
  save(6, sizeof(EDTEntry));
  save(7, 3);
  const Rows swapped = {{5, sizeof(EDTEntry)}, {6, sizeof(EDTEntry)}, {7, 3}, {2000, 70}};
  EXPECT_EQ(records(), swapped);
  EXPECT_EQ(walk(), swapped);

  // Deletes one record of unusual length and one that was replaced by the usual length; a second
  // record left behind at 6 would make the repeated deletion succeed.
  ASSERT_TRUE(fx.erase(kTagEntry, K(EntryKey(7)), kVersionCurrent));
  ASSERT_TRUE(fx.erase(kTagEntry, K(EntryKey(6)), kVersionCurrent));
  EXPECT_FALSE(fx.erase(kTagEntry, K(EntryKey(6)), kVersionCurrent));
  const Rows left = {{5, sizeof(EDTEntry)}, {2000, 70}};
  EXPECT_EQ(records(), left);
  EXPECT_EQ(walk(), left);
}

// A key may ask for a new cmper or a new inci. The create picks the number, writes it into the
// caller's key, and that key must then load the record.
TEST_F(RecordStoreTest, CreateWritesTheNewKeyBack) {
  EDTOther12 rec = Marked(1);
  // Existing records the new numbers must go past.
  fx.save(kTagFileDescription, K(OtherKey(3)), &rec, sizeof rec, kVersionCurrent);
  fx.save(kTagPageGraphic, K(OtherKey(2, 0)), &rec, sizeof rec, kVersionCurrent);
  fx.save(kTagPageGraphic, K(OtherKey(2, 1)), &rec, sizeof rec, kVersionCurrent);
  fx.save(kTagTuplet, K(EntryDetailKey(70000, 0)), &rec, sizeof rec, kVersionCurrent);

  struct Case {
    const char* what;
    EXTAG tag;
    EDataID key;
    EDataID expected;
  };
  // With file description 3 stored the new one becomes 4; page graphic 2 has incis 0 and 1, so the
  // next is 2, while number 9 has none and starts at 0. Entry 70000 does not fit 16 bits, so it
  // also checks that the append keeps the whole entry number.
  const Case cases[] = {
      {"new cmper", kTagFileDescription, OtherKey(kNewCmper, 0), OtherKey(4, 0)},
      {"new cmper with inci -1 starts at inci 0", kTagFilePath, OtherKey(kNewCmper, kNewInci), OtherKey(1, 0)},
      {"new inci after the last", kTagPageGraphic, OtherKey(2, kNewInci), OtherKey(2, 2)},
      {"new inci of an empty list", kTagPageGraphic, OtherKey(9, kNewInci), OtherKey(9, 0)},
      {"entry detail appends", kTagTuplet, EntryDetailKey(70000, kNewInci), EntryDetailKey(70000, 1)},
      {"detail: new second number", kTagCenterShape, DetailKey(12, kNewCmper, 0), DetailKey(12, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EDataID key = c.key;
    ASSERT_TRUE(fx.create(c.tag, &key, &rec, sizeof rec, kVersionCurrent));
    // Compares the whole key, so bytes beyond the chosen number must also be as the key helpers
    // set them.
    EXPECT_EQ(std::memcmp(&key, &c.expected, sizeof key), 0);
    uint32_t size = 0;
    EXPECT_TRUE(fx.load(c.tag, &key, nullptr, &size, kVersionCurrent));
  }
  // Creating where a record is never overwrites it.
  EDTOther12 other = Marked(99);
  EDataID taken = OtherKey(3);
  EXPECT_FALSE(fx.create(kTagFileDescription, &taken, &other, sizeof other, kVersionCurrent));
}

// A new smart shape (cmper 0xFFFF) takes one past the highest number a shape
// has held, a deleted one's too; past 0xFFFD (0xFFFE is a number of its own)
// the lowest free one; where none is free the create fails and makes nothing.
TEST_F(RecordStoreTest, ANewSmartShapeTakesOnePastTheHighestHeldElseTheLowestFree) {
  constexpr int kLast = 0xFFFD;
  struct Case {
    const char* what;
    bool everyNumberBut;       // every number 1..0xFFFD is held but those of `numbers`
    std::vector<int> numbers;  // else the numbers held
    std::vector<int> deleted;  // then deleted
    std::vector<int> made;     // the numbers three creates take in turn; 0: it fails
  };
  // With all but 7 and 0xFFFD held, the highest held is 0xFFFC. The first create takes one past
  // it, 0xFFFD, the second falls back to the lowest free number, 7, and the third finds none.
  const Case cases[] = {
      {"an empty document", false, {}, {}, {1, 2, 3}},
      {"above the highest held", false, {4, 9}, {}, {10, 11, 12}},
      {"a deleted number is not given again", false, {4, 9}, {9}, {10, 11, 12}},
      {"0xFFFE is a number of its own", false, {0xFFFE}, {}, {1, 2, 3}},
      {"past 0xFFFD the lowest free", false, {2, kLast}, {}, {1, 3, 4}},
      {"past 0xFFFD a deleted number is free again", false, {1, kLast}, {1}, {1, 2, 3}},
      {"every number held but two, the one above the highest first", true, {7, kLast}, {}, {kLast, 7, 0}},
      {"every number held", true, {}, {}, {0, 0, 0}},
  };
  // The type is set so that the load after each create can show that the caller's data was stored
  // under the new number.
  EDTSmartShapeNative shape{};
  shape.type = kShapeSlur;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Numbers once held count even after deletion, so each case needs a document with no history.
    NewDocument(u"fresh");
    if (c.everyNumberBut)
      testkit::HoldEveryShapeNumberBut(c.numbers);
    else
      for (int number : c.numbers) testkit::PutShapeRecord(number, EDTSmartShapeNative{});
    for (int number : c.deleted)
      EXPECT_TRUE(fx.erase(kTagSmartShape, K(OtherKey(static_cast<uint16_t>(number))), kVersionCurrent));
    for (int expected : c.made) {
      // Built anew for each create, because a successful one overwrites the request with the
      // number taken.
      EDataID key = OtherKey(kNewCmper, 0);
      const bool made = fx.create(kTagSmartShape, &key, &shape, sizeof shape, kVersionCurrent) != 0;
      EXPECT_EQ(made, expected != 0);
      if (!made) {
        uint32_t size = 0;
        // A failed create must not have stored the shape under the request value itself.
        EXPECT_FALSE(fx.load(kTagSmartShape, K(OtherKey(kNewCmper, 0)), nullptr, &size, kVersionCurrent));
        continue;
      }
      EXPECT_EQ(+key.other.cmper, expected);
      EDTSmartShapeNative stored{};
      uint32_t size = sizeof stored;
      ASSERT_TRUE(fx.load(kTagSmartShape, &key, &stored, &size, kVersionCurrent));
      EXPECT_EQ(+stored.type, kShapeSlur);
    }
  }
}

// A staff made through the record call alone, without AddStaff, must get the next number and also
// be entered in staff list 0.
TEST_F(RecordStoreTest, ANewStaffJoinsTheGlobalStaffList) {
  const int16_t first = AddStaff({u"Flute", u"Fl.", 0, 0});
  EDTStaffSpec2014 spec{};
  EDataID key = OtherKey(kNewCmper, 0);
  ASSERT_TRUE(fx.create(kTagStaffSpec, &key, &spec, sizeof spec, kVersionCurrent));
  EXPECT_EQ(+key.other.cmper, first + 1);
  EXPECT_EQ(GetStaffList(0), (std::vector<int16_t>{first, static_cast<int16_t>(first + 1)}));
}

TEST_F(RecordStoreTest, LoadingReportsExistenceAndSizeAndLeavesTheBufferOnFailure) {
  EDTOther12 rec = Marked(42);
  fx.save(kTagEnclosure, K(OtherKey(1)), &rec, sizeof rec, kVersionCurrent);

  uint32_t size = 0;
  EXPECT_TRUE(fx.load(kTagEnclosure, K(OtherKey(1)), nullptr, &size, kVersionCurrent));
  EXPECT_EQ(size, 12u);

  uint8_t buffer[12];
  // The buffer is filled with a pattern so that a failed load which wrote to it would show.
  std::memset(buffer, 0xAB, sizeof buffer);
  size = sizeof buffer;
  EXPECT_FALSE(fx.load(kTagEnclosure, K(OtherKey(2)), buffer, &size, kVersionCurrent));
  EXPECT_EQ(buffer[0], 0xAB);

  // A buffer too small for the record fails and leaves it too.
  uint8_t small[8];
  std::memset(small, 0xAB, sizeof small);
  size = sizeof small;
  EXPECT_FALSE(fx.load(kTagEnclosure, K(OtherKey(1)), small, &size, kVersionCurrent));
  EXPECT_EQ(small[0], 0xAB);
  // Although the load fails, the size reports the 12 bytes needed, so a caller can try again with
  // a large enough buffer.
  EXPECT_EQ(size, 12u);
}

TEST_F(RecordStoreTest, AShorterGlobalZeroFillsTheRestOfTheBuffer) {
  const uint8_t stored[2] = {5, 6};
  fx.save(kTagGeneralPrefs, K(GlobalKey(0)), stored, sizeof stored, kVersionCurrent);
  // The buffer is longer than the two bytes stored and filled with 0xAB, so the six zeros expected
  // after 5 and 6 must come from the load.
  uint8_t buffer[8];
  std::memset(buffer, 0xAB, sizeof buffer);
  uint32_t size = sizeof buffer;
  ASSERT_TRUE(fx.load(kTagGeneralPrefs, K(GlobalKey(0)), buffer, &size, kVersionCurrent));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8), (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0}));
}

// Creates under one tag, loads under the other, then deletes under the first and finds the record
// gone under the second: both tags lead to the same record, not to copies.
TEST_F(RecordStoreTest, ScoreExpressionsAreTheSameRecordsUnderBothTags) {
  EDTScoreExpression2009 expr{};
  expr.definition = 12;
  EDataID key = OtherKey(3, kNewInci);
  ASSERT_TRUE(fx.create(kTagScoreExpressionOther, &key, &expr, sizeof expr, kVersion2009));
  EDTScoreExpression2009 loaded{};
  uint32_t size = sizeof loaded;
  ASSERT_TRUE(fx.load(kTagScoreExpression, &key, &loaded, &size, kVersionCurrent));
  EXPECT_EQ(+loaded.definition, 12);
  EXPECT_TRUE(fx.erase(kTagScoreExpressionOther, &key, kVersionCurrent));
  EXPECT_FALSE(fx.load(kTagScoreExpression, &key, nullptr, &size, kVersionCurrent));
}

// A text is saved with its size taken as 16-bit units, but a load takes and gives the size in
// bytes, terminator included.
TEST_F(RecordStoreTest, RawTextsAreSavedByUnitsAndReportedInBytes) {
  struct Case {
    const char* what;
    std::u16string buffer;  // what the caller's buffer holds
    uint32_t size;          // what it passes as size
    std::u16string stored;
  };
  // "Violin" is 7 units with its terminator. A caller passing 14, the length in bytes, names more
  // units than the text has, so the save must stop at the terminator. A size of 3 ends the text
  // before any terminator and stores "Vio".
  const Case cases[] = {
      {"length + 1 units", u"Violin", 7, u"Violin"},
      {"size in bytes stops at the terminator", u"Violin", 14, u"Violin"},
      {"no terminator within the size", std::u16string(u"Vio") + u"lin", 3, u"Vio"},
  };
  int16_t cmper = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string buffer = c.buffer;  // terminated by std::u16string
    EDataID key = OtherKey(static_cast<uint16_t>(cmper++));
    ASSERT_TRUE(fx.save(kTagRawTextBlock, &key, buffer.c_str(), c.size, kVersionCurrent));
    uint32_t size = 0;
    ASSERT_TRUE(fx.load(kTagRawTextBlock, &key, nullptr, &size, kVersionCurrent));
    // One terminator is counted even where the caller's units had none: "Vio" reports (3 + 1) * 2
    // = 8 bytes.
    EXPECT_EQ(size, (c.stored.size() + 1) * 2);
    // Filled with '#' so that the text ends correctly only if the load writes the terminator.
    std::vector<char16_t> text(64, u'#');
    size = static_cast<uint32_t>(text.size() * 2);
    ASSERT_TRUE(fx.load(kTagRawTextBlock, &key, text.data(), &size, kVersionCurrent));
    EXPECT_EQ(std::u16string(text.data()), c.stored);
  }
}

TEST_F(RecordStoreTest, NoDocumentMeansEveryCallFails) {
  // Closes the document SetUp opened. The function pointers were found earlier and can still be
  // called; save, load and create must then report failure.
  CloseDocument(*CurrentDocument());
  EDTOther12 rec{};
  uint32_t size = sizeof rec;
  EDataID key = OtherKey(1);
  EXPECT_FALSE(fx.save(kTagEnclosure, &key, &rec, sizeof rec, kVersionCurrent));
  EXPECT_FALSE(fx.load(kTagEnclosure, &key, &rec, &size, kVersionCurrent));
  EXPECT_FALSE(fx.create(kTagEnclosure, &key, &rec, sizeof rec, kVersionCurrent));
}

}  // namespace

namespace {

// A measure record made without data right behind the last measure appends
// a measure like the one before it; anywhere else it is a record of zeros.
TEST_F(RecordStoreTest, AMeasureMadeWithoutDataBehindTheLastTakesThePreviousOnesTimeAndKey) {
  AddStaff();
  AddMeasure({3, 1024, 0x0102, 300});
  AddMeasure({3, 1024, 0x0102, 300});
  EDataID key = OtherKey(3);
  // Null data with size 0 asks the store to fill in the record. Number 3 comes right after measure
  // 2, so it takes that measure's values.
  ASSERT_TRUE(fx.create(kTagMeasureSpec, &key, nullptr, 0, kVersionCurrent));
  EXPECT_EQ(MeasureCount(), 3);
  const MeasureSpec appended = GetMeasure(3);
  EXPECT_EQ(appended.beats, 3);
  EXPECT_EQ(appended.beatDuration, 1024);
  EXPECT_EQ(appended.keySig, 0x0102);
  EXPECT_EQ(appended.width, 300);

  // Measure 4 is missing, so the record at 5 can be loaded but does not raise the count.
  key = OtherKey(5);
  ASSERT_TRUE(fx.create(kTagMeasureSpec, &key, nullptr, 0, kVersionCurrent));
  EXPECT_EQ(MeasureCount(), 3) << "a gap before it: no measure";
  EDTMeasureSpec2014 zeros{};
  uint32_t size = sizeof zeros;
  key = OtherKey(5);
  ASSERT_TRUE(fx.load(kTagMeasureSpec, &key, &zeros, &size, kVersionCurrent));
  EXPECT_EQ(zeros.beats, 0);
}

// The key an appended measure takes from the one before it leaves with the
// measure on undo and comes back with it on redo.
TEST_F(RecordStoreTest, AnAppendedMeasuresKeyFollowsUndoAndRedo) {
  AddStaff();
  // The two measures have different keys, so the result shows that the new one copies its direct
  // neighbour and not the first measure.
  AddMeasure({3, 1024, 0x0102, 300});
  AddMeasure({3, 1024, 0x0103, 300});
  const auto keySig = RequiredHostFunction<PFX_GetKeySig>("FX_GetKeySig");
  // The key is asked through the host's own key function instead of the measure record, so a key
  // kept apart from the record would show here.
  const auto keyOf = [keySig](int16_t measure) { return keySig(measure, 1, 0, 0, kVersionCurrent); };
  // Only the create is inside this edit, so the undo removes measure 3 and leaves the two set up
  // before it.
  FX_StartFinaleEdit_UTF16(u"Append", kVersionCurrent);
  EDataID key = OtherKey(3);
  ASSERT_TRUE(fx.create(kTagMeasureSpec, &key, nullptr, 0, kVersionCurrent));
  FX_EndFinaleEdit(kVersionCurrent);
  EXPECT_EQ(keyOf(3), 0x0103);
  ASSERT_TRUE(Undo());
  EXPECT_EQ(MeasureCount(), 2);
  EXPECT_EQ(keyOf(3), 0) << "no key is left behind for a measure that is gone";
  EXPECT_EQ(keyOf(2), 0x0103);
  EXPECT_EQ(keyOf(1), 0x0102);
  ASSERT_TRUE(Redo());
  EXPECT_EQ(keyOf(3), 0x0103);
}

// Measure records are found by measure number, apart from the other
// records: every save, creation and deletion, and each undo and redo of them,
// must show at once in what a load of the measure finds.
TEST_F(RecordStoreTest, AMeasuresRecordIsFoundAsEveryEditUndoAndRedoLeavesIt) {
  AddStaff();
  // Different widths let each measure be recognised by its width alone.
  for (int16_t width : {100, 200, 300}) AddMeasure({4, 1024, 0, width});
  // The width of each of measures 1 to 4; -1 where none loads.
  const auto widths = [this] {
    std::vector<int> found;
    for (uint16_t m = 1; m <= 4; ++m) {
      EDTMeasureSpec2014 spec{};
      uint32_t size = sizeof spec;
      found.push_back(fx.load(kTagMeasureSpec, K(OtherKey(m)), &spec, &size, kVersionCurrent) ? spec.width : -1);
    }
    return found;
  };
  // Returns success as a bool, so a step can join a save and a deletion with &&.
  const auto save = [this](uint16_t measure, int16_t inci, int16_t width) {
    EDTMeasureSpec2014 spec{};
    spec.beats = 4;
    spec.beatDuration = 1024;
    spec.width = width;
    return fx.save(kTagMeasureSpec, K(OtherKey(measure, inci)), &spec, sizeof spec, kVersionCurrent) != 0;
  };
  struct Step {
    const char* what;
    std::function<bool()> edit;
    std::vector<int> after;
  };
  // Each step starts from the state the one before left. Measure 4 takes its width of 300 from
  // measure 3; deleting 3 leaves a hole and does not move 4 down, as only incis of the same
  // measure close up. In the last step 777 is saved at inci 1 and moves to inci 0 when 222 is
  // deleted.
  const Step steps[] = {
      {"a measure saved with a new width", [&] { return save(2, 0, 222); }, {100, 222, 300, -1}},
      {"a measure created after the last",
       [&] {
         EDataID key = OtherKey(4);
         return fx.create(kTagMeasureSpec, &key, nullptr, 0, kVersionCurrent) != 0;
       },
       {100, 222, 300, 300}},
      {"a measure deleted", [&] { return fx.erase(kTagMeasureSpec, K(OtherKey(3)), kVersionCurrent) != 0; },
       {100, 222, -1, 300}},
      {"the next record of a deleted measure's list takes its place",
       [&] { return save(2, 1, 777) && fx.erase(kTagMeasureSpec, K(OtherKey(2)), kVersionCurrent) != 0; },
       {100, 777, -1, 300}},
  };
  // states[0] is the document before any step and states[n] the one after step n, so undoing step
  // n must give states[n - 1] and redoing it states[n].
  std::vector<std::vector<int>> states{widths()};
  ASSERT_EQ(states.back(), (std::vector<int>{100, 200, 300, -1}));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Each step is an edit of its own and so takes one Undo, also the last, which makes two
    // changes.
    FX_StartFinaleEdit_UTF16(u"Measure", kVersionCurrent);
    ASSERT_TRUE(step.edit());
    FX_EndFinaleEdit(kVersionCurrent);
    EXPECT_EQ(widths(), step.after);
    states.push_back(widths());
  }
  // Goes back from the last step to the first, comparing the widths after every undo and not just
  // at the end.
  for (size_t undone = states.size() - 1; undone > 0; --undone) {
    SCOPED_TRACE(steps[undone - 1].what);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(widths(), states[undone - 1]) << "undone";
  }
  for (size_t redone = 1; redone < states.size(); ++redone) {
    SCOPED_TRACE(steps[redone - 1].what);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(widths(), states[redone]) << "redone";
  }
}

// The call is kept with its arguments for a test to look at, and the document stays as it was.
// With one measure in the document, the region passed must end at measure 1.
TEST_F(RecordStoreTest, RebarringARegionIsRecordedAndChangesNothing) {
  AddStaff();
  AddMeasure({4, 1024, 0, 240});
  const auto rebar = RequiredHostFunction<PFX_RebarRegion>("FX_RebarRegion");
  EREGION region = DocumentRegion();
  ASSERT_TRUE(rebar(&region, 32, 1, 1, 1, kVersionCurrent));
  ASSERT_EQ(RebarCalls().size(), 1u);
  EXPECT_EQ(RebarCalls()[0].option1, 32);
  EXPECT_EQ(RebarCalls()[0].region.end.measure, 1);
  EXPECT_EQ(MeasureCount(), 1);
}

}  // namespace
