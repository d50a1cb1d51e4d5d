// Syllables, pitch statistics, the top staff of a measure, measure
// expressions and tuplet copies.
#include "host/score_data_ops.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>

#include "host/fx_records.h"

namespace {

using ScoreDataOpsTest = QdTest;

std::u16string Verse(int number) {
  EDataID key = finale_standin::OtherKey(static_cast<uint16_t>(number));
  uint32_t size = 0;
  if (!FX_LoadEData(kTagRawTextVerse, &key, nullptr, &size, kVersionCurrent)) return u"<none>";
  // The size comes back in bytes, so half of it is the number of 16-bit units, terminator
  // included.
  std::u16string text(size / 2, u'\0');
  key = finale_standin::OtherKey(static_cast<uint16_t>(number));
  EXPECT_TRUE(FX_LoadEData(kTagRawTextVerse, &key, text.data(), &size, kVersionCurrent));
  EXPECT_EQ(text.back(), u'\0');  // the stored size includes the terminator
  text.pop_back();
  return text;
}

TEST_F(ScoreDataOpsTest, AddSyllableSeparatesWordsWithOneBlank) {
  struct Case {
    const char16_t* stored;  // null: no verse yet
    std::u16string expected;
  };
  // A blank goes in just where the stored text ends in something other than white space. A
  // trailing tab counts as a separator too, and an empty verse gets no leading blank.
  const Case cases[] = {
      {nullptr, u"la"},
      {u"", u"la"},
      {u"Do re ", u"Do re la"},
      {u"Do\t", u"Do\tla"},
      {u"Do re", u"Do re la"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored == nullptr ? "none" : std::string(c.stored, c.stored + std::u16string(c.stored).size()));
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Build();
    if (c.stored != nullptr) {
      const std::u16string text(c.stored);
      EDataID key = finale_standin::OtherKey(3);
      ASSERT_TRUE(FX_SaveEData(kTagRawTextVerse, &key, text.c_str(), static_cast<uint32_t>(text.size() + 1),
                               kVersionCurrent));
    }
    AddSyllable(kTagRawTextVerse, 3, "la");
    EXPECT_EQ(Verse(3), c.expected);
  }
}

// The single byte E9 must arrive as the unit 00E9. Read as UTF-8 it would be an incomplete
// sequence.
TEST_F(ScoreDataOpsTest, AddSyllableWidensEveryByte) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Build();
  AddSyllable(kTagRawTextVerse, 1, "f\xE9");
  EXPECT_EQ(Verse(1), std::u16string(u"f\u00E9"));
}

// Spans whole measures: value initialization leaves the start position at 0, and the end position
// is set to the end of the last measure.
EREGION Region(int firstMeasure, int lastMeasure, int firstSlot, int lastSlot) {
  EREGION r{};
  r.start.measure = static_cast<int16_t>(firstMeasure);
  r.end.measure = static_cast<int16_t>(lastMeasure);
  r.start.slot = static_cast<int16_t>(firstSlot);
  r.end.slot = static_cast<int16_t>(lastSlot);
  r.end.position = kEndOfMeasure;
  return r;
}

TEST_F(ScoreDataOpsTest, InstInfoWithoutNotesGivesMiddleC) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "r/w").Build();
  TRangeInfoRec info;
  GetInstInfo(Region(1, 1, 1, 1), info);
  // The unary plus passes a copy of the field, so that EXPECT_EQ binds no reference to the
  // record's member.
  EXPECT_EQ(+info.Count, 0);
  // With a count of 0 there is nothing to average, so the five pitch values fall back to 60.
  for (int32_t value : {info.Mean, info.LowerBound, info.UpperBound, info.Lowest, info.Highest}) EXPECT_EQ(value, 60);
}

TEST_F(ScoreDataOpsTest, InstInfoOfTenMiddleCs) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Piano")
      .Layer(1, "c4/q c4/q c4/q c4/q | c4/q c4/q c4/q c4/q")
      .Layer(2, "c4/h r/h | c4/h r/h")
      .Build();
  TRangeInfoRec info;
  // Eight quarters in the first layer and two halves in the second make 10 notes and a sum of 10 x
  // 60 = 600. Rests add nothing. With no spread, both bounds stay on the mean.
  GetInstInfo(Region(1, 2, 1, 1), info);
  EXPECT_EQ(+info.Count, 10);
  EXPECT_EQ(+info.Sum, 600);
  EXPECT_EQ(+info.Mean, 60);
  EXPECT_EQ(+info.LowerBound, 60);
  EXPECT_EQ(+info.UpperBound, 60);
  EXPECT_EQ(+info.MostNotes, 2);  // one note in each of two layers
}

TEST_F(ScoreDataOpsTest, InstInfoCentralRangeHoldsMoreThanNinetyPercent) {
  // Twenty notes: three C4, fourteen D4, two E4, one G4; mean 62. The span
  // 61..63 holds 14 (70 %), 60..64 holds 19 (95 %): the bounds are 60 and 64.
  testkit::ScoreBuilder()
      .Measures(5)
      .Staff("Piano", "treble")
      .Layer(1, "c4/q d4/q d4/q d4/q | d4/q d4/q d4/q d4/q | d4/q d4/q d4/q d4/q | d4/q d4/q d4/q e4/q | c4/q g4/q <c4 e4>/h")
      .Build();
  TRangeInfoRec info;
  GetInstInfo(Region(1, 5, 1, 1), info);
  // Notes are counted, not entries: the closing chord is one entry but adds two. The sum is 180 +
  // 868 + 128 + 67 = 1243, and 1243 / 20 = 62.15 gives the mean 62.
  EXPECT_EQ(+info.Count, 20);
  EXPECT_EQ(+info.Lowest, 60);
  EXPECT_EQ(+info.Highest, 67);
  EXPECT_EQ(+info.MostNotes, 2);
  EXPECT_EQ(+info.Mean, 62);
  EXPECT_EQ(+info.LowerBound, 60);
  // The G4 at 67 stays outside the bounds, though it still sets the highest note.
  EXPECT_EQ(+info.UpperBound, 64);
}

TEST_F(ScoreDataOpsTest, MeasureDynamicsNeedTheFlagAndAnExpressionOnTheStaff) {
  testkit::ScoreBuilder().Measures(1).Staff("Violin").Staff("Cello").Build();
  EDTScoreExpression2009 expression{};
  expression.definition = 1;
  expression.staff = 2;
  ASSERT_TRUE(fx_savescoreexpression2009(1, 0, expression));
  EXPECT_FALSE(HasMeasDynamics(1, 2));  // the measure does not say it holds expressions
  // The spec is loaded, changed and saved back, so the measure's other settings survive the added
  // flag.
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  spec.flags |= kMeasureHasExpressions;
  ASSERT_TRUE(fx_savemeasurespec(1, spec));
  EXPECT_TRUE(HasMeasDynamics(1, 2));
  // The flag belongs to the whole measure, so the staff of the expression must decide here.
  EXPECT_FALSE(HasMeasDynamics(1, 1));
}

TEST_F(ScoreDataOpsTest, CopyTupletsFollowsTheEntriesIndexByIndex) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Piano")
      .Layer(1, "3:2(c5/e d5/e e5/e) f4/q g4/h")
      .Layer(2, "c4/e c4/e c4/e c4/q c4/h")
      .Build();
  // Both layers hold five entries, so each source entry has a partner at the same index. The
  // second layer's plain eighths fit their rhythm once they carry the 3:2 tuplet: 3 x 512 = 1536
  // EDU then count as 1024.
  const auto source = finale_standin::GetCell(1, 1, 0);
  const auto destination = finale_standin::GetCell(1, 1, 1);
  EDTTuplet2005 tuplet{};
  ASSERT_TRUE(fx_loadtuplet(source[0].entryNumber, 0, tuplet));

  CopyTuplets(1, 0, 1, 0, 1, 1);

  EDTTuplet2005 copied{};
  ASSERT_TRUE(fx_loadtuplet(destination[0].entryNumber, 0, copied));
  // Comparing raw bytes covers every field of the record, including those without a check of their
  // own.
  EXPECT_EQ(std::memcmp(&copied, &tuplet, sizeof tuplet), 0);
  EXPECT_FALSE(fx_loadtuplet(destination[1].entryNumber, 0, copied));
}

}  // namespace
