// The sort tables of the music fonts and the sort keys, classification and
// order of text expression definitions, on definitions held in memory; the
// document gives the font names (Maestro is its default music font).
#include <gtest/gtest.h>

#include <finale_standin.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/fonts.h"
#include "host/host_globals.h"
#include "library_state.h"
#include "textexpr/text_expressions.h"

namespace {

struct Def {
  std::string text;
  std::string font;
  int size = 12;
  std::u16string unicode{};  // the text block's text; the text when empty
};

class SortKeysTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    finale_standin::NewDocument(u"Sorting");
    Host.FinaleVersion = 2014;
    // Makes MyFont an additional music font, which the row on additional fonts needs.
    model.sortTables.Load("MyFont");
  }
  void Hold(const std::vector<Def>& defs) {
    model.definitions.clear();
    for (const Def& d : defs) {
      TTxtExprRec& rec = *model.New();
      rec.text = d.text;
      rec.unicodeText = d.unicode.empty() ? eu16string(d.text.c_str()) : eu16string(d.unicode.c_str());
      // The word packs the font number in the low byte and the size in the high byte: size 24 adds
      // 24 * 256 = 6144. A font number above 255 would spill into the size.
      rec.SetOldWord(TTxtExprRec::kFontSizeWord,
                     static_cast<uint16_t>(FX_FontNameToNum(d.font.c_str()) + d.size * 256));
    }
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> texts;
    // Stops at count, not at Count(), which also takes in the blank slots a sort may put behind
    // the definitions.
    for (int i = 0; i < model.count; ++i) texts.push_back(model.definitions[static_cast<size_t>(i)]->Text());
    return texts;
  }
  TTextExpressions model;
};

TEST_F(SortKeysTest, KeysClassesAndOrder) {
  struct Row {
    const char* what;
    std::vector<Def> defs;
    std::function<void(TSortOptions&)> options;  // null: the defaults
    bool standardLayout;
    int checked;  // the definition (in number order) whose keys are checked; -1 none
    std::string first, second;
    bool music, dynamic;
    std::vector<std::string> order;  // the texts after the sort; empty: not checked
  };
  // The second key is compared before the first: with music fonts last, "arco" carries "0" and
  // precedes "p", though p's first key, rank 4, is lower. Its leading digit separates text from
  // music fonts; for music fonts the class follows. In the row on an empty definition, "zzz" in
  // size 1 counts as empty and borrows the key before it plus a space, "arco ", which puts it
  // between "arco" and "b". With the order kept, the number is padded to five digits, so that
  // comparing text follows the numbers.
  const Row rows[] = {
      {"a text font: second key 1", {{"arco", "Times New Roman"}}, nullptr, false, 0, "arco", "1", false, false, {}},
      {"a music font: second key 0 and its class, characters by rank",
       {{"p", "Engraver Font Set", 24}}, nullptr, false, 0, "\x04", "01", true, true, {}},
      {"music fonts first", {{"arco", "Times New Roman"}, {"p", "Engraver Font Set", 24}}, nullptr, false, -1, "",
       "", false, false, {"p", "arco"}},
      {"music fonts last",
       {{"p", "Engraver Font Set", 24}, {"arco", "Times New Roman"}},
       [](TSortOptions& o) { o.musicFontsFirst = false; }, false, 1, "arco", "0", false, false, {"arco", "p"}},
      {"(cresc loses its parenthesis and is a dynamic", {{"(cresc.)", "Times New Roman"}}, nullptr, false, 0,
       "cresc.)", "1", false, true, {}},
      {"( and no letter keeps its text", {{"(...)", "Times New Roman"}}, nullptr, false, 0, "(...)", "1", false,
       false, {}},
      {"9 before 10: numbers", {{"10", "Times New Roman"}, {"9", "Times New Roman"}}, nullptr, false, -1, "", "",
       false, false, {"9", "10"}},
      {"010 compares as text", {{"9", "Times New Roman"}, {"010", "Times New Roman"}}, nullptr, false, -1, "", "",
       false, false, {"010", "9"}},
      {"digits before letters, accents after their letter, case last",
       {{"b", "Times New Roman"}, {"\xE1", "Times New Roman"}, {"A", "Times New Roman"}, {"a", "Times New Roman"},
        {"1", "Times New Roman"}},
       nullptr, false, -1, "", "", false, false, {"1", "a", "A", "\xE1", "b"}},
      {"case-sensitive off: case decides last", {{"A", "Times New Roman"}, {"a", "Times New Roman"}}, nullptr, false,
       -1, "", "", false, false, {"a", "A"}},
      {"case-sensitive on: the comparison that ignores case", {{"A", "Times New Roman"}, {"a", "Times New Roman"}},
       [](TSortOptions& o) { o.caseSensitive = true; }, false, -1, "", "", false, false, {"A", "a"}},
      {"an empty definition sticks to its predecessor",
       {{"arco", "Times New Roman"}, {"zzz", "Times New Roman", 1}, {"b", "Times New Roman"}}, nullptr, false, 1,
       "arco ", "1", false, false, {"arco", "zzz", "b"}},
      {"Maestro Wide ranks like Engraver Font Set", {{"x", "Maestro Wide", 24}}, nullptr, false, 0, "\x22", "01",
       true, false, {}},
      {"Jazz ranks like Petrucci", {{"x", "Jazz", 24}}, nullptr, false, 0, "\x2A", "05", true, false, {}},
      {"additional fonts rank like Petrucci", {{"x", "MyFont", 24}}, nullptr, false, 0, "\x2A", "05", true, false,
       {}},
      {"U+E52F is a dynamic under the standard layout", {{"x", "Maestro", 24, u"\uE52F"}}, nullptr, true, 0,
       "\x22", "0\x01", true, true, {}},
      {"f is not", {{"f", "Maestro", 24}}, nullptr, true, 0, "\x08", "0\x01", true, false, {}},
      {"separate sizes, priority 1: 12 before 14",
       {{"a", "Times New Roman", 14}, {"b", "Times New Roman", 12}},
       [](TSortOptions& o) {
         // The size goes into the second key as one character, 14 as \x0E and 12 as \x0C, so "b"
         // in size 12 comes before "a" in size 14 although its text is later.
         o.separateSizes = true;
         o.sizePriority = 1;
       },
       false, 0, "a", "1\x0E", false, false, {"b", "a"}},
      {"keep order: the numbers",
       {{"b", "Times New Roman"}, {"a", "Times New Roman"}}, [](TSortOptions& o) { o.keepOrder = true; }, false, 1,
       "", "00002", false, false, {"b", "a"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The rows share one model, so options set by one must not reach the next.
    model.sortOptions = TSortOptions{};
    if (row.options) row.options(model.sortOptions);
    Host.GUsingStandardMusicFontLayout = row.standardLayout;
    Hold(row.defs);
    // Builds the keys without reordering, so row.checked still counts in number order; the sort
    // has to come after these checks.
    model.PrepareSortRecs();
    if (row.checked >= 0) {
      const TTxtExprRec& rec = *model.Get(row.checked);
      EXPECT_EQ(rec.firstSortKey, row.first);
      EXPECT_EQ(rec.secondSortKey, row.second);
      EXPECT_EQ(rec.musicFont != 0, row.music);
      EXPECT_EQ(rec.dynamic != 0, row.dynamic);
    }
    if (!row.order.empty()) {
      model.Sort(model.sortOptions.keepOrder);
      EXPECT_EQ(Order(), row.order);
    }
  }
}

TEST_F(SortKeysTest, TheBuiltInListRanksItsFontsAndTheAliasesFollowThem) {
  const auto ranked = [this](const char* font) {
    const TSortTables* table = model.sortTables.Find(font);
    EXPECT_NE(table, nullptr) << font;
    // EXPECT_NE does not leave the lambda, so a missing table must return here before it is read.
    if (table == nullptr) return 0;
    // A listed character keeps its first place; the unlisted ones follow.
    const int listed = static_cast<int>(std::count_if(table->ranks.begin() + 1, table->ranks.end(),
                                                      [](uint8_t rank) { return rank <= 178; }));
    return listed;
  };
  EXPECT_EQ(ranked("Engraver Font Set"), 178);
  const TSortTables& petrucci = *model.sortTables.Find("Petrucci");
  // Counted apart from ranked, whose bound of 178 would take in characters that Petrucci's list,
  // ending at 169, does not name.
  EXPECT_EQ(std::count_if(petrucci.ranks.begin() + 1, petrucci.ranks.end(), [](uint8_t r) { return r <= 169; }),
            169);
  // 42 is \x2A, the first key that the Jazz and MyFont rows expect for "x"; 34 below is \x22, that
  // of Maestro Wide.
  EXPECT_EQ(petrucci.ranks['x'], 42);
  EXPECT_EQ(model.sortTables.Find("Engraver Font Set")->ranks['x'], 34);

  const TSortTables* opus = model.sortTables.Find("Opus");
  ASSERT_NE(opus, nullptr);
  for (int code = 1; code < 256; ++code) ASSERT_EQ(opus->ranks[static_cast<size_t>(code)], code);
  // The class is a character here, while the default music font gets the number 1, which sorts
  // below '1'; so its second key reads "0\x01" where Engraver Font Set has "01".
  EXPECT_EQ(opus->fontClass, '5');
  EXPECT_EQ(model.sortTables.Find("Tamburo")->fontClass, '6');

  // The default music font (Maestro) comes before its alias and takes class 1.
  EXPECT_EQ(model.sortTables.Find("Maestro")->fontClass, 1);
  EXPECT_EQ(model.sortTables.Find("Maestro")->ranks, model.sortTables.Find("Engraver Font Set")->ranks);
  EXPECT_EQ(model.sortTables.Find("Toccata")->ranks, petrucci.ranks);
  EXPECT_TRUE(model.sortTables.isMusicFont("PETRUCCI"));
  EXPECT_FALSE(model.sortTables.isMusicFont("Times New Roman"));
}

TEST_F(SortKeysTest, AdditionalFontNamesAreCutAtCommasAndTrimmed) {
  model.sortTables.Load(" Alpha , ,Beta ");
  EXPECT_NE(model.sortTables.Find("Alpha"), nullptr);
  EXPECT_NE(model.sortTables.Find("Beta"), nullptr);
  EXPECT_NE(model.sortTables.Find(""), nullptr) << "an empty part between commas names a table";
  const size_t before = model.sortTables.tables.size();
  model.sortTables.Load(" ");
  // A load replaces the additional tables of the one before, so the three from the first call go.
  EXPECT_EQ(model.sortTables.tables.size(), before - 3) << "blanks name nothing";
}

TEST_F(SortKeysTest, TheSortMakesTheRenumberMap) {
  // Numbers 1 to 3 hold "c", "a", "b": after the sort "a" is 1, "b" 2, "c" 3.
  Hold({{"c", "Times New Roman"}, {"a", "Times New Roman"}, {"b", "Times New Roman"}});
  model.Sort(false);
  EXPECT_EQ(Order(), (std::vector<std::string>{"a", "b", "c"}));
  // newNumber is a map by old number: slot 0 answers for old number 1, whatever definition now
  // stands there. Here slot 0 holds "a", yet its newNumber is 3, because old number 1 was "c".
  EXPECT_EQ(model.Get(0)->newNumber, 3) << "the definition numbered 1";
  EXPECT_EQ(model.Get(1)->newNumber, 1) << "the definition numbered 2";
  EXPECT_EQ(model.Get(2)->newNumber, 2) << "the definition numbered 3";
  EXPECT_TRUE(model.sorted);

  // A number beyond the count (after a deletion) gets a blank slot behind it.
  Hold({{"c", "Times New Roman"}, {"a", "Times New Roman"}, {"b", "Times New Roman"}});
  // Removes "a", number 2, and leaves "c" as 1 and "b" as 3. Old number 3 needs slot 2 of the map
  // although only two definitions remain, so the sort adds a slot there; "b" becomes 1 and "c"
  // becomes 2.
  model.definitions.erase(model.definitions.begin() + 1);
  model.Sort(false);
  EXPECT_EQ(model.count, 2);
  ASSERT_EQ(model.Count(), 3);
  EXPECT_EQ(model.Get(2)->number, 0) << "a blank slot, no definition";
  EXPECT_EQ(model.Get(2)->newNumber, 1) << "the definition numbered 3 is now 1";
  EXPECT_EQ(model.Get(0)->newNumber, 2);
  model.Sort(false);
  EXPECT_EQ(model.count, 2) << "a second sort drops the blank slot";
}

TEST(ExprCompareTest, TheMarkingFieldOf2004DecidesFirstWhenBothCarryIt) {
  TTxtExprRec a;
  TTxtExprRec b;
  // By the keys alone b comes first, so a negative result can come only from the marking field.
  a.secondSortKey = "1";
  b.secondSortKey = "0";
  a.has2004Attributes = b.has2004Attributes = 1;
  a.attributes2004[26] = 0x03;
  b.attributes2004[26] = 0x05;
  EXPECT_LT(ExprCompare(a, b), 0) << "3 before 5, whatever the keys";
  // 4 has bit 0 clear, 3 and 5 have it set; the field decides only when the bit is set in both.
  b.attributes2004[26] = 0x04;
  EXPECT_GT(ExprCompare(a, b), 0) << "bit 0 clear in one: the keys decide";
  EXPECT_EQ(ExprCompare(a, a), 0);
  // A signed comparison would take \x80 as -128 and put it before "a".
  EXPECT_EQ(AnsiStringBinaryCompare("\x80", "a"), 1) << "bytes compare unsigned";
  EXPECT_EQ(IntComp(2, 7), -1);
}

}  // namespace
