// Typed and generic record access against the stand-in Finale's record store,
// and against small fakes where Finale's own answer is the point.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <win_standin.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/fx_records.h"
#include "host/score_expression_wrap.h"

namespace {

using finale_standin::EntryDetailKey;
using finale_standin::GlobalKey;

// Copies the raw bytes of a body, so a comparison covers every byte and not just the named fields.
// Body must be trivially copyable for memcpy to be valid.
template <typename Body>
std::vector<uint8_t> BytesOf(const Body& body) {
  std::vector<uint8_t> bytes(sizeof body);
  std::memcpy(bytes.data(), &body, sizeof body);
  return bytes;
}

template <typename Body>
Body BodyOf(const std::vector<uint8_t>& bytes) {
  Body body{};
  std::memcpy(&body, bytes.data(), std::min(bytes.size(), sizeof body));
  return body;
}

// Gives each test a new document with three added measures and two added staves. Tests that need a
// missing measure use numbers well beyond these, such as 40 or 99.
class FxRecordsTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"Records");
    for (int i = 0; i < 3; ++i) finale_standin::AddMeasure();
    finale_standin::AddStaff();
    finale_standin::AddStaff();
  }
};

// ---- Keys sent and keys written back ------------------------------------------------

// What the last FX_CreateEData / FX_NextEData call received, and the key the
// fake writes back.
EDataID gKeySent{};
// Both keys are globals because the fakes are passed as plain function pointers and so cannot
// capture anything. Set this one before the call under test.
EDataID gKeyAnswered{};
// Stands in for the host's create call: it stores no record and reports success, so a test sees
// only how the key travels in both directions.
FXBOOL RecordingCreate(EXTAG /*tag*/, EDataID* key, const void* /*buffer*/, uint32_t /*size*/, EVERSION /*ver*/) {
  // The same pointer carries the key in and out, so the sent key must be saved before the answer
  // overwrites it.
  gKeySent = *key;
  *key = gKeyAnswered;
  return 1;
}
// Leaves the buffer and the size untouched; only the key handling can be judged through this fake.
FXBOOL RecordingNext(EXTAG /*tag*/, EDataID* key, void* /*buffer*/, uint32_t* /*size*/, EVERSION /*ver*/) {
  gKeySent = *key;
  *key = gKeyAnswered;
  return 1;
}

// With cmper 0xFFFF the inci goes out as 0 whatever the caller passed. With any other cmper tried
// here it goes out unchanged, even when it is -1.
TEST_F(FxRecordsTest, CreateOtherSendsInciZeroForANewNumber) {
  win_standin::PublishExport("FX_CreateEData", reinterpret_cast<void*>(&RecordingCreate));
  struct Row {
    int cmper;
    int inci;
    int incisent;
  };
  // For example, {0xFFFF, 7} must be sent as inci 0, while {5, 7} must be sent as inci 7.
  const Row rows[] = {{0xFFFF, 7, 0}, {0xFFFF, -1, 0}, {5, 7, 7}, {5, -1, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "cmper " << row.cmper << " inci " << row.inci);
    // The answer 12/3 matches no row's input, so finding 12 and 3 afterwards proves that the
    // caller's variables were filled from the returned key.
    gKeyAnswered = finale_standin::OtherKey(12, 3);
    // fx_createother overwrites both arguments, so it works on copies and the row keeps the values
    // to compare with.
    int cmper = row.cmper;
    int inci = row.inci;
    const uint8_t body[12] = {};
    EXPECT_TRUE(fx_createother(kTagEnclosure, cmper, inci, body, sizeof body));
    EXPECT_EQ(gKeySent.other.cmper, static_cast<uint16_t>(row.cmper));
    EXPECT_EQ(gKeySent.other.inci, row.incisent);
    EXPECT_EQ(cmper, 12);
    EXPECT_EQ(inci, 3);
  }
}

// The same sixteen set bits must widen differently: as a cmper they read 65535, as an inci they
// read -1. Sign-extending the cmper would turn it into -1 and break later lookups by number.
TEST_F(FxRecordsTest, KeysComeBackWithUnsignedCmperAndSignedInci) {
  win_standin::PublishExport("FX_CreateEData", reinterpret_cast<void*>(&RecordingCreate));
  win_standin::PublishExport("FX_NextEData", reinterpret_cast<void*>(&RecordingNext));
  gKeyAnswered = finale_standin::OtherKey(0xFFFF, -1);
  const uint8_t body[12] = {};
  uint8_t buffer[12] = {};

  // The starting values differ from the expected ones, so a call that writes nothing back cannot
  // pass.
  int cmper = 1;
  int inci = 0;
  ASSERT_TRUE(fx_createother(kTagEnclosure, cmper, inci, body, sizeof body));
  EXPECT_EQ(cmper, 65535);
  EXPECT_EQ(inci, -1);

  // Reset, because the create call has already left the expected values in both variables.
  cmper = 1;
  inci = 0;
  ASSERT_TRUE(fx_nextother(kTagEnclosure, cmper, inci, buffer, sizeof buffer));
  EXPECT_EQ(cmper, 65535);
  EXPECT_EQ(inci, -1);

  // For a detail, the second cmper and the inci come back through the caller's variables, while
  // the first cmper goes in as the literal 3.
  gKeyAnswered = finale_standin::DetailKey(3, 0xFFFF, -1);
  uint32_t cmper2 = 4;
  int detailInci = kNewInci;
  ASSERT_TRUE(fx_createdetail(kTagFrameHolder, 3, cmper2, body, sizeof body, detailInci));
  EXPECT_EQ(cmper2, 65535u);
  EXPECT_EQ(detailInci, -1);
}

// kNewInci asks for a fresh record under the cmper, and the inci chosen by the host replaces it in
// the caller's variable. Only the step between two creates is fixed here; the first inci just has
// to be non-negative.
TEST_F(FxRecordsTest, CreateWithNewInciAppendsAndReportsTheHostsInci) {
  const EDTEnclosure first{{1}};
  const EDTEnclosure second{{2}};
  int cmper = 5;
  int inci = kNewInci;
  ASSERT_TRUE(fx_createother(kTagEnclosure, cmper, inci, &first, sizeof first));
  EXPECT_EQ(cmper, 5);
  const int firstInci = inci;
  EXPECT_GE(firstInci, 0);

  // The first create has replaced kNewInci with a real inci. Without this reset the second call
  // would ask for that inci again instead of a new one.
  inci = kNewInci;
  ASSERT_TRUE(fx_createother(kTagEnclosure, cmper, inci, &second, sizeof second));
  EXPECT_EQ(inci, firstInci + 1);
  // Reads the store directly, so the check does not depend on the load functions.
  EXPECT_EQ(finale_standin::GetRecord(kTagEnclosure, finale_standin::OtherKey(5, static_cast<int16_t>(inci))),
            BytesOf(second));
}

// The first call passes the entry as a literal, so only the inci can show the answer. The second
// passes a variable, which must still hold 77 afterwards. Both go under the same tag and entry, so
// the incis count 0, then 1.
TEST_F(FxRecordsTest, EntryDetailCreateWritesTheKeyBack) {
  const EDTTieMods tie{};
  int inci = kNewInci;
  ASSERT_TRUE(fx_createentrydetail(kTagTieStart, 77u, inci, &tie, sizeof tie, kVersionCurrent));
  EXPECT_EQ(inci, 0);
  int32_t entry = 77;
  inci = kNewInci;
  ASSERT_TRUE(fx_createentrydetail(kTagTieStart, entry, inci, &tie, sizeof tie, kVersionCurrent));
  EXPECT_EQ(entry, 77);
  EXPECT_EQ(inci, 1);
}

// ---- Each typed function reaches its tag and key ------------------------------------------
TEST_F(FxRecordsTest, TypedSavesLandUnderTheirTagAndKey) {
  // Pairs one save call with the tag and key its record must end up under. The save is deferred in
  // a function so that it runs inside its own trace in the loop below.
  struct Row {
    const char* name;
    std::function<bool()> save;
    EXTAG tag;
    EDataID key;
  };
  // The bodies stay zeroed because only the place where a record lands is checked, not its
  // content. The lambdas capture them by reference, so they must live as long as the rows.
  const EDTStaffSystemSpec2005 system{};
  const EDTInstrumentUsed used{};
  const EDTScoreExpression2009 expression{};
  const EDTEnclosure enclosure{};
  const EDTShortcut shortcut{};
  const EDTTuplet2005 tuplet{};
  const EDTSecBeamBreak beamBreak{};
  const EDTNoteheadMods2012 notehead{};
  const EDTAccidentalMods2012 accidental{};
  const EDTTieMods tie{};
  const EDTGfhold2004 frameHolder{};
  const Row rows[] = {
      {"frame holder (detail)", [&] { return fx_savedetail(kTagFrameHolder, 2, 3, &frameHolder, 14, 0); },
       kTagFrameHolder, finale_standin::DetailKey(2, 3, 0)},
      {"staff system", [&] { return fx_savestaffsystemspec(4, system); }, kTagStaffSystemSpec,
       finale_standin::OtherKey(4, 0)},
      {"staff list entry", [&] { return fx_saveIU(2, 1, used); }, kTagInstrumentUsed, finale_standin::OtherKey(2, 1)},
      {"measure expression", [&] { return fx_savescoreexpression2009(3, 2, expression); }, kTagScoreExpression,
       finale_standin::OtherKey(3, 2)},
      {"enclosure", [&] { return fx_saveenclosure(9, enclosure); }, kTagEnclosure, finale_standin::OtherKey(9, 0)},
      {"expression metatool", [&] { return fx_saveshortcut(6, shortcut, kTagExpressionShortcut); },
       kTagExpressionShortcut, finale_standin::OtherKey(6, 0)},
      {"tuplet", [&] { return fx_savetuplet(40, 1, tuplet); }, kTagTuplet, EntryDetailKey(40, 1)},
      {"secondary beam break", [&] { return fx_savesecbeambreak(41, beamBreak); }, kTagSecBeamBreak,
       EntryDetailKey(41, 0)},
      {"notehead", [&] { return fx_savenoteheadmod(42, notehead, 2, kTagNoteheadMods); }, kTagNoteheadMods,
       EntryDetailKey(42, 2)},
      {"accidental", [&] { return fx_saveaccidentalmod(43, accidental, 1); }, kTagAccidentalMods,
       EntryDetailKey(43, 1)},
      {"tie end", [&] { return fx_savetiealteration(kTagTieEnd, 44, tie, 3); }, kTagTieEnd, EntryDetailKey(44, 3)},
      {"global", [&] { return fx_saveglobal(kTagLayerPrefs, 2, &enclosure, 4); }, kTagLayerPrefs, GlobalKey(2)},
  };
  // Calls that take no inci, such as fx_saveenclosure(9, ...), must land at inci 0. Calls that
  // take one must pass it on: notehead entry 42 with inci 2 becomes EntryDetailKey(42, 2).
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(row.save());
    EXPECT_TRUE(finale_standin::GetRecord(row.tag, row.key).has_value());
  }
}

TEST_F(FxRecordsTest, LoadsReadWhatIsStoredAndFailOnMissingRecords) {
  EDTInstrumentUsed used{};
  used.staff = 2;
  // A negative value shows that the sign survives the trip through the stored bytes.
  used.position = -300;
  ASSERT_TRUE(fx_saveIU(0, 1, used));
  EDTInstrumentUsed back{};
  ASSERT_TRUE(fx_loadIU(0, 1, back));
  EXPECT_EQ(back.staff, 2);
  EXPECT_EQ(back.position, -300);
  // List 0 holds a record at inci 1, so this miss is about the inci and not about the list.
  EXPECT_FALSE(fx_loadIU(0, 30, back));

  EDTScoreExpressionWrap wrap{};
  wrap.definition = 17;
  wrap.staff = 2;
  int inci = kNewInci;
  ASSERT_TRUE(wrap.fxcreate(2, inci));
  EXPECT_EQ(inci, 0) << "the inci Finale gave comes back";
  EDTScoreExpressionWrap loaded{};
  ASSERT_TRUE(loaded.fxload(2, 0));
  EXPECT_EQ(loaded.definition, 17);
  EXPECT_EQ(loaded.staff, 2);
  // The only expression created under measure 2 sits at inci 0, so the next inci must fail to
  // load.
  EXPECT_FALSE(loaded.fxload(2, 1));
}

// An entry detail read whatever its size: a short one, one longer than a
// first try holds, none at all.
TEST_F(FxRecordsTest, EntryDetailBytesComeWhole) {
  struct Row {
    const char* what;
    size_t size;  // 0: no record
  } rows[] = {{"ten bytes", 10}, {"a hundred bytes", 100}, {"none", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<uint8_t> stored(row.size);
    // Counting up from 1 gives every byte its own value, so a cut, shifted or repeated part would
    // show. The longest row ends at 100, so the cast loses nothing.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i + 1);
    if (row.size > 0) finale_standin::PutRecord(kTagEntrySize, EntryDetailKey(5, 2), stored);
    // Starts with leftover bytes, so the row without a record also proves that a failed read
    // empties the vector.
    std::vector<uint8_t> bytes{9, 9};
    EXPECT_EQ(fx_loadentrydetailbytes(kTagEntrySize, 5, 2, bytes), row.size > 0);
    EXPECT_EQ(bytes, stored);
    // The rows share one key; without the delete, the last row would find the hundred-byte record
    // of the row before.
    finale_standin::DeleteRecord(kTagEntrySize, EntryDetailKey(5, 2));
  }
}

TEST_F(FxRecordsTest, TextExpressionLoadReportsTheStoredSizeThroughTheCallersVariable) {
  const std::vector<uint8_t> definition(40, 7);
  finale_standin::PutRecord(kTagTextExpressionDef, finale_standin::OtherKey(3, 0), definition);
  char buffer[100] = {};
  // The size works both ways: it goes in as the room in the buffer, 100, and comes back as the
  // length of the stored record, 40.
  uint32_t size = sizeof buffer;
  ASSERT_TRUE(fx_loadtextexpression(3, buffer, size, kVersionCurrent));
  EXPECT_EQ(size, 40u);
  EXPECT_EQ(buffer[39], 7);
  // The record is all sevens and the buffer began as zeros, so a zero here means no record byte
  // landed past the fortieth.
  EXPECT_EQ(buffer[40], 0);
  EXPECT_TRUE(fx_deletetextexpression(3));
  EXPECT_FALSE(finale_standin::GetRecord(kTagTextExpressionDef, finale_standin::OtherKey(3, 0)).has_value());
}

TEST_F(FxRecordsTest, LoadGlobalClearsWhatFinaleDoesNotDeliver) {
  const uint8_t stored[4] = {1, 2, 3, 4};
  finale_standin::PutRecord(kTagLayerPrefs, GlobalKey(1), {stored, stored + 4});

  uint8_t buffer[8];
  // The 0xAA filler makes sure that zeros found afterwards were written by the load. With four
  // bytes stored and eight asked for, the result must be 1, 2, 3, 4 and four zeros.
  std::memset(buffer, 0xAA, sizeof buffer);
  ASSERT_TRUE(fx_loadglobal(kTagLayerPrefs, 1, buffer, sizeof buffer));
  const uint8_t expected[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer));

  // Filled again because the first load left real data; a missing global must return false and
  // still clear all eight bytes.
  std::memset(buffer, 0xAA, sizeof buffer);
  EXPECT_FALSE(fx_loadglobal(kTagLayerPrefs, 3, buffer, sizeof buffer));
  const uint8_t zeros[8] = {};
  EXPECT_EQ(0, std::memcmp(buffer, zeros, sizeof buffer));
}

// The wrappers take a signed size, but the host's functions take a uint32_t. There -1 would turn
// into 4294967295, so a negative size has to be refused before the call.
TEST_F(FxRecordsTest, ANegativeSizeNeverReachesFinale) {
  uint8_t buffer[12] = {};
  EXPECT_FALSE(fx_saveother(kTagEnclosure, 1, 0, buffer, -1));
  EXPECT_FALSE(finale_standin::GetRecord(kTagEnclosure, finale_standin::OtherKey(1, 0)).has_value());
  EXPECT_FALSE(fx_loadother(kTagMeasureSpec, 1, 0, buffer, -12));
}

// ---- Per-note searches ------------------------------------------------------------------------
constexpr int32_t kEntry = 500;

// Stores one record per note id under the entry, with its inci equal to its index in the list. The
// id fills the first two bytes, where the searches look for it, and the rest is filler that
// differs per record. bodySize must be at least 2.
void StoreNoteRecords(EXTAG tag, int32_t entry, const std::vector<int16_t>& noteIds, size_t bodySize) {
  for (size_t i = 0; i < noteIds.size(); ++i) {
    std::vector<uint8_t> body(bodySize, static_cast<uint8_t>(0x10 + i));
    std::memcpy(body.data(), &noteIds[i], sizeof(int16_t));
    finale_standin::PutRecord(tag, EntryDetailKey(entry, static_cast<int16_t>(i)), body);
  }
}

TEST_F(FxRecordsTest, NoteheadAndAccidentalSearchesFindTheNotesRecord) {
  StoreNoteRecords(kTagNoteheadMods, kEntry, {11, 12, 13}, 20);
  StoreNoteRecords(kTagAccidentalMods, kEntry, {11, 12, 13}, 20);
  // Without a match the notehead body is zeroed, the accidental body keeps
  // the last record loaded (inci 2, note 13).
  struct Row {
    short noteId;
    bool found;
    short inci;
    short noteheadBodyId;
    short accidentalBodyId;
  };
  // Note 12 is the second record, hence inci 1. Note id -1 accepts the first record, so it gives
  // inci 0 and body id 11. Note 99 matches nothing, so inci keeps its -5.
  const Row rows[] = {{12, true, 1, 12, 12}, {13, true, 2, 13, 13}, {-1, true, 0, 11, 11}, {99, false, -5, 0, 13}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "note id " << row.noteId);
    EDTNoteheadMods2012 notehead{};
    short inci = -5;
    EXPECT_EQ(fx_loadnoteheadmod(kEntry, row.noteId, notehead, inci, kTagNoteheadMods), row.found);
    EXPECT_EQ(inci, row.inci);
    EXPECT_EQ(notehead.noteID, row.noteheadBodyId);

    EDTAccidentalMods2012 accidental{};
    // Both searches share this variable, so it goes back to the marker value; otherwise the
    // notehead's result could pass for the accidental's.
    inci = -5;
    EXPECT_EQ(fx_loadaccidentalmod(kEntry, row.noteId, accidental, inci), row.found);
    EXPECT_EQ(inci, row.inci);
    EXPECT_EQ(accidental.noteID, row.accidentalBodyId);
  }

  // The older 2002 body has its own overload, which must find the same record by note id.
  EDTNoteheadMods2002 old{};
  short inci = -5;
  EXPECT_TRUE(fx_loadnoteheadmod(kEntry, 13, old, inci, kTagNoteheadMods));
  EXPECT_EQ(inci, 2);
}

// No records are stored for the entry, so even note id -1, which accepts any first record, finds
// nothing. The 0x5A filler then tells a zeroed body from an untouched one.
TEST_F(FxRecordsTest, AFailedNoteheadLoadZeroesTheBodyAndAFailedAccidentalLoadLeavesIt) {
  EDTNoteheadMods2012 notehead;
  std::memset(&notehead, 0x5A, sizeof notehead);
  short inci = 0;
  EXPECT_FALSE(fx_loadnoteheadmod(kEntry, -1, notehead, inci, kTagNoteheadMods));
  EXPECT_EQ(BytesOf(notehead), std::vector<uint8_t>(sizeof notehead, 0));

  EDTNoteheadMods2002 old;
  std::memset(&old, 0x5A, sizeof old);
  EXPECT_FALSE(fx_loadnoteheadmod(kEntry, -1, old, inci, kTagNoteheadMods));
  EXPECT_EQ(BytesOf(old), std::vector<uint8_t>(sizeof old, 0));

  EDTAccidentalMods2012 accidental;
  std::memset(&accidental, 0x5A, sizeof accidental);
  EXPECT_FALSE(fx_loadaccidentalmod(kEntry, -1, accidental, inci));
  EXPECT_EQ(BytesOf(accidental), std::vector<uint8_t>(sizeof accidental, 0x5A));
}

TEST_F(FxRecordsTest, TheTieSearchStopsAtInciNineteen) {
  std::vector<int16_t> noteIds;
  // Ids 100 to 124 land on incis 0 to 24, so an id minus 100 is its inci. Note 119 at inci 19 is
  // the last one within reach, and note 120 at inci 20 exists but is not found.
  for (int16_t i = 0; i < 25; ++i) noteIds.push_back(static_cast<int16_t>(100 + i));
  StoreNoteRecords(kTagTieStart, kEntry, noteIds, sizeof(EDTTieMods));

  EDTTieMods tie{};
  short inci = -5;
  EXPECT_TRUE(fx_loadtiealteration(kTagTieStart, kEntry, 119, tie, inci));
  EXPECT_EQ(inci, 19);

  inci = -5;
  EXPECT_FALSE(fx_loadtiealteration(kTagTieStart, kEntry, 120, tie, inci));
  EXPECT_EQ(inci, -5);
  EXPECT_EQ(tie.noteID, 119) << "the body holds the last record looked at";

  // Nothing is stored under the tie end tag, so the body still holds note 119 from the search
  // before.
  EXPECT_FALSE(fx_loadtiealteration(kTagTieEnd, kEntry, -1, tie, inci));
  EXPECT_EQ(tie.noteID, 119) << "a failed load leaves the body";
}

TEST_F(FxRecordsTest, DeletingNoteheadsRemovesTheWholeListOfTheEntryOnly) {
  StoreNoteRecords(kTagNoteheadMods, kEntry, {1, 2, 3, 4}, 20);
  // A record of the neighbouring entry under the same tag, which has to survive the deletion.
  StoreNoteRecords(kTagNoteheadMods, kEntry + 1, {1}, 20);

  // Callers cannot learn from the result whether anything was deleted, so the test looks into the
  // store instead.
  EXPECT_FALSE(fx_deletenoteheadmod(kEntry, kTagNoteheadMods)) << "the result is always false";

  for (int16_t inci = 0; inci < 4; ++inci) {
    SCOPED_TRACE(inci);
    EXPECT_FALSE(finale_standin::GetRecord(kTagNoteheadMods, EntryDetailKey(kEntry, inci)).has_value());
  }
  EXPECT_TRUE(finale_standin::GetRecord(kTagNoteheadMods, EntryDetailKey(kEntry + 1, 0)).has_value());
}

TEST_F(FxRecordsTest, AddedNoteRecordsAppendUnderTheEntry) {
  EDTNoteheadMods2012 first{};
  first.noteID = 7;
  EDTNoteheadMods2012 second{};
  second.noteID = 8;
  ASSERT_TRUE(fx_addnoteheadmod(kEntry, first, kTagNoteheadMods));
  ASSERT_TRUE(fx_addnoteheadmod(kEntry, second, kTagNoteheadMods));
  EDTNoteheadMods2012 found{};
  short inci = -1;
  // Finding the second note at inci 1 shows that the second add appended a record and did not
  // overwrite the first.
  ASSERT_TRUE(fx_loadnoteheadmod(kEntry, 8, found, inci, kTagNoteheadMods));
  EXPECT_EQ(inci, 1);
}

// ---- Measure expressions -----------------------------------------------------------------------
TEST_F(FxRecordsTest, AddStaffExpressionBuildsTheBodyAndMarksTheMeasureOnce) {
  EDTStaffExpression expression{};
  expression.definition = 21;
  // A value that is not negative here makes the function add 0x2000 to the flags passed in, so
  // 0x0010 is stored as 0x2010.
  expression.word8 = 0;
  bool mark = true;
  // The argument 999 appears in none of the fields checked below, and the bytes from 12 on stay
  // zero.
  EXPECT_TRUE(fx_addstaffexpression(2, 1, 512, -24, 999, expression, 36, mark, 0x0010));
  EXPECT_FALSE(mark) << "the flag is cleared once the measure is marked";

  EDTScoreExpression2009 body{};
  ASSERT_TRUE(fx_loadother(kTagScoreExpression, 2, 0, &body, sizeof body));
  EXPECT_EQ(body.definition, 21);
  EXPECT_EQ(body.position, 512);
  EXPECT_EQ(body.hOffset, 36);
  EXPECT_EQ(body.vOffset, -24);
  EXPECT_EQ(body.staff, 1);
  EXPECT_EQ(body.flags, 0x0010 + 0x2000);
  const std::vector<uint8_t> bytes = BytesOf(body);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), std::vector<uint8_t>(12, 0));

  EDTMeasureSpec2014 measure{};
  ASSERT_TRUE(fx_loadmeasurespec(2, measure));
  EXPECT_NE(measure.flags & kMeasureHasExpressions, 0);

  // The flag now false: a further addition leaves the measure spec alone.
  measure.flags = static_cast<uint16_t>(measure.flags & ~kMeasureHasExpressions);
  // The bit is cleared and saved by hand, so finding it still clear after the next addition proves
  // that the measure was not marked again.
  ASSERT_TRUE(fx_savemeasurespec(2, measure));
  expression.word8 = -1;
  EXPECT_TRUE(fx_addstaffexpression(2, 1, 0, 0, 0, expression, 0, mark, 0));
  ASSERT_TRUE(fx_loadmeasurespec(2, measure));
  EXPECT_EQ(measure.flags & kMeasureHasExpressions, 0);
  // The second expression for measure 2 was appended, so it is read at inci 1.
  ASSERT_TRUE(fx_loadother(kTagScoreExpression, 2, 1, &body, sizeof body));
  EXPECT_EQ(body.flags, 0) << "no 0x2000 for a negative field at byte 8";
}

// A measure longer than 65535 EDU (80/4 is 81920): the position's bits above
// the position word go into the word at byte 16, from fx_addstaffexpression
// and from the wrapper, which reads both words back.
TEST_F(FxRecordsTest, AMeasureExpressionKeepsItsPositionPastSixteenBits) {
  // The low word is signed, so 40000 is stored as 40000 - 65536 = -25536 with high word 0. 81919
  // splits into 1 * 65536 + 16383.
  struct Row {
    int32_t position;
    int16_t low, high;
  } rows[] = {{512, 512, 0}, {40000, -25536, 0}, {65536, 0, 1}, {81919, 16383, 1}};
  int measure = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    EDTStaffExpression expression{};
    expression.definition = 21;
    bool mark = true;
    // Each row moves on to its own measure, starting at 2, so its expression is the first there
    // and is loaded at inci 0.
    ASSERT_TRUE(fx_addstaffexpression(++measure, 1, row.position, 0, 0, expression, 0, mark, 0));
    EDTScoreExpressionWrap added{};
    ASSERT_TRUE(added.fxload(measure, 0));
    EXPECT_EQ(added.position, row.low);
    EXPECT_EQ(added.positionHigh, row.high);
    EXPECT_EQ(added.getedu(), row.position);

    EDTScoreExpressionWrap moved = added;
    // Adding exactly 65536 must change the high word alone: 512 becomes 66048, which is low 512
    // and high 1.
    moved.setedu(row.position + 65536);
    EXPECT_EQ(moved.position, row.low) << "the low word stays";
    EXPECT_EQ(moved.positionHigh, row.high + 1);
    EXPECT_EQ(moved.getedu(), row.position + 65536);
  }
}

// The expression is still added and the call returns true; only the marking has no measure spec to
// work on. Clearing the flag anyway means a caller that reuses it does not try to mark again.
TEST_F(FxRecordsTest, AddStaffExpressionOnAMissingMeasureStillClearsTheFlag) {
  EDTStaffExpression expression{};
  bool mark = true;
  EXPECT_TRUE(fx_addstaffexpression(40, 1, 0, 0, 0, expression, 0, mark, 0));
  EXPECT_FALSE(mark);
  EDTMeasureSpec2005 spec{};
  EXPECT_FALSE(fx_loadmeasurespec(40, spec)) << "no measure spec is created for a measure that does not exist";
}

// ---- Values around records ------------------------------------------------------------------------
TEST_F(FxRecordsTest, SafeMeasureDurationFallsBackToAWholeNote) {
  // Three quarters of 1024 EDU make 3072, which differs from the fallback of 4096, so a real
  // answer can be told from the fallback.
  finale_standin::SetMeasure(2, {3, kEduPerQuarter, 0, 240});
  EXPECT_EQ(SafeGetMeasureDuration(0, 1), 4096);
  EXPECT_EQ(SafeGetMeasureDuration(0, 2), 3072);
  EXPECT_EQ(SafeGetMeasureDuration(0, 99), 4096) << "a measure Finale does not know";
  // With the host function gone, measure 2, which gave 3072 a moment ago, must now give the whole
  // note as well.
  finale_standin::WithdrawFunction("FX_GetMeasureDuration");
  EXPECT_EQ(SafeGetMeasureDuration(0, 2), 4096);
}

// A value is divided by 65536 only when nothing is left over: 3276800 becomes 50, but 65537 stays
// as it is. The sign is kept, so -65536 becomes -1.
TEST(HandleHorzPercentTest, WholeMultiplesOf65536AreScaledDown) {
  struct Row {
    int value;
    int expected;
  };
  const Row rows[] = {{50, 50}, {50 * 65536, 50}, {0, 0}, {65537, 65537}, {-65536, -1}, {100 * 65536, 100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(HandleHorzPercent(row.value), row.expected);
  }
}

}  // namespace
