// The options description table and its companions: shape and counts, the
// kinds each utility uses, dependency codes and their decoding, the rows the
// dialog code relies on, the German captions' structure, and the layout
// codes the dialog builder reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "forms/dialog_field.h"
#include "forms/dialog_placements.h"
#include "forms/dialog_table.h"
#include "forms/field_deps.h"
#include "forms/utility_ids.h"

namespace {

// UTF-8 of a UTF-16 text, for readable failure messages.
std::string Utf8(const char16_t* text) {
  // Null gets a printed marker of its own, so a failure message tells a null caption from an empty
  // one, which prints as nothing.
  if (text == nullptr) return "(null)";
  std::string out;
  for (const char16_t* p = text; *p != 0; ++p) {
    // Each UTF-16 unit is encoded on its own. The two halves of a surrogate pair would come out as
    // two three-byte groups, which matters little because the result goes into messages and the
    // comparisons use Str.
    const char32_t c = *p;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: for 0xE4 the first is 0xC0 | 3 = 0xC3 and the second 0x80 |
      // 0x24 = 0xA4.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: U+2020 becomes 0xE2, 0x80, 0xA0.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Null and empty both become an empty string, so a comparison through Str cannot tell them apart.
// Where the difference counts, the pointer is checked separately, as ButtonCaptions does.
std::u16string Str(const char16_t* text) { return text == nullptr ? std::u16string() : text; }

std::string Where(int utility, int field) {
  return "utility " + std::to_string(utility) + " field " + std::to_string(field);
}

// What the builder makes of a field, named as the option lists name it.
std::string KindName(const TDialogField& f) {
  // Codes stored in MinOrKind in place of a lower limit, with the names the tests count by. A kind
  // left out here falls through to the rules below and is counted as text, distance, check or
  // number.
  static const std::map<int32_t, std::string> kinds = {
      {KindRadioGroup, "radio"},           {KindRadioRow, "radio row"},
      {KindFontList, "font list"},         {KindFileList, "file list"},
      {KindResultList, "result list"},     {KindExpressionList, "expression list"},
      {KindGroupList, "group list"},       {KindStaffList, "staff list"},
      {KindNoteName, "note name"},         {KindStaffName, "staff name"},
      {KindPath, "path"},                  {KindFixedFont, "fixed-font text"},
      {KindShortText, "short text"},
  };
  // The kind code has to be looked up before IsText: a note name or a path is also a text field,
  // as the Orchestration and Import rows of SampleRows show, and would otherwise be reported as
  // plain "text".
  if (auto it = kinds.find(f.MinOrKind); it != kinds.end()) return it->second;
  if (f.IsText != 0) return "text";
  // A distance differs from a number just by its layout code. It is tested ahead of the limits, so
  // a distance running from 0 to 1 would still be named a distance.
  if (f.LayoutCode == LayoutDistance) return "distance";
  if (f.MinOrKind == 0 && f.Max == 1) return "check";
  return "number";
}

// The probe is zeroed apart from MinOrKind, so it is no text, has no distance layout and has a Max
// of 0, which rules out "check" as well. Whatever is not in the kinds map therefore comes back as
// "number", including the value 0.
bool IsKindCode(int32_t v) {
  TDialogField probe{};
  probe.MinOrKind = v;
  return KindName(probe) != "number";
}

// These are the kinds that RowsAndBoxesStayOnOnePage keeps out of rows and boxes. Radio kinds are
// left out because that test treats them by rules of their own.
bool IsListKind(int32_t v) {
  return v == KindFontList || v == KindFileList || v == KindResultList ||
         v == KindExpressionList || v == KindGroupList || v == KindStaffList;
}

// A caption taken apart by the caption syntax: page title (when it opens a
// page), page-activating mark, hint lines and radio choices.
struct CaptionParts {
  // Unset when the caption opens no page, which is different from a title that is present but
  // empty; the German captions are checked for the second case.
  std::optional<std::u16string> title;
  bool activates = false;
  // Number of line breaks in front of the label; blank lines count too.
  int hintLines = 0;
  int choices = 0;  // 0 when no "[...]"
  // What is left after title, mark and hint lines are cut off. A bracketed list of choices stays
  // in it.
  std::u16string label;
};

CaptionParts Parse(const char16_t* caption) {
  CaptionParts parts;
  std::u16string text = Str(caption);
  // An empty caption is read as a lone mark, so it activates its page and has an empty label. This
  // also guarantees a first character for the test on the next line.
  if (text.empty()) text = u"*";
  if (text[0] == u'/') {
    // The closing slash has to come within 100 characters of the opening one. Beyond that no title
    // is found and the text keeps its leading slash.
    const std::u16string window = text.substr(1, 100);
    size_t p = window.find(u"/*");
    if (p == std::u16string::npos) p = window.find(u'/');
    if (p != std::u16string::npos) {
      parts.title = window.substr(0, p);
      text.erase(0, p + 2);
    }
  }
  // Tested after the title is gone, so the mark is found both behind a title and at the very start
  // of a caption without one.
  if (!text.empty() && text[0] == u'*') {
    parts.activates = true;
    text.erase(0, 1);
  }
  // Each pass drops the text up to and including the next line break, so the label is what follows
  // the last one. The first Trill Notes caption has three lines: two are counted as hints and
  // "Duration of grace notes to be modified (4=quarter)" remains.
  for (size_t n = text.find(u'\n'); n != std::u16string::npos; n = text.find(u'\n')) {
    ++parts.hintLines;
    text.erase(0, n + 1);
  }
  if (const size_t open = text.find(u'['); open != std::u16string::npos) {
    // One more choice than there are commas from the bracket on: "[beginning,selection,end]" has
    // two commas and three choices. Commas ahead of the bracket do not count, while those after
    // the closing bracket would.
    parts.choices = 1 + static_cast<int>(std::count(text.begin() + open, text.end(), u','));
  }
  parts.label = text;
  return parts;
}

// The count starts at 1 and the loop at field 1, because field 0 lies on the first page whether it
// has a title or not. A utility without fields therefore also yields 1, and the caller has to skip
// it.
int CountPages(int utility, bool german) {
  int pages = 1;
  for (int f = 1; f < DialogFieldCount(utility); ++f) {
    const TDialogField& field = Dialog[utility][f];
    if (Parse(german ? field.CaptionDE : field.CaptionEN).title) ++pages;
  }
  return pages;
}

// The utilities with fields, and every filled field of each.
template <typename Fn>
void ForEachField(Fn fn) {
  // Fields arrive by ascending utility and, within one, by ascending field. Tests that collect
  // results into a vector and compare it with a written list depend on this order.
  for (int u = 0; u < kDialogUtilities; ++u) {
    for (int f = 0; f < DialogFieldCount(u); ++f) fn(u, f, Dialog[u][f]);
  }
}

// ---- Shape and counts -------------------------------------------------------

TEST(DialogTable, FilledSlotsComeFirstWithBothCaptions) {
  for (int u = 0; u < kDialogUtilities; ++u) {
    // The count is taken once per utility, but the loop below runs over all kDialogFields slots so
    // that the slots behind the last field are examined as well.
    const int n = DialogFieldCount(u);
    for (int f = 0; f < kDialogFields; ++f) {
      SCOPED_TRACE(Where(u, f));
      const TDialogField& field = Dialog[u][f];
      // The other tests walk fields 0 to n - 1. With a gap, they would meet a null caption inside
      // that range or miss a filled field beyond it.
      EXPECT_EQ(field.CaptionEN != nullptr, f < n) << "filled slots have no gaps";
      // Both languages are filled or null together. Later loops step through CaptionDE and
      // CaptionEN without a null check on the strength of this.
      EXPECT_EQ(field.CaptionDE != nullptr, field.CaptionEN != nullptr);
      EXPECT_EQ(field.reserved0, 0);
      EXPECT_EQ(field.reserved4, 0);
    }
  }
}

// Pins the size of the table in several ways at once: 75 utilities with fields, 839 fields, the 14
// utilities without any, and how many utilities have each field count.
TEST(DialogTable, UtilitiesAndFieldCounts) {
  std::vector<int> without;
  std::map<int, int> utilitiesByCount;
  int total = 0;
  // The last row is left out because it is empty on purpose and has a test of its own; counting it
  // would put a further entry into the list of utilities without fields.
  for (int u = 0; u < kDialogUtilities - 1; ++u) {
    const int n = DialogFieldCount(u);
    if (n == 0) {
      without.push_back(u);
    } else {
      ++utilitiesByCount[n];
      total += n;
    }
  }
  // 89 rows are looked at and 14 of them are empty, which leaves 75.
  EXPECT_EQ(kDialogUtilities - 1 - static_cast<int>(without.size()), 75);
  EXPECT_EQ(total, 839);
  EXPECT_EQ(without, (std::vector<int>{kUtilityMore11, kUtilityMore12, kUtilityMore22, kUtilityJoinRests,
                                       kUtilityMore31, kUtilityMore33, kUtilityRespellNotes, kUtilityMore48,
                                       kUtilityBeforeDeletingMeasures, kUtilityJoinStaffSystems, kUtilityLaisserVibrer,
                                       kUtilityMore71, kUtilityMore80, kUtilityCalculateDuration}));
  // Maps a field count to the number of utilities that have it. Giving a utility with 4 fields a
  // fifth one turns {4, 10} into {4, 9} and {5, 6} into {5, 7}, and raises the total to 840, so an
  // edit to the table needs all three changes here.
  const std::map<int, int> expected = {
      {1, 5},  {2, 6},  {3, 3},  {4, 10}, {5, 6},  {6, 1},  {7, 2},  {8, 6},  {9, 4},
      {10, 2}, {11, 2}, {12, 1}, {13, 2}, {14, 1}, {15, 1}, {16, 2}, {17, 2}, {18, 1},
      {19, 2}, {21, 2}, {22, 3}, {24, 1}, {26, 3}, {27, 2}, {28, 2}, {29, 2}, {30, 1},
  };
  EXPECT_EQ(utilitiesByCount, expected);
  // Names the single utility behind the {30, 1} entry above, which the map alone does not
  // identify.
  EXPECT_EQ(DialogFieldCount(kUtilityCustomChordStyles), 30);
}

TEST(DialogTable, EntryPastTheLastUtilityIsEmptyAndAddressable) {
  // Utility 89 is addressed (messages, the first option field) but has no
  // fields: its row exists and reads as empty.
  EXPECT_EQ(Dialog.size(), 90u);
  EXPECT_EQ(DialogFieldCount(kUtilitySaveAudioFiles), 0);
  EXPECT_EQ(Dialog[kUtilitySaveAudioFiles][0].CaptionEN, nullptr);
  EXPECT_EQ(Dialog[kUtilitySaveAudioFiles][0].DependencyCode, 0);
  // One below the table, one past its end and one far away: the count has to be 0 for these, so a
  // loop bounded by it does not touch the table.
  for (int outside : {-1, 90, 1000}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(DialogFieldCount(outside), 0);
  }
}

// ---- Kinds ------------------------------------------------------------------

TEST(DialogTable, KindsAndTheUtilitiesUsingThem) {
  // Two tallies are filled in one walk: how many fields have each kind, and which utilities they
  // belong to. Both go by KindName, so a field lands in exactly one kind.
  std::map<std::string, int> fieldsOfKind;
  std::map<std::string, std::set<int>> utilitiesOfKind;
  ForEachField([&](int u, int, const TDialogField& f) {
    ++fieldsOfKind[KindName(f)];
    utilitiesOfKind[KindName(f)].insert(u);
  });
  struct Row {
    std::string kind;
    int fields;
    std::set<int> utilities;  // empty: too many to list
  };
  // The first four rows cover 774 fields and the special kinds the other 65. Text kinds such as
  // "path" are counted apart from "text" because KindName looks at the kind code first.
  const std::vector<Row> rows = {
      {"check", 400, {}},
      {"number", 165, {}},
      {"distance", 110, {}},
      {"text", 99, {}},
      {"radio", 1, {kUtilityAlignMove}},
      {"radio row",
       10,
       {kUtilitySpaceInMeasure, kUtilityAddCueNotes, kUtilityProcessParts, kUtilityPitchesUsed, kUtilityCrossStaff,
        kUtilityAddPitchNames}},
      {"font list", 1, {kUtilityFontInfo}},
      {"file list", 1, {kUtilityPrintFiles}},
      {"result list", 2, {kUtilityFind, kUtilityCompareEntries}},
      {"expression list", 2, {kUtilitySelectTextExpression, kUtilityEnclosures}},
      {"group list", 2, {kUtilitySmartDistribution, kUtilityUpdateGroups}},
      {"staff list",
       4,
       {kUtilityScaleStaffPositions, kUtilityAddCueNotes, kUtilitySmartExplosion, kUtilityCombineRhythmsAndPitches}},
      {"note name",
       29,
       {kUtilityOrchestration, kUtilityPitchesUsed, kUtilitySpecialModifications, kUtilityReplacePitches,
        kUtilityDistributeNotes, kUtilitySmartSplitPoint, kUtilityExplodeToLayers, kUtilityCrossStaff}},
      {"staff name", 2, {kUtilityOrchestration, kUtilityDistributeNotes}},
      {"path", 5, {kUtilityCharacterSetConversion, kUtilityPrintFiles, kUtilityImport, kUtilityPitchProjection}},
      {"fixed-font text", 2, {kUtilityCharacterSetConversion}},
      {"short text", 4, {kUtilityOrchestration, kUtilityCreateHairpins, kUtilityHarpPedaling}},
  };
  int sum = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    EXPECT_EQ(fieldsOfKind[row.kind], row.fields);
    // For a kind with an empty set just the number of fields is compared; the set is a marker here
    // and does not mean that no utility uses the kind.
    if (!row.utilities.empty()) {
      EXPECT_EQ(utilitiesOfKind[row.kind], row.utilities);
    }
    sum += row.fields;
  }
  // Ties the rows to the total of 839 fields. If each row matches and the rows add up to the whole
  // table, no field can have a kind that is not listed.
  EXPECT_EQ(sum, 839);
}

TEST(DialogTable, RadioRowsPerUtility) {
  std::map<int, int> rows;
  ForEachField([&](int u, int, const TDialogField& f) {
    if (f.MinOrKind == KindRadioRow) ++rows[u];
  });
  // Splits the 10 radio rows of the kind count by utility: 1 + 2 + 1 + 1 + 2 + 3. Utilities
  // without a radio row do not get an entry, since the map grows when one is found.
  EXPECT_EQ(rows, (std::map<int, int>{{kUtilitySpaceInMeasure, 1},
                                      {kUtilityAddCueNotes, 2},
                                      {kUtilityProcessParts, 1},
                                      {kUtilityPitchesUsed, 1},
                                      {kUtilityCrossStaff, 2},
                                      {kUtilityAddPitchNames, 3}}));
}

// Compares three views of a check box: the limits 0 and 1, the answer of IsCheckBoxField, and the
// stored IsCheckBox flag, which may be set on such a field but need not be.
TEST(DialogTable, CheckBoxesComeFromLimitsNeverFromKindCodes) {
  int checkBoxes = 0;
  ForEachField([&](int u, int f, const TDialogField& field) {
    SCOPED_TRACE(Where(u, f));
    // Kind codes share a slot with the lower limit, so a field holding one must not pass for a
    // check box, whatever its Max is.
    if (IsKindCode(field.MinOrKind)) {
      EXPECT_FALSE(field.IsCheckBoxField());
      EXPECT_EQ(field.IsCheckBox, 0);
    }
    // This condition ignores the layout code, whereas KindName tests for a distance first. Both
    // counts being 400 shows that no distance has the limits 0 and 1.
    if (field.MinOrKind == 0 && field.Max == 1) {
      EXPECT_TRUE(field.IsCheckBoxField());
      EXPECT_EQ(field.IsText, 0);
      ++checkBoxes;
    }
    // The builder may mark check boxes, and nothing else.
    if (field.IsCheckBox != 0) {
      EXPECT_TRUE(field.MinOrKind == 0 && field.Max == 1);
    }
  });
  EXPECT_EQ(checkBoxes, 400);
}

// ---- Defaults ---------------------------------------------------------------

TEST(DialogTable, DefaultsFitTheirFields) {
  ForEachField([&](int u, int f, const TDialogField& field) {
    SCOPED_TRACE(Where(u, f));
    const std::string kind = KindName(field);
    // Taken from IsText and not from the kind name, since note names, paths and other kinds can be
    // text fields and then need a default text too.
    const bool textual = field.IsText != 0;
    EXPECT_EQ(field.DefaultText != nullptr, textual) << "a text field has a default text, others none";
    if (kind == "check") {
      // Both variants are checked, as a check box can hold nothing but 0 or 1 in either.
      for (int32_t d : field.Defaults) EXPECT_TRUE(d == 0 || d == 1);
    } else if (kind == "number" || kind == "distance") {
      // The limits must leave a choice, so they may not be equal; the default may lie on either
      // limit.
      EXPECT_LT(field.MinOrKind, field.Max);
      EXPECT_GE(field.Defaults[0], field.MinOrKind);
      EXPECT_LE(field.Defaults[0], field.Max);
      // Variant-2 values are used only by the utilities that keep their own.
      if (OwnVariants[u]) {
        EXPECT_GE(field.Defaults[1], field.MinOrKind);
        EXPECT_LE(field.Defaults[1], field.Max);
      }
    } else if (kind == "radio" || kind == "radio row") {
      // The default of a radio field is an index from 0 into the choices of its caption. Max does
      // not give their number: the Space in Measure row has three choices, a Max of 5 and the
      // default 2, which is "end".
      const int choices = Parse(field.CaptionEN).choices;
      EXPECT_GE(choices, 2);
      if (u == 60 && f == 3) {
        // Kept as stored: one past the last of two choices; the builder clamps it.
        EXPECT_EQ(field.Defaults[0], 2);
        EXPECT_EQ(choices, 2);
      } else {
        EXPECT_LT(field.Defaults[0], choices);
      }
    } else {
      // Text fields and list kinds keep 0 in the number slot; the starting value of a text field
      // is its DefaultText.
      EXPECT_EQ(field.Defaults[0], 0);
    }
  });
}

TEST(DialogTable, OnlyOwnVariantUtilitiesAndTheProgramOptionsDifferInVariantTwo) {
  struct Differs {
    int utility, field, variant1, variant2;
    // Compares all four members, so a difference in one variant's value is enough to fail.
    bool operator==(const Differs&) const = default;
  };
  std::vector<Differs> found;
  ForEachField([&](int u, int f, const TDialogField& field) {
    // Collected for the whole table, so a second value changed by accident in some other utility
    // turns up as an extra entry.
    if (field.Defaults[0] != field.Defaults[1]) found.push_back({u, f, field.Defaults[0], field.Defaults[1]});
  });
  // Has to stand in table order, by utility and then by field, because it is compared with the
  // collected list position by position.
  const std::vector<Differs> expected = {
      {kUtilityMoveSyllables, 0, 17, 0},  {kUtilityParentheses, 2, 16, 18},   {kUtilityParentheses, 5, -25, -23},
      {kUtilityNewSpacing, 11, -35, 0},    {kUtilityNewSpacing, 12, -35, 0},
      {kUtilityProgramOptions, 1, 15, 0}, {kUtilityProgramOptions, 2, 20, 0}, {kUtilityProgramOptions, 7, 205, 0},
  };
  // Stops the test when the lengths differ, since the loop below indexes both lists with the same
  // i.
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(Where(expected[i].utility, expected[i].field));
    EXPECT_TRUE(found[i] == expected[i]) << "found " << Where(found[i].utility, found[i].field)
                                         << ": " << found[i].variant1 << "/" << found[i].variant2;
  }
}

// ---- Rows the dialog code relies on -----------------------------------------

struct SampleRow {
  int utility, field;
  // Null when the English caption is not compared, as for the path rows with long hint texts.
  const char16_t* english;
  const char16_t* german;  // null: not checked word for word here
  int32_t minOrKind;
  // An unset limit or default is simply not compared. The note name rows use this, as the number
  // slots are not what matters for them.
  std::optional<int32_t> max;
  // One value that both variants must have. Fields whose variants differ cannot be described by
  // this struct.
  std::optional<int32_t> byDefault;
  int32_t dependency;
  int32_t layout;
  bool isText;
  const char16_t* defaultText;  // checked when isText
  bool readOnly = false;
};

TEST(DialogTable, SampleRows) {
  // Some German texts are split, as in u"au\xDF" u"er": a hex escape takes in every hex digit that
  // follows, so "\xDF" directly before "e" would be read as 0xDFE. Letters a to f and digits after
  // an escape need such a break.
  const std::vector<SampleRow> rows = {
      {kUtilityTrillNotes, 0,
       u"This plug-in converts grace notes preceding a note into trill notes following the main note.\n"
       u"A hidden rest and the trill note itself will be placed in voice 2.\n"
       u"Duration of grace notes to be modified (4=quarter)",
       nullptr, 1, 128, 4, 0, 0, false, nullptr},
      {kUtilityTrillNotes, 1, u"Automatic hidden rest duration", u"Automatische Dauer der versteckten Pause", 0, 1, 1,
       0, 0, false, nullptr},
      {kUtilityTremolos, 10, u"Override Human Playback?", u"Human Playback au\xDF" u"er Kraft setzen?", 0, 1, 1, 1,
       0, false, nullptr},
      {kUtilityTremolos, 17, u"Vertical stem length adjustment", u"Vertikale Halsll\xE4ngenanpassung", -400, 400, 17, 1,
       LayoutDistance, false, nullptr},
      {kUtilitySpaceInMeasure, 1, u"Add after:[beginning,selection,end]", u"Wo:[Anfang,Auswahl,Ende]", KindRadioRow, 5,
       2, 0, 0, false, nullptr},
      {kUtilityAlignMove, 5,
       u"Align[to nearest element,to farthest element,to average distance,set to value on the right]",
       u"Ausrichten:[am nahesten Element,am weitest entfernten El.,durchschnittlich,auf Wert setzen]", KindRadioGroup,
       5, 2, 0, 0, false, nullptr},
      {kUtilityBeamBreaker, 0, u"/Primary/*Break primary beams on beats?",
       u"/Hauptbalken/*Balken auf Schl\xE4gen unterbrechen?", 0, 1, 0, 0, 0, false, nullptr},
      {kUtilityScaleStaffPositions, 9, u"Absolute position of bottom staff",
       u"Absolute Position des untersten Systems ", -99999, 99999, 4000, -3, LayoutDistance, false, nullptr},
      {kUtilityOrchestration, 0, u"Instrument", u"Instrument", KindStaffName, 0, std::nullopt, 0, -1020, true, u"",
       true},
      {kUtilityOrchestration, 3, u"maximum range", u"Maximalumfang", KindNoteName, std::nullopt, std::nullopt, 0, -1008,
       true, u"C4"},
      {kUtilityOrchestration, 4, u"", u"", KindNoteName, std::nullopt, std::nullopt, 0, -1008, true, u"C6"},
      {kUtilityPitchProjection, 0, nullptr, nullptr, KindPath, std::nullopt, std::nullopt, 0, 0, true,
       u"10*sin(x/10)+a"},
      {kUtilityImport, 0, nullptr, nullptr, KindPath, std::nullopt, std::nullopt, 0, LayoutBrowse, true, u"cue.txt"},
      {kUtilityImport, 11, nullptr, nullptr, KindPath, std::nullopt, std::nullopt, 0, LayoutBrowse, true,
       u"*.mid;*.midi"},
  };
  // Each row is looked up by utility and field, so inserting a field into a utility shifts the
  // later ones and the rows here have to be renumbered with it.
  for (const SampleRow& row : rows) {
    SCOPED_TRACE(Where(row.utility, row.field));
    const TDialogField& f = Dialog[row.utility][row.field];
    if (row.english != nullptr) {
      EXPECT_EQ(Str(f.CaptionEN), Str(row.english)) << Utf8(f.CaptionEN);
    }
    if (row.german != nullptr) {
      EXPECT_EQ(Str(f.CaptionDE), Str(row.german)) << Utf8(f.CaptionDE);
    }
    EXPECT_EQ(f.MinOrKind, row.minOrKind);
    if (row.max) {
      EXPECT_EQ(f.Max, *row.max);
    }
    if (row.byDefault) {
      EXPECT_EQ(f.Defaults[0], *row.byDefault);
      EXPECT_EQ(f.Defaults[1], *row.byDefault);
    }
    EXPECT_EQ(f.DependencyCode, row.dependency);
    EXPECT_EQ(f.LayoutCode, row.layout);
    EXPECT_EQ(f.IsText != 0, row.isText);
    EXPECT_EQ(f.IsReadOnly != 0, row.readOnly);
    if (row.isText) {
      EXPECT_EQ(Str(f.DefaultText), Str(row.defaultText)) << Utf8(f.DefaultText);
    }
  }
  // The file name caption ends with its browse hint and its label.
  const std::u16string importCaption = Str(Dialog[kUtilityImport][0].CaptionEN);
  const std::u16string tail = u"Double-click the file name to browse your disks.\nFilename";
  // Without this check the subtraction below would wrap around for a caption shorter than the
  // tail, and substr would throw instead of reporting a failure.
  ASSERT_GE(importCaption.size(), tail.size());
  EXPECT_EQ(importCaption.substr(importCaption.size() - tail.size()), tail);
  // The first two lines of 0.0 become the page hint; the German caption has as many.
  EXPECT_EQ(Parse(Dialog[kUtilityTrillNotes][0].CaptionDE).hintLines, 2);
}

// Rows of Trill Notes, Custom Chord Styles, Replace Pitches, Transpose and
// Add Pitch Names as their tools define them: kind, limits, default, default
// text, dependency, both layout codes and (where given) the German caption.
// A text field of number width carries KindShortText as its layout code and
// its row/box code in `LayoutCode2`; a distance that opens a row does the same.
TEST(DialogTable, ToolDefinedRowsKeepTheirCodes) {
  // min holds the kind code for kinds that have one, such as the note name of Replace Pitches.
  // byDefault stands for both variants.
  struct Row {
    int utility, field;
    std::string kind;
    int32_t min, max, byDefault;
    const char16_t* defaultText;  // checked for text kinds
    int32_t dependency, layout, layout2;
    const char16_t* german;  // null: not checked here
  };
  // Two codes interplay here. Custom Chord Styles 16 has LayoutDistance first and -203 second, so
  // the builder reads -203; field 14 has -200 first, which is read directly, and 0 second.
  const std::vector<Row> rows = {
      {kUtilityTrillNotes, 1, "check", 0, 1, 1, nullptr, 0, 0, 0, nullptr},
      {kUtilityCustomChordStyles, 1, "text", 0, 0, 0, u"DO", 0, KindShortText, -200, nullptr},
      {kUtilityCustomChordStyles, 2, "text", 0, 0, 0, u"RE", 0, KindShortText, 0, nullptr},
      {kUtilityCustomChordStyles, 3, "text", 0, 0, 0, u"MI", 0, KindShortText, -200, nullptr},
      {kUtilityCustomChordStyles, 4, "text", 0, 0, 0, u"FA", 0, KindShortText, 0, nullptr},
      {kUtilityCustomChordStyles, 5, "text", 0, 0, 0, u"SOL", 0, KindShortText, -200, nullptr},
      {kUtilityCustomChordStyles, 6, "text", 0, 0, 0, u"LA", 0, KindShortText, 0, nullptr},
      {kUtilityCustomChordStyles, 7, "text", 0, 0, 0, u"SI", 0, KindShortText, 0, nullptr},
      {kUtilityCustomChordStyles, 13, "text", 0, 0, 0, u"/", 0, KindShortText, 0, nullptr},
      {kUtilityCustomChordStyles, 14, "text", 0, 0, 0, u"Times New Roman", 0, -200, 0, nullptr},
      {kUtilityCustomChordStyles, 16, "distance", -1000, 1000, -48, nullptr, 0, LayoutDistance, -203, nullptr},
      {kUtilityCustomChordStyles, 23, "check", 0, 1, 0, nullptr, 0, -200, 0, nullptr},
      {kUtilityCustomChordStyles, 25, "text", 0, 0, 0, u"", 0, KindShortText, 0, nullptr},
      {kUtilityCustomChordStyles, 27, "text", 0, 0, 0, u"", -2, KindShortText, 0, nullptr},
      {kUtilityReplacePitches, 0, "note name", KindNoteName, 0, 0, u"", 0, -200, 0,
       u"Dieser Plug-In tauscht die Tonh\xF6hen in allen Oktavlagen aus!\n\xC4ndern:"},
      {kUtilityTranspose, 0, "text", 0, 0, 0, u"", 0, KindShortText, 0,
       u"/Transp./Noten transponieren um (z.B. -maj3,+dia3,+4,-aug5,+min7)"},
      {kUtilityTranspose, 2, "check", 0, 1, 0, nullptr, 0, 0, 0, u"Urspr\xFCngliche Tonh\xF6hen erhalten"},
      {kUtilityAddPitchNames, 3, "number", -15, 15, 0, nullptr, 1, -200, 0, nullptr},
      {kUtilityAddPitchNames, 4, "text", 0, 0, 0, u"C", 1, KindShortText, 0, nullptr},
      {kUtilityAddPitchNames, 7, "text", 0, 0, 0, u"Times New Roman", 0, -200, 0, nullptr},
      {kUtilityAddPitchNames, 9, "distance", -1000, 1000, -200, nullptr, -1007, LayoutDistance, 0, nullptr},
      {kUtilityAddPitchNames, 15, "text", 0, 0, 0, u"-,Do,Di", 0, -200, 0, nullptr},
      {kUtilityAddPitchNames, 17, "text", 0, 0, 0, u"Mu,Mi,-", 0, -200, 0, nullptr},
      {kUtilityAddPitchNames, 19, "text", 0, 0, 0, u"Su,So,Si", 0, -200, 0, nullptr},
      {kUtilityAddPitchNames, 22, "text", 0, 0, 0, u"b", 0, KindShortText, -400, nullptr},
      {kUtilityAddPitchNames, 23, "text", 0, 0, 0, u"#", 0, KindShortText, 0, nullptr},
      {kUtilityAddPitchNames, 24, "text", 0, 0, 0, u"bb", 0, KindShortText, 0, nullptr},
      {kUtilityAddPitchNames, 25, "text", 0, 0, 0, u"x", 0, KindShortText, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(row.utility, row.field));
    // Ends the test before a slot behind the last field is read, which would show up as a series
    // of misleading mismatches.
    ASSERT_LT(row.field, DialogFieldCount(row.utility));
    const TDialogField& f = Dialog[row.utility][row.field];
    // Fields with KindShortText as their layout code are named "text" here and not "short text",
    // because their MinOrKind is 0 and KindName does not look for that code in LayoutCode.
    EXPECT_EQ(KindName(f), row.kind);
    EXPECT_EQ(f.MinOrKind, row.min);
    EXPECT_EQ(f.Max, row.max);
    EXPECT_EQ(f.Defaults[0], row.byDefault);
    EXPECT_EQ(f.Defaults[1], row.byDefault);
    EXPECT_EQ(f.DependencyCode, row.dependency);
    EXPECT_EQ(f.LayoutCode, row.layout);
    // The second code is compared even when it is 0, since a stray value in it would take effect
    // as soon as the first code falls below LayoutUseSecondCode.
    EXPECT_EQ(f.LayoutCode2, row.layout2);
    // The row/box code the builder ends up reading.
    EXPECT_EQ(f.GetLayoutCode(), row.layout < LayoutUseSecondCode ? row.layout2 : row.layout);
    if (f.IsText != 0) {
      // Str turns null into an empty text, so a row without an expected default would silently
      // match a field whose default is empty. This makes the row state it.
      ASSERT_NE(row.defaultText, nullptr);
      EXPECT_EQ(Str(f.DefaultText), Str(row.defaultText)) << Utf8(f.DefaultText);
    } else {
      EXPECT_EQ(row.defaultText, nullptr) << "a text default on a field that holds no text";
    }
    if (row.german != nullptr) {
      EXPECT_EQ(Str(f.CaptionDE), Str(row.german)) << Utf8(f.CaptionDE);
    }
  }
}

// Covers the whole utility, row i standing for field i, with limits, both variants and both
// captions.
TEST(DialogTable, ProgramOptionsPage) {
  struct Row {
    const char16_t* english;
    const char16_t* german;
    std::string kind;
    // variant2 is separate because the two distances and the list height have 0 there: 15, 20 and
    // 205 in the first variant.
    int32_t min, max, byDefault, variant2;
  };
  const std::vector<Row> rows = {
      {u"/General/Automatic update layout when needed?",
       u"/Allgemeines/Bei Bedarf automatisch das Layout erneuern?", "check", 0, 1, 1, 1},
      {u"Dynamics align hotkeys move by", u"Dynamik-Ausrichtungs-Tasten verschieben um", "distance", 2, 1000,
       15, 0},
      {u"Spacing hotkeys stepping", u"Taktausrichtungs-Hotkey-Schrittweite", "distance", 1, 1000, 20, 0},
      {u"Spacing hotkeys add/remove space (rather than expand/compress)",
       u"Hotkeys f\xFCgen Platz hinzu (statt Ausrichtung zu weiten)", "check", 0, 1, 0, 0},
      {u"/User Interface/Allow window positions on second monitor",
       u"/Oberfl\xE4" u"che/Fensterpositionen auf zweitem Monitor erlauben", "check", 0, 1, 0, 0},
      {u"Always re-hook keyboard (compatibility option)",
       u"Bei jedem Aufruf die Tastaturabfrage neu installieren (Kompatibilit\xE4t)", "check", 0, 1, 0, 0},
      {u"Put Quodeck menu in menu bar?", u"Quodeck in der Men\xFCleiste?", "check", 0, 1, 1, 1},
      {u"Default height for selection lists (pixels):", u"Standardh\xF6he f\xFCr Auswahllisten (Pixel):",
       "number", 100, 1000, 205, 0},
      {u"Avoid system-wide keyboard hook", u"Systemweite Tastaturabfrage unterbinden", "check", 0, 1, 1, 1},
  };
  // Must hold before the loop: a field added to the table without a row here fails at once, and
  // the loop cannot run past the last field.
  ASSERT_EQ(DialogFieldCount(kUtilityProgramOptions), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(Where(kUtilityProgramOptions, static_cast<int>(i)));
    const TDialogField& f = Dialog[kUtilityProgramOptions][i];
    EXPECT_EQ(Str(f.CaptionEN), Str(rows[i].english)) << Utf8(f.CaptionEN);
    EXPECT_EQ(Str(f.CaptionDE), Str(rows[i].german)) << Utf8(f.CaptionDE);
    // The two hotkey distances and the list height are all plain ranges; KindName tells them apart
    // by the layout code of the distances.
    EXPECT_EQ(KindName(f), rows[i].kind);
    EXPECT_EQ(f.MinOrKind, rows[i].min);
    EXPECT_EQ(f.Max, rows[i].max);
    EXPECT_EQ(f.Defaults[0], rows[i].byDefault);
    EXPECT_EQ(f.Defaults[1], rows[i].variant2);
  }
}

TEST(DialogTable, EmptyCaptionsAreEmptyPageActivatingLabels) {
  std::vector<std::pair<int, int>> empty;
  ForEachField([&](int u, int f, const TDialogField& field) {
    // Unused slots have null captions and are not visited, so the captions found here are present
    // but empty.
    if (Str(field.CaptionEN).empty()) {
      empty.emplace_back(u, f);
      EXPECT_TRUE(Str(field.CaptionDE).empty()) << Where(u, f);
      // Parse reads an empty caption as a lone mark, which is where the activation comes from;
      // nothing in the table itself says so.
      const CaptionParts parts = Parse(field.CaptionEN);
      EXPECT_TRUE(parts.activates);
      EXPECT_TRUE(parts.label.empty());
    }
  });
  // Utilities 40 and 78 are the two per-staff grids; an empty caption anywhere else would appear
  // as a further pair.
  EXPECT_EQ(empty, (std::vector<std::pair<int, int>>{{40, 4}, {40, 6}, {78, 4}}));
}

// ---- Captions ---------------------------------------------------------------

TEST(DialogTable, GermanCaptionsShareTheEnglishStructure) {
  // The page hints of Accidentals and Harp Pedaling and the explanations of
  // Create Slurs, Custom Chord Styles, Add Pitch Names and the note of the
  // parts' "More ..." page break their German text into one line more than
  // their English (Shift System Optimization's German caption explains the
  // sign in a line of its own), those of Pitches Used and
  // Replace Pitches into one line less (the hint is one text either way).
  // The German captions of the beat-chart spacing tools have no counterpart
  // of the two lines that tell the English reader to space the measures
  // first. Export to spreadsheet's German file name caption has no
  // explanation.
  const std::map<std::pair<int, int>, int> germanHintLinesMore = {
      {{41, 0}, 1},  {{46, 0}, 1},  {{47, 0}, 1},  {{15, 0}, 1},  {{87, 0}, 1},  {{28, 0}, 1},  {{60, 0}, -1}, {{69, 0}, -1},
      {{54, 0}, 1},
      {{2, 0}, -2},  {{3, 0}, -2},  {{4, 0}, -2},  {{7, 0}, -2},  {{18, 0}, -2}, {{19, 0}, -2},
      {{37, 0}, -4}};
  // Captions are compared by their parts and not by their words, so a reworded translation passes
  // as long as pages, marks, hint lines and choices stay the same.
  ForEachField([&](int u, int f, const TDialogField& field) {
    SCOPED_TRACE(Where(u, f) + ": " + Utf8(field.CaptionDE));
    const CaptionParts en = Parse(field.CaptionEN);
    const CaptionParts de = Parse(field.CaptionDE);
    // A title in one language alone would start a page there and not in the other. Dependency
    // codes count from the start of a page, so pages have to begin at the same fields.
    EXPECT_EQ(en.title.has_value(), de.title.has_value()) << "page starts at the same field";
    EXPECT_EQ(en.activates, de.activates);
    const auto more = germanHintLinesMore.find({u, f});
    // The listed number is German lines minus English lines. For {37, 0} the German caption is
    // just "Dateiname" with no line break, so with -4 the English one must have four. A field that
    // is not listed needs equal counts.
    EXPECT_EQ(en.hintLines + (more == germanHintLinesMore.end() ? 0 : more->second), de.hintLines);
    // A stored choice is an index into the caption's list, so a different number of choices in one
    // language would make it point to something else.
    EXPECT_EQ(en.choices, de.choices);
    if (de.title) {
      EXPECT_FALSE(de.title->empty());
    }
    // A caption opening with "/" always closes its page title in reach.
    if (Str(field.CaptionEN).starts_with(u"/")) {
      EXPECT_TRUE(en.title.has_value());
    }
    // Parse leaves the title unset when the closing slash is more than 100 characters away, and
    // the caption would then show its leading slash as part of the label. A longer translated
    // title can run into this.
    if (Str(field.CaptionDE).starts_with(u"/")) {
      EXPECT_TRUE(de.title.has_value());
    }
  });
  for (int u = 0; u < kDialogUtilities; ++u) {
    // CountPages answers 1 for a utility without fields, so comparing such rows would say nothing.
    if (DialogFieldCount(u) == 0) continue;
    SCOPED_TRACE(u);
    EXPECT_EQ(CountPages(u, false), CountPages(u, true));
  }
}

TEST(DialogTable, GermanCaptionsStayWithinTheAnsiCodePage) {
  // Captions go to 8-bit texts through Windows-1252; German text uses only
  // characters that map there one to one.
  const std::u16string allowed = u"\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
  ForEachField([&](int u, int f, const TDialogField& field) {
    // The pointer is used without a null check; FilledSlotsComeFirstWithBothCaptions establishes
    // that a filled field has both captions.
    for (const char16_t* p = field.CaptionDE; *p != 0; ++p) {
      if (*p >= 0x80) {
        // Anything from 0x80 up has to be one of the seven letters in the list. A typographic dash
        // or quotation mark fails, and the message gives its number.
        EXPECT_NE(allowed.find(*p), std::u16string::npos) << Where(u, f) << " unit " << int(*p);
      }
    }
    // English captions are held to plain ASCII, which is stricter than the German rule.
    for (const char16_t* p = field.CaptionEN; *p != 0; ++p) EXPECT_LT(*p, 0x80) << Where(u, f);
  });
}

// Is this UTF-16 unit one byte of Windows-1252? The five bytes the code page
// leaves undefined stand for the control characters of the same number.
bool InAnsiCodePage(char16_t c) {
  // Used for membership alone, so the order of the characters is free. The 27 printable characters
  // and the 5 control characters together make up the 32 bytes from 0x80 to 0x9F.
  static const std::u16string upper =  // what bytes 0x80..0x9F stand for
      u"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u017D"
      u"\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178"
      u"\u0081\u008D\u008F\u0090\u009D";
  // Bytes 0xA0 to 0xFF have the same number in both encodings, so a range test is enough there.
  // U+0178 passes through the list, while U+0080 fails because byte 0x80 stands for U+20AC.
  return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || upper.find(c) != std::u16string::npos;
}

TEST(DialogTable, DefaultTextsSurviveTheAnsiCodePage) {
  // A text field's value travels as 8-bit text; a default that the code page
  // cannot hold would turn into "?". The umlaut conversion tables use most
  // of the code page's upper half.
  int units = 0;
  ForEachField([&](int u, int f, const TDialogField& field) {
    // Leaves the lambda for this field and not the test; fields without text have a null default.
    if (field.DefaultText == nullptr) return;
    for (const char16_t* p = field.DefaultText; *p != 0; ++p) {
      EXPECT_TRUE(InAnsiCodePage(*p)) << Where(u, f) << " unit " << int(*p);
      if (*p >= 0x80) ++units;
    }
  });
  // Makes sure the loop really met characters outside ASCII. If the conversion tables came out
  // empty, the check above would pass without having tested much.
  EXPECT_GT(units, 100);
  EXPECT_EQ(Str(Dialog[kUtilityCharacterSetConversion][0].DefaultText).substr(0, 3),
            u"\u2020\u0178\u0160");  // dagger, Y and S with marks
}

// ---- Dependencies -----------------------------------------------------------

TEST(FieldDeps, ReferencesUnpack) {
  struct Row {
    // low is the first reference and high the second; a code is low + 100 * high.
    int code, low, high;
  };
  const std::vector<Row> rows = {
      {0, 0, 0},    {1, 1, 0},     {-2, -2, 0},  {49, 49, 0},   {50, 50, 0},   {51, -49, 1},
      {150, 50, 1}, {98, -2, 1},   {103, 3, 1},  {203, 3, 2},   {501, 1, 5},   {-497, 3, -5},
      {-50, -50, 0}, {-51, 49, -1}, {14, 14, 0},  {1014, 14, 10},
  };
  // The low part runs from -50 to 50, so 50 stays whole while 51 becomes -49 and 1. In the same
  // way 98 is -2 and 1, and -51 is 49 and -1.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(fdep1(row.code), row.low);
    EXPECT_EQ(fdep2(row.code), row.high);
    // Putting the parts together must give the code again. This alone would allow other splits, so
    // the two checks above fix where the boundary lies.
    EXPECT_EQ(fdep1(row.code) + 100 * fdep2(row.code), row.code);
  }
}

// A stored code counts fields from 1 within its page; FieldDeps turns it into references that
// count from 1 within the utility. For utility 8, field 15, the code 203 means 3 and 2, the page
// starts at 12, and the result is 15 and 14, that is fields 14 and 13.
TEST(FieldDeps, CodesMadeAbsolute) {
  struct Row {
    int utility, field, code, pageStart, low, high;
  };
  // The page start is added to the size of a reference and the sign is kept: 98 is -2 and 1, and
  // on a page starting at 6 that gives -8 and 7. Codes beyond 1000 lose the 1000 and are not
  // shifted: 2014 gives 14 and 10, and -1007 gives -7.
  const std::vector<Row> rows = {
      {0, 2, -2, 0, -2, 0},      // first page: field 1 must be off
      {8, 3, 103, 0, 3, 1},      // fields 2 and 0
      {8, 15, 203, 12, 15, 14},  // page starting at field 12
      {49, 8, 98, 6, -8, 7},     // field 6 on, field 7 off
      {75, 5, -497, 0, 3, -5},
      {75, 14, 2014, 13, 14, 10},  // absolute, not shifted by the page start
      {87, 9, -1007, 7, -7, 0},
      {49, 17, 1, 6, 7, 0},  // opens a page, counts from the previous page's start
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(row.utility, row.field));
    // Checks the stored code first, so that a changed table entry is not mistaken for an error in
    // the conversion.
    EXPECT_EQ(Dialog[row.utility][row.field].DependencyCode, row.code);
    EXPECT_EQ(PageStart(row.utility, row.field), row.pageStart);
    // The result is packed like a stored code, so the same two functions take it apart: 15 and 14
    // are held as 1415.
    const int k = FieldDeps(row.utility, row.field);
    EXPECT_EQ(fdep1(k), row.low);
    EXPECT_EQ(fdep2(k), row.high);
  }
  // A utility outside the table, a utility without fields and a field index past the longest
  // utility, which has 30 fields, all give 0, meaning no dependency or a page starting at field 0.
  EXPECT_EQ(FieldDeps(-1, 0), 0);
  EXPECT_EQ(FieldDeps(89, 0), 0);
  EXPECT_EQ(PageStart(0, 30), 0);
}

// Sorts the codes other than 0 into three groups that do not overlap: 149 + 29 + 15 = 193.
TEST(FieldDeps, CodeCounts) {
  int nonZero = 0, oneSmall = 0, two = 0, absolute = 0;
  ForEachField([&](int, int, const TDialogField& f) {
    const int v = f.DependencyCode;
    if (v == 0) return;
    ++nonZero;
    // Absolute codes have to be picked out first. 2014 and -1007 also have a nonzero high part, 20
    // and -10, and would be counted as codes with two references.
    if (IsAbsoluteDependency(v)) {
      ++absolute;
    } else if (fdep2(v) != 0) {
      ++two;
    } else {
      ++oneSmall;
    }
  });
  EXPECT_EQ(nonZero, 193);
  EXPECT_EQ(oneSmall, 149);
  EXPECT_EQ(two, 29);
  EXPECT_EQ(absolute, 15);
}

TEST(FieldDeps, ReferencesNameSwitchesOfTheSameUtility) {
  ForEachField([&](int u, int f, const TDialogField&) {
    const int k = FieldDeps(u, f);
    for (int ref : {fdep1(k), fdep2(k)}) {
      // 0 stands for no reference. It can do so because references count from 1.
      if (ref == 0) continue;
      SCOPED_TRACE(Where(u, f) + " reference " + std::to_string(ref));
      // The sign tells whether the switch must be on or off and plays no part in finding it: 7 and
      // -7 both name field 6.
      const int target = (ref > 0 ? ref : -ref) - 1;
      // Inside a lambda this leaves just the current field, before the slot is read; the walk then
      // goes on with the next one.
      ASSERT_LT(target, DialogFieldCount(u));
      EXPECT_NE(target, f);
      const TDialogField& master = Dialog[u][target];
      // A reference asks whether a field is on, so it has to name a check box or a radio row. A
      // single radio group does not qualify here.
      const bool isSwitch = master.IsCheckBoxField() || master.MinOrKind == KindRadioRow;
      if (u == 15 && f == 24) {
        // As stored, -9 names the "Chords" distance: never on, so the field
        // stays enabled.
        EXPECT_FALSE(isSwitch);
      } else {
        EXPECT_TRUE(isSwitch);
      }
    }
  });
}

// ---- Layout codes -----------------------------------------------------------

TEST(DialogTable, LayoutCodesAreOnesTheBuilderKnows) {
  // The hundreds give the fields of a row and the last two digits the lines of a box, both
  // starting at this field. -203 opens a box of three lines whose first line is a row of two
  // fields; -3 is a box without a row, -200 a row without a box.
  const std::set<int32_t> rowBoxCodes = {-2, -3, -4, -5, -200, -202, -203, -204, -300, -303, -400};
  std::vector<std::pair<int, int>> browse;
  int distances = 0;
  ForEachField([&](int u, int f, const TDialogField& field) {
    SCOPED_TRACE(Where(u, f));
    const int32_t code = field.LayoutCode;
    // Below this threshold the first code says what the field is, and the row or box code moves to
    // LayoutCode2. Above it the first code is the row or box code itself, so a second one would go
    // unread.
    if (code < LayoutUseSecondCode) {
      EXPECT_TRUE(code == LayoutDistance || code == LayoutBrowse || code == KindShortText ||
                  IsGridLayout(code))
          << code;
    } else {
      EXPECT_EQ(field.LayoutCode2, 0) << "only read below -1000";
    }
    // Arrives at 110, the same number as the "distance" kind, so no field with a distance layout
    // has been named otherwise by KindName.
    if (code == LayoutDistance) ++distances;
    if (code == LayoutBrowse) browse.emplace_back(u, f);
    // For a radio group the layout code is an index into RadioPlacements. The return is needed
    // because the checks below would read that index as a row or box code.
    if (field.MinOrKind == KindRadioGroup) {
      EXPECT_GE(code, 0);
      EXPECT_LT(code, kRadioPlacements);
      return;
    }
    // Compares in both directions: fields of utilities 40 and 78 must have a grid code, and fields
    // of other utilities must not.
    EXPECT_EQ(IsGridLayout(code), u == 40 || u == 78) << "only the per-staff grids";
    // Read through GetLayoutCode so that a row code stored in LayoutCode2, as with a distance that
    // opens a row, is held against the same list.
    const int32_t l = field.GetLayoutCode();
    if (l != 0 && !IsGridLayout(l) && l != LayoutDistance && l != LayoutBrowse) {
      EXPECT_TRUE(rowBoxCodes.count(l) == 1) << l;
    }
  });
  EXPECT_EQ(distances, 110);
  EXPECT_EQ(browse, (std::vector<std::pair<int, int>>{{59, 0}, {59, 11}}));
}

// Works out the last field that a row or box code reaches, then checks the fields in between for
// things that cannot stand there, such as a new page or a list.
TEST(DialogTable, RowsAndBoxesStayOnOnePage) {
  ForEachField([&](int u, int f, const TDialogField& field) {
    const int32_t l = field.GetLayoutCode();
    // Keeps the codes from -2 to -999, which open a row or box. 0 and the special codes concern a
    // single field.
    if (l > -2 || l < -999) return;
    SCOPED_TRACE(Where(u, f) + " code " + std::to_string(l));
    // For -203 this gives a row of 2 fields and a box of 3 lines.
    const int rowFields = (-l) / 100;
    const int boxFields = (-l) % 100;
    const int n = DialogFieldCount(u);
    // A row spans rowFields fields; a box spans boxFields lines, a row
    // inside it counting as one line.
    int last = f + std::max(rowFields, 1) - 1;
    if (boxFields > 0) {
      int lines = 0;
      int g = f;
      // Walks line by line, and a row inside the box takes up several fields. With -203 and two
      // single fields after the row, g moves from f to f + 2, f + 3 and f + 4, so the last field
      // is f + 3. If the third field opens a row of two itself, the box ends at f + 4.
      while (lines < boxFields && g < n) {
        const int32_t gl = Dialog[u][g].GetLayoutCode();
        const int span = (gl <= -2 && gl >= -999 && (-gl) / 100 > 0) ? (-gl) / 100 : 1;
        g += span;
        ++lines;
      }
      // Fails when the utility runs out of fields before the box has all its lines.
      EXPECT_EQ(lines, boxFields);
      // Takes the farther of row end and box end, so the checks below cover both when one code
      // opens the two together.
      last = std::max(last, g - 1);
    }
    // A row inside the box can carry g beyond n, so this has to hold before the fields up to last
    // are read.
    ASSERT_LT(last, n);
    for (int g = f; g <= last; ++g) {
      SCOPED_TRACE(Where(u, g));
      const TDialogField& member = Dialog[u][g];
      // The first field may open a page, since a page can begin with a row or box. A title on a
      // later member would tear the group apart.
      if (g > f) {
        EXPECT_FALSE(Parse(member.CaptionEN).title.has_value()) << "no page starts inside";
      }
      EXPECT_FALSE(IsListKind(member.MinOrKind));
      EXPECT_NE(member.MinOrKind, KindRadioGroup);
      // A radio row fills a line of its own: it may stand in a box but not among the fields that
      // share a row.
      if (rowFields > 0 && g < f + rowFields) {
        EXPECT_NE(member.MinOrKind, KindRadioRow);
      }
    }
  });
}

TEST(DialogTable, PerStaffGridColumns) {
  // These are the two utilities with a staff name field, which the kind list counts as 2.
  for (int u : {40, 78}) {
    SCOPED_TRACE(u);
    const int n = DialogFieldCount(u);
    // Ends the test if a utility is empty or has a single field, since a grid needs more than the
    // staff name column.
    ASSERT_GT(n, 1);
    EXPECT_EQ(Dialog[u][0].MinOrKind, KindStaffName);
    // The staff name column has the code that SampleRows gives as -1020 for Orchestration.
    EXPECT_EQ(Dialog[u][0].LayoutCode, LayoutGridColumn(20));
    for (int f = 0; f < n; ++f) {
      SCOPED_TRACE(f);
      const int32_t code = Dialog[u][f].LayoutCode;
      EXPECT_TRUE(code == -1008 || code == -1012 || code == -1020 || code == -1090) << code;
      // Grid codes lie below the threshold, so LayoutCode2 is read instead and must be 0. Grid
      // fields thus open no rows or boxes and are passed over by RowsAndBoxesStayOnOnePage.
      EXPECT_EQ(Dialog[u][f].GetLayoutCode(), 0);
    }
  }
}

// ---- Companion tables -------------------------------------------------------

TEST(DialogCompanions, ButtonCaptions) {
  struct Row {
    const UtilityTexts* table;
    const char* name;
    // English text first, German second. A utility that is not listed must have null in both.
    std::map<int, std::pair<const char16_t*, const char16_t*>> entries;
  };
  // Entry 21 has an English text and null for German, so the two languages are not filled in step
  // here as they are in the field captions.
  const std::vector<Row> rows = {
      {&GoLabel, "GoLabel",
       {{21, {u"OK", nullptr}}, {55, {u"&Paste", u"&Ablegen"}}, {63, {u"C&ompare", u"&Vergleichen"}}}},
      {&ExtraButton1, "ExtraButton1",
       {{55, {u"C&opy", u"&Lesen"}},
        {63, {u"R&ead", u"&Lesen"}},
        {67, {u"Remove these effects from selection", u"Effekte in markierten Takten entfernen"}}}},
      {&ExtraButton2, "ExtraButton2", {{67, {u"&Play", u"Play"}}}},
  };
  for (const Row& row : rows) {
    for (int u = 0; u < kDialogUtilities; ++u) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(u));
      const auto it = row.entries.find(u);
      const char16_t* en = it == row.entries.end() ? nullptr : it->second.first;
      const char16_t* de = it == row.entries.end() ? nullptr : it->second.second;
      // The pointers are compared as null or not before the texts, because Str would let an empty
      // caption pass for an absent one.
      EXPECT_EQ((*row.table)[0][u] == nullptr, en == nullptr);
      EXPECT_EQ((*row.table)[1][u] == nullptr, de == nullptr);
      EXPECT_EQ(Str((*row.table)[0][u]), Str(en));
      EXPECT_EQ(Str((*row.table)[1][u]), Str(de));
    }
  }
}

TEST(DialogCompanions, UtilityNumbers) {
  struct Row {
    const std::array<int32_t, kDialogUtilities>* table;
    const char* name;
    std::map<int, int32_t> entries;
  };
  // Only utilities with a value other than 0 are listed; the loop expects 0 for the others, so an
  // added entry fails until it is written here.
  const std::vector<Row> rows = {
      {&SubMasks, "SubMasks", {{26, 28}, {27, 28}, {35, 28}, {34, 38}, {49, 86}, {57, 86}}},
      {&SubVariants, "SubVariants",
       {{6, 1}, {20, 1}, {23, 1}, {26, 1}, {27, 1}, {29, 1}, {34, 1}, {35, 1}, {67, 1}}},
      {&MinWidths, "MinWidths", {{55, 440}, {63, 440}}},
  };
  for (const Row& row : rows) {
    for (int u = 0; u < kDialogUtilities; ++u) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(u));
      const auto it = row.entries.find(u);
      EXPECT_EQ((*row.table)[u], it == row.entries.end() ? 0 : it->second);
    }
  }
  // A linked sub-dialog is a utility that has a dialog of its own.
  for (int u = 0; u < kDialogUtilities; ++u) {
    // 0 means that no sub-dialog is linked, which is why utility 0 cannot be named as one. The
    // linked utility must have fields, or an empty dialog would open.
    if (SubMasks[u] != 0) {
      EXPECT_GT(DialogFieldCount(SubMasks[u]), 0) << u;
    }
  }
}

// A sub-dialog opens in its listed variant, and in variant 1 where none is
// listed, whatever dialogs were opened before.
TEST(DialogCompanions, SubDialogVariant) {
  const struct {
    int utility;
    int variant;
  } rows[] = {
      {kUtilityFill, 1},              // its slur page: a sub-dialog, no listed variant
      {kUtilityShift, 1},             // the same
      {kUtilityProcessParts, 1},      // part options, listed
      {kUtilityProportionality, 1},   // listed without a sub-dialog
      {kUtilityTrillNotes, 0},        // neither
      {-1, 0},
      {kDialogUtilities, 0},
  };
  // Four cases are covered: a linked sub-dialog with and without a listed variant, a listed
  // variant without a sub-dialog, and neither. The last two rows lie just outside the table at
  // both ends and must give 0.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.utility);
    EXPECT_EQ(SubDialogVariant(row.utility), row.variant);
  }
  EXPECT_EQ(SubVariants[kUtilityFill], 0) << "the listed table stays as listed";
}

TEST(DialogCompanions, VariantFlags) {
  std::vector<int> own, quiet;
  // Runs to kVariantFlags, since the flag tables have a length of their own and need not cover
  // each utility.
  for (int u = 0; u < kVariantFlags; ++u) {
    if (OwnVariants[u]) own.push_back(u);
    if (QuietVariants[u]) quiet.push_back(u);
  }
  // These four are the utilities for which DefaultsFitTheirFields also holds the second value to
  // the limits. Setting a flag for another one brings its second values under that check.
  EXPECT_EQ(own, (std::vector<int>{1, 5, 6, 10}));
  EXPECT_EQ(quiet, (std::vector<int>{0}));
}

TEST(DialogCompanions, RadioPlacementsAndHandPlacedFields) {
  // The rows are picked by the layout code of a radio group; the one group in the table, in
  // Align/Move, has code 0 and uses the first.
  EXPECT_EQ(RadioPlacements[0].WidthPercent, 50);
  EXPECT_EQ(RadioPlacements[0].HeightPercent, -20);
  EXPECT_EQ(RadioPlacements[0].LabelColumnPercent, 300);
  EXPECT_EQ(RadioPlacements[1].WidthPercent, 100);
  EXPECT_EQ(RadioPlacements[1].LabelColumnPercent, 100);

  struct Row {
    // Position and size as stored; the last two are 0 for entries that give a position alone.
    int language, utility, field, x, y, w, h;
  };
  const std::vector<Row> rows = {
      {0, 1, 0, 220, 2, 0, 0}, {0, 1, 1, 220, 29, 0, 0}, {0, 24, 3, 168, 30, 250, 33},
      {1, 24, 3, 179, 30, 255, 33}, {1, 41, 2, 0, 0, 163, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(row.utility, row.field) + " language " + std::to_string(row.language));
    // DlgInfo holds one pointer per language, hence the dereference before indexing by utility and
    // field. The same field can differ between languages: field 3 of utility 24 has x 168 in one
    // and 179 in the other.
    const TDlgPlacement& p = (*DlgInfo[row.language])[row.utility][row.field];
    EXPECT_EQ(p.x, row.x);
    EXPECT_EQ(p.y, row.y);
    EXPECT_EQ(p.w, row.w);
    EXPECT_EQ(p.h, row.h);
  }
  // Placements address filled fields only.
  for (int language = 0; language < 2; ++language) {
    for (int u = 0; u < kDialogUtilities; ++u) {
      // Starts at the first unused slot, so for a utility without fields the whole row is checked.
      // A placement left behind after a field was removed is caught here.
      for (int f = DialogFieldCount(u); f < kDialogFields; ++f) {
        const TDlgPlacement& p = (*DlgInfo[language])[u][f];
        EXPECT_TRUE(p.x == 0 && p.y == 0 && p.w == 0 && p.h == 0) << Where(u, f);
      }
    }
  }
}

}  // namespace

// Align/Move, Create Hairpins and Expressions speak German as the tools are
// described; a sample of their pages' first fields and their odd ones.
TEST(DialogTable, TheDynamicsToolsGermanCaptions) {
  struct Row {
    int utility, field;
    const char16_t* german;
  } rows[] = {
      {29, 0, u"/Hauptseite/Vortragsangaben?"},
      {29, 2, u"Eigene Intell. Zchn?"},
      {29, 7, u"oberhalb?"},
      {29, 11, u"/Positionierung/Zur Positionierung beachten: Gabeln?"},
      {29, 15, u"/Mehr/Kollisionen mit dem Notensystem vermeiden?"},
      {29, 24, u"Nicht horizontal bewegen wenn Abstand gr\xF6\xDF" u"er als:"},
      {44, 0,
       u"Die Gabeln werden zwischen noten- und taktbezogenen Vortragsangaben\neingef\xFCgt (nicht mischen). Falls "
       u"keine linke und/oder rechte Dynamikangabe\nfestgelegt wird, werden die Gabeln zwischen alle Dynamikpaare "
       u"eingef\xFCgt.\nCrescendos"},
      {44, 2, u"nur bei linker Dynamikangabe"},
      {44, 7, u"\xD6" u"ffnungsbreite"},
      {72, 0, u"/Konvertieren/*Taktbezogene Vortragsangaben auf das System beziehen?"},
      {72, 11, u"Horiz. Positionen taktbez. Vortragsangaben multiplizieren mit:"},
      {72, 12, u"/Textbl\xF6" u"cke/*Taktbezogene Textbl\xF6" u"cke in Vortragsangaben umwandeln?"},
  };
  // Compares the full stored text with its slashes, marks and line breaks, so a lost page title
  // fails here as well as in the structure test.
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(row.utility, row.field));
    // A null caption becomes an empty text and is reported as a mismatch, since the expected texts
    // are not empty.
    EXPECT_EQ(Str(Dialog[row.utility][row.field].CaptionDE), Str(row.german));
  }
}

// The German captions of fields 0 and 11 of utility 59 both contain three line breaks, the blank
// line in the second included. Neither field is among the listed exceptions of the structure test,
// so their English captions must have three too.
TEST(DialogTable, TheImportAndExportToolsGermanCaptions) {
  struct Row {
    int utility, field;
    const char16_t* german;
  } rows[] = {
      {37, 0, u"Dateiname"},
      {37, 1, u"Anzahl Dezimalstellen (0-3):"},
      {37, 2, u"Spaltentrennzeichen:"},
      {37, 3, u"Dezimaltrennzeichen:"},
      {59, 0,
       u"/Auricle/This plug-in imports Auricle cue files saved\nas TEXT files.\nDouble-click the file name to browse "
       u"your disks.\nDateiname"},
      {59, 1, u"Verbesserter Stil"},
      {59, 2, u"Position f\xFCr Hits (0=nicht imp.)"},
      {59, 3, u"... f\xFCr Metronomangaben"},
      {59, 4, u"... f\xFCr Elapsed Time"},
      {59, 5, u"... f\xFCr SMPTE Time"},
      {59, 6, u"... f\xFCr Visuals"},
      {59, 7, u"... f\xFCr Steamers"},
      {59, 8, u"Schriftart"},
      {59, 9, u"Schriftgr\xF6\xDF" u"e"},
      {59, 10, u"Streamer-Symboll\xE4nge (EDUs)"},
      {59, 11, u"/Midi/Dieser Plug-In importiert Marker aus\nMidi-Dateien.\n\nDateiname"},
      {59, 12, u"Neues Klickspur-System erzeugen"},
      {59, 13, u"System l\xF6schen"},
      {59, 14, u"Taktarten import."},
      {59, 15, u"Midi-Marker-Position: vertikal"},
      {59, 16, u"Horizontal (taktbez=EDUs, notenbez=EVPUs)"},
      {59, 17, u"Angehefteten Notenkopf vergr. (%)"},
      {59, 18, u"Notenkopf"},
      {59, 19, u"TEXT - Taktzeit als Dezimalzahl anh\xE4ngen"},
      {59, 20, u"Schriftart"},
      {59, 21, u"Schriftgr\xF6\xDF" u"e"},
      {59, 22, u"Fett"},
      {59, 23, u"Kursiv"},
  };
  for (const Row& row : rows) {
    // The trace names utility and field, as two rows can expect the same text: "Schriftart" stands
    // at fields 8 and 20, and "Dateiname" opens utility 37.
    SCOPED_TRACE(Where(row.utility, row.field));
    EXPECT_EQ(Str(Dialog[row.utility][row.field].CaptionDE), Str(row.german));
  }
}

// The playback tool's pages and captions in German, field by field.
TEST(DialogTable, ThePlaybackToolsGermanCaptions) {
  struct Row {
    // Just the field is stored, since the rows all belong to utility 67. Titles stand at fields 0,
    // 7, 11, 18 and 21, and fields 24 and 26 have the activating mark without a title.
    int field;
    const char16_t* german;
  } rows[] = {
      {0, u"/Gliss/*Glissando-Wiedergabe erzeugen?"},
      {1, u"Nach wieviel Prozent Notendauer beginnen:"},
      {2, u"Gegriffene Glissandi?"},
      {3, u"Wieviele T\xF6ne pro Oktave?"},
      {4, u"F\xFCr welche Bender Range?"},
      {5, u"Bender Range setzen?"},
      {6, u"Events pro Viertelnote?"},
      {7, u"/Gabeln/*Wiedergabe von Gabeln (als Volume-\xC4nderungen)?"},
      {8, u"Volume-\xC4nderungen pro Viertelnote?"},
      {9, u"Am Ende auf 64 zur\xFC" u"cksetzen?"},
      {10, u"Am Anfang des St\xFC" u"ckes auf 64 setzen?"},
      {11, u"/Triller etc./*Wiedergabe von Trillern/Tremoli?"},
      {12, u"Drei Striche = freies Tremolo?"},
      {13, u"Wieviele Triller-/Tremolot\xF6ne pro Viertelnote?"},
      {14, u"Nach wieviel Prozent Notendauer beginnen:"},
      {15, u"Triller mit Vorhalt beginnen?"},
      {16, u"Akkorde: h\xF6" u"chste Note trillern?"},
      {17, u"Trillerintervall in Halbt\xF6nen festlegen:"},
      {18, u"/Mehr/Hinzugef\xFCgte Playback-Noten verstecken?"},
      {19, u"Bevorzugte Ebene f\xFCr Playback-Noten:"},
      {20, u"Human Playback au\xDF" u"er Kraft setzen?"},
      {21, u"/Spezial/*MIDI-Notennummer von Trillern/Tremoli \xE4ndern"},
      {22, u"von"},
      {23, u"in"},
      {24, u"*Spezial-Notennummern f\xFCr Staccato?"},
      {25, u"dazuaddieren:"},
      {26, u"*Notendauern ver\xE4ndern (au\xDF" u"er bei Legato)?"},
      {27, u"auf wieviel Prozent?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(67, row.field));
    EXPECT_EQ(Str(Dialog[67][row.field].CaptionDE), Str(row.german));
  }
}

// New Spacing's captions in German, field by field, with the pages they open.
TEST(DialogTable, NewSpacingsGermanCaptions) {
  struct Row {
    // Titles stand at fields 0, 9 and 14. Fields 2, 4, 5, 8 and 15 have no row, so their German
    // wording is not compared here; their structure is still covered by
    // GermanCaptionsShareTheEnglishStructure.
    int field;
    const char16_t* german;
  } rows[] = {
      {0, u"/Hauptoptionen/Melismen verstecken"},
      {1, u"Ausnahme bei letzten Zeichen"},
      {3, u"Silben ignorieren, die mit weichen Bindestrichen anfangen?"},
      {6, u"Spezielle Vorbereitung f\xFCr Komplement\xE4rrhythmen"},
      {7, u"Mindestplatz f\xFCr Glissandi reservieren?"},
      {9, u"/Besondere Noten/Finales Notenausrichtung soll Vorschlagsnoten ignorieren"},
      {10, u"Vorschlagsnoten neu positionieren"},
      {11, u"Position einzelner durchgestrichener Vorschl\xE4ge (0=nicht \xE4ndern)"},
      {12, u"Verschiebung einzelner nicht durchgestrichener Vorschl\xE4ge (0=nicht \xE4ndern)"},
      {13, u"Versteckte Noten wie sichtbare behandeln"},
      {14, u"/Mehr/Zus\xE4tzlichen Raum f\xFCr \xFC" u"berlange Noten am Taktende vermeiden"},
      {16, u"X-tolen aus der Vorbereitungsphase wieder entfernen?"},
      {17, u"Mindestabstand f\xFCr Noten im Komplement\xE4rrhythmus"},
      {18, u"X-tolen bei Komplement\xE4rrhythmus ignorieren?"},
      {19, u"Vorzeichenwert f\xFCr jede erste Note in Komplement\xE4rrhythmustakten:"},
      {20, u"Position (0=Standard, ca. -28)"},
      {21, u"Bei Platzbedarf bewegen um"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(kUtilityNewSpacing, row.field));
    EXPECT_EQ(Str(Dialog[kUtilityNewSpacing][row.field].CaptionDE), Str(row.german));
  }
}
