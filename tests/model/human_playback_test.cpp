// Human Playback: whether it applies, by host year and the document's
// record, and the hidden markers that switch it off and on for a staff.
#include "model/human_playback.h"
#include "model/human_playback_markers.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <optional>
#include <string>
#include <vector>

#include "host/host_globals.h"
#include "model_fixture.h"

namespace {

namespace fs = finale_standin;
using testkit::ScoreBuilder;

class HumanPlaybackTest : public ModelTest {
 protected:
  // The expressions of a measure: (staff field, definition, flag word).
  struct Placed {
    int staff, definition, flags;
    // Lets whole vectors be compared, so one check covers which expressions are left, their flags
    // and their order.
    bool operator==(const Placed&) const = default;
  };
  static std::vector<Placed> Expressions(uint16_t measure) {
    std::vector<Placed> out;
    // Counts up from 0 and ends at the first missing number, so an expression stored behind a gap
    // would not be seen.
    for (int16_t inci = 0;; ++inci) {
      const auto bytes = fs::GetRecord(kTagScoreExpression, fs::OtherKey(measure, inci));
      if (!bytes) return out;
      const auto e = Body_<EDTScoreExpression2009>(*bytes);
      out.push_back({e.staff, e.definition, e.flags});
    }
  }
  static bool MeasureHasExpressions(uint16_t measure) {
    return (Stored<EDTMeasureSpec2014>(kTagMeasureSpec, fs::OtherKey(measure)).flags & kMeasureHasExpressions) != 0;
  }
};

// In 2003 playback is off whatever the record says; from 2004 on it is on without a record. With
// one, a switchedOff of 1 turns it off. The 2004 rows need nothing more, while in 2010 trills and
// tremolos also need flag 0x8000: with flags 0 they are off, yet glissandi are on.
TEST_F(HumanPlaybackTest, YearsAndTheDocumentsRecordDecide) {
  struct Row {
    int year;
    std::optional<EDTHumanPlayback> record;
    int kind;
    bool on;
  };
  auto record = [](uint16_t flags, int16_t switchedOff) {
    EDTHumanPlayback r{};
    r.flags = flags;
    r.switchedOff = switchedOff;
    return std::optional<EDTHumanPlayback>(r);
  };
  const Row rows[] = {
      {2003, std::nullopt, HPTrillsAndTremolos, false},
      {2003, record(0x8000, 0), HPGlissandi, false},
      {2004, std::nullopt, HPTrillsAndTremolos, true},
      {2010, std::nullopt, HPTrillsAndTremolos, true},
      {2010, record(0x8000, 1), HPGlissandi, false},
      {2004, record(0, 0), HPTrillsAndTremolos, true},
      {2004, record(0, 1), HPTrillsAndTremolos, false},
      {2010, record(0, 0), HPTrillsAndTremolos, false},
      {2010, record(0x8000, 0), HPTrillsAndTremolos, true},
      {2010, record(0, 0), HPGlissandi, true},
      {2025, record(0, 2), HPHairpins, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.year << ", kind " << row.kind << ", "
                                      << (row.record ? "with a record" : "without a record"));
    // Each row gets a new document, so that a row without a record does not read the one stored by
    // an earlier row.
    fs::NewDocument(u"Playback");
    if (row.record) fs::PutRecord(kTagHumanPlayback, fs::OtherKey(1), Bytes(*row.record));
    Host.FinaleVersion = row.year;
    EXPECT_EQ(IsHumanPlaybackOnFor(row.kind), row.on);
  }
}

// 41 measures, two staves, the two marker definitions and a dynamic.
ScoreBuilder Score() {
  // Definitions 1 and 2 are markers through their playback type, and style 0x80 hides them.
  // Definition 3 is an ordinary dynamic, there to show that removing markers leaves other
  // expressions alone.
  ScoreBuilder b;
  b.Measures(41).Staff("Violin").Staff("Cello", "bass");
  b.TextExpression({.number = 1, .text = "<HP off>", .font = "Times New Roman", .size = 16, .style = 0x80,
                    .playbackType = kPlaybackTypeHumanPlaybackOff})
      .TextExpression({.number = 2, .text = "<HP on>", .font = "Times New Roman", .size = 16, .style = 0x80,
                       .playbackType = kPlaybackTypeHumanPlaybackOn})
      .TextExpression({.number = 3, .text = "p", .font = "Maestro", .size = 24});
  return b;
}

// Seen from measure 40, a marker in measure 30 is 10 measures back and counts, while one in
// measure 14 is 26 back and does not. The latest marker within reach decides, so an on marker at
// 30 overrides the off marker at 20. The result is true when a marker was added and false when
// playback was already off.
TEST_F(HumanPlaybackTest, TurningOffLooksBackForTheLastMarkerAndRecognisesItsOwn) {
  struct Row {
    const char* what;
    std::vector<scoredoc::MeasureExpression> before;
    bool added;
  } rows[] = {
      {"off at measure 30 and nothing since", {{.measure = 30, .staff = 1, .definition = 1}}, false},
      {"on at measure 30 after off at 20",
       {{.measure = 20, .staff = 1, .definition = 1}, {.measure = 30, .staff = 1, .definition = 2}}, true},
      {"the last marker lies more than 25 measures back", {{.measure = 14, .staff = 1, .definition = 1}}, true},
      {"off on the other staff only", {{.measure = 30, .staff = 2, .definition = 1}}, true},
      {"an off definition on staff list 1 is no marker of staff 1",
       {{.measure = 30, .staff = 1, .flags = 0, .definition = 1}}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScoreBuilder b = Score();
    for (const auto& e : row.before) b.Expression(e);
    b.Build();
    EXPECT_EQ(TurnHumanPlaybackOff(1, 40), row.added);
    const std::vector<Placed> expected =
        row.added ? std::vector<Placed>{{1, 1, kExprOneStaff}} : std::vector<Placed>{};
    EXPECT_EQ(Expressions(40), expected) << "the existing <HP off> definition is found by its playback type";
    // The measure's flag has to agree with its records: set once a marker is added, clear where
    // the measure stays without expressions.
    EXPECT_EQ(MeasureHasExpressions(40), row.added);
    // A second run recognises the marker the first one made.
    EXPECT_FALSE(TurnHumanPlaybackOff(1, 40));
    EXPECT_EQ(Expressions(40), expected);
  }
}

TEST_F(HumanPlaybackTest, TurningOffInAMeasureRemovesItsOnMarkers) {
  Score()
      .Expression({.measure = 40, .staff = 1, .definition = 2})
      .Expression({.measure = 40, .staff = 1, .definition = 3})
      .Expression({.measure = 40, .staff = 2, .definition = 2})
      .Build();
  EXPECT_TRUE(TurnHumanPlaybackOff(1, 40));
  // The staff's own on marker goes, the dynamic and the other staff's on marker stay, and the new
  // off marker comes last. Expressions stops at the first gap, so the records left have to be
  // numbered without one after the removal.
  EXPECT_EQ(Expressions(40), (std::vector<Placed>{{1, 3, kExprOneStaff}, {2, 2, kExprOneStaff}, {1, 1, kExprOneStaff}}));
}

// An off marker is enough to keep an on marker from being added. In measure 6 the second call
// finds the marker of the first and adds no other.
TEST_F(HumanPlaybackTest, TurningOnAddsAnOnMarkerWhereTheMeasureHasNone) {
  Score().Expression({.measure = 5, .staff = 1, .definition = 1}).Build();
  TurnHumanPlaybackOn(1, 5);
  EXPECT_EQ(Expressions(5), (std::vector<Placed>{{1, 1, kExprOneStaff}})) << "an off marker is there";
  TurnHumanPlaybackOn(1, 6);
  TurnHumanPlaybackOn(1, 6);
  EXPECT_EQ(Expressions(6), (std::vector<Placed>{{1, 2, kExprOneStaff}}));
}

TEST_F(HumanPlaybackTest, AMarkerInADocumentWithoutDefinitionsMakesOneInTheDefaultFont) {
  struct Row {
    const char* what;
    std::optional<EEnigmaFont> defaultFont;
    bool hidden;
    // The nfx number is the font's style, with 128 added for a hidden marker: style 1 gives 129
    // when hidden and 1 when shown. The font number 2 and the size 11 come from the default font
    // record too.
    std::u16string raw;
  } rows[] = {
      {"no default font: Times New Roman 16", std::nullopt, true, u"^font(Times New Roman,1)^size(16)^nfx(128)<HP off>"},
      {"the default font of text expressions", EEnigmaFont{2, 11, 1}, true, u"^font(Arial,2)^size(11)^nfx(129)<HP off>"},
      {"shown", EEnigmaFont{2, 11, 1}, false, u"^font(Arial,2)^size(11)^nfx(1)<HP off>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScoreBuilder().Measures(2).Staff("Flute").Build();
    if (row.defaultFont) fs::PutRecord(kTagDefaultFonts, fs::GlobalKey(15), Bytes(*row.defaultFont));
    EXPECT_TRUE(AddLabel(u"<HP off>", 1, 2, kPlaybackTypeHumanPlaybackOff, row.hidden));
    const auto marker = Body_<EDTScoreExpression2009>(fs::GetRecord(kTagScoreExpression, fs::OtherKey(2, 0)).value());
    EXPECT_EQ(marker.definition, 1);
    EXPECT_EQ(marker.vOffset, 76);
    EXPECT_EQ(marker.flags, kExprOneStaff);
    // The text is reached in three steps: word 0 of the definition names the text block, and the
    // block's rawText names the raw text record.
    const auto definition = fs::GetRecord(kTagTextExpressionDef, fs::OtherKey(1)).value();
    const auto block = Body_<EDTTextBlock2004>(
        fs::GetRecord(kTagTextBlock, fs::OtherKey(static_cast<uint16_t>(sodt::Word(definition.data(), 0)))).value());
    const auto raw = fs::GetRecord(kTagRawTextExpression, fs::OtherKey(static_cast<uint16_t>(block.rawText))).value();
    // A character takes two bytes, and the last one in the record is left out of the comparison.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(raw.data()), raw.size() / 2 - 1), row.raw);
    EXPECT_TRUE(MeasureHasExpressions(2));
  }
}

// A yes removes both off markers with staff field 1, the one with flag word 0 included, and keeps
// the dynamic and the marker of staff 2; a no keeps all four expressions.
TEST_F(HumanPlaybackTest, RemovingOffMarkersAsksOnceAndANoRemovesNothing) {
  const std::string question = "Remove instructions to turn off Human Playback?";
  struct Row {
    const char* what;
    bool answer;
    std::vector<Placed> left;
  } rows[] = {
      {"yes", true, {{1, 3, kExprOneStaff}, {2, 1, kExprOneStaff}}},
      {"no", false,
       {{1, 1, kExprOneStaff}, {1, 3, kExprOneStaff}, {1, 1, 0x0000}, {2, 1, kExprOneStaff}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Score()
        .Expression({.measure = 8, .staff = 1, .definition = 1})
        .Expression({.measure = 8, .staff = 1, .definition = 3})
        .Expression({.measure = 8, .staff = 1, .flags = 0, .definition = 1})
        .Expression({.measure = 8, .staff = 2, .definition = 1})
        .Expression({.measure = 9, .staff = 1, .definition = 1})
        .Build();
    std::vector<std::string> asked;
    const YesNoQuestion ask = [&](const std::string& q) {
      asked.push_back(q);
      return row.answer;
    };
    // The caller holds both values from measure to measure: the first call sets wasAsked and
    // stores the reply, and the call for measure 9 uses that reply instead of asking. They start
    // afresh in each row.
    bool wasAsked = false;
    bool answer = false;
    EXPECT_EQ(RemoveHPoffExpressions(8, 1, wasAsked, answer, question, ask), row.answer);
    EXPECT_EQ(Expressions(8), row.left);
    EXPECT_EQ(asked, std::vector<std::string>{question});
    EXPECT_TRUE(wasAsked);
    EXPECT_EQ(answer, row.answer);
    // The next measure: the answer stands, nobody is asked again.
    EXPECT_EQ(RemoveHPoffExpressions(9, 1, wasAsked, answer, question, ask), row.answer);
    EXPECT_EQ(Expressions(9).size(), row.answer ? 0u : 1u);
    EXPECT_EQ(asked.size(), 1u);
  }
}

}  // namespace
