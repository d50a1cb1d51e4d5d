// The text expression definition cache (TTextExpressions2012) against the
// stand-in Finale's 'SODT' records in the 2012 layout.
#include <gtest/gtest.h>

#include <finale_standin.h>

#include "model/text_expression_layouts.h"
#include "model/text_expressions_2012.h"
#include "model_fixture.h"

namespace {

using finale_standin::OtherKey;

// Each test stores its definitions first and then calls cache.Load(). Get takes an index from 0,
// while the stored definitions are numbered from 1.
class TextExpressions2012Test : public ModelTest {
 protected:
  // A number without a record gives an empty vector, so a caller checks the size before it reads
  // words from the result.
  std::vector<uint8_t> StoredDefinition(uint16_t n) {
    return finale_standin::GetRecord(kTagTextExpressionDef, OtherKey(n)).value_or(std::vector<uint8_t>{});
  }
  // The text of a stored definition's text block.
  std::u16string StoredText(uint16_t n) {
    const auto raw = StoredDefinition(n);
    // A definition of under two bytes has no room for a block number. The marker text lets the
    // caller's comparison fail legibly instead of reading past the end.
    if (raw.size() < 2) return u"<missing>";
    // Follows two links: the definition's first word numbers the text block, and the block's
    // rawText numbers the raw text record. The block's rawTextKind completes that record's tag.
    const auto block = Stored<EDTTextBlock2004>(kTagTextBlock, OtherKey(static_cast<uint16_t>(sodt::Word(raw.data(), 0))));
    const auto text = finale_standin::GetRecord(MakeExtag('t', 'x', 0, 0) | block.rawTextKind,
                                                OtherKey(static_cast<uint16_t>(block.rawText)));
    if (!text) return u"<no raw text>";
    // No length is passed, so the string ends at the first zero unit. The stored text must
    // therefore carry its terminator.
    return std::u16string(reinterpret_cast<const char16_t*>(text->data()));
  }
  TTextExpressions2012 cache;
};

TEST_F(TextExpressions2012Test, LoadStopsAtTheFirstGap) {
  // Number 6 is left out. Load must stop there with five definitions, although 7, 8 and 9 are
  // stored.
  for (uint16_t n : {1, 2, 3, 4, 5, 7, 8, 9}) PutDefinition(n, {u"def" + std::u16string(1, char16_t('0' + n))});
  // Replaces definition 2. The values are text, flags, attr4, attr6, category and description, in
  // that order.
  PutDefinition(2, {u"^font(Times)cresc.", 0, 0, 0, 0, u"growing"});
  cache.Load();
  EXPECT_EQ(cache.Count(), 5);
  EXPECT_EQ(cache.LastNumber(), 5u);
  EXPECT_EQ(cache.Get(1)->number, 2);
  EXPECT_EQ(cache.Get(1)->text.ToU16(), u"^font(Times)cresc.");
  EXPECT_EQ(cache.Get(1)->description.ToU16(), u"growing");
  // Index 5 is one past the last of the five. Get answers with a blank record of number 0 and
  // minimum size, not with null, and index -1 gives the very same record.
  TTxtExprRec2012* empty = cache.Get(5);
  EXPECT_EQ(empty->number, 0);
  EXPECT_EQ(empty->raw->size(), sodt::kMinimumSize);
  EXPECT_EQ(empty->text.Length(), 0u);
  EXPECT_EQ(cache.Get(-1), empty);
}

TEST_F(TextExpressions2012Test, ADocumentWithoutDefinitions) {
  cache.Load();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.Get(0)->number, 0);
}

TEST_F(TextExpressions2012Test, GetDyFindsByTextAndAttributes) {
  PutDefinition(1, {u"p", 0x0800, 3, 4});
  PutDefinition(2, {u"p", 0x0801, 3, 5});
  PutDefinition(3, {u"mf", 0, 0, 0});
  cache.Load();
  struct Row {
    const char* name;
    std::u16string text;
    int flags, attr4, attr6;
    int expected;
  };
  // A zero flag word, attr4 or attr6 leaves that attribute out of the comparison, and the lowest
  // matching number wins: "p" with three zeros gives 1. Flags that are given must match as a whole
  // word, so 0x0801 passes over definition 1 with its 0x0800 and gives 2.
  const Row rows[] = {
      {"any attributes", u"p", 0, 0, 0, 1},
      {"whole flag word", u"p", 0x0801, 0, 0, 2},
      {"attr6", u"p", 0, 0, 5, 2},
      {"attr4 and attr6", u"p", 0, 3, 4, 1},
      {"other text", u"mf", 0, 0, 0, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cache.GetDy(eu16string(row.text.c_str()), row.flags, row.attr4, row.attr6), row.expected);
  }
  EXPECT_EQ(cache.Count(), 3) << "nothing was created";
}

TEST_F(TextExpressions2012Test, GetDyCreatesADefinitionThatItsNextCallFinds) {
  PutDefinition(1, {u"p"});
  cache.Load();
  struct Row {
    const char* name;
    std::u16string text;
    int flags, attr4, attr6;
  };
  const Row rows[] = {
      {"plain", u"sfz", 0, 0, 0},
      {"trailing blank is another text", u"p ", 0, 0, 0},
      {"with attributes", u"rit.", 0x0001, 2, 9},
      {"with an enclosure", u"solo", sodt::kHasEnclosure, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int before = cache.Count();
    const int number = cache.GetDy(eu16string(row.text.c_str()), row.flags, row.attr4, row.attr6);
    // With no gaps in the numbers the count is also the highest number, so the new definition
    // takes the one after it.
    EXPECT_EQ(number, before + 1);
    const auto raw = StoredDefinition(static_cast<uint16_t>(number));
    // An ASSERT, because the word reads below need a record that is at least this long.
    ASSERT_EQ(raw.size(), sodt::kMinimumSize);
    EXPECT_EQ(sodt::Word(raw.data(), sodt::kWord12), sodt::kCreatedWord12);
    // The cast compares the word as a value from 0 to 65535, so a set top bit can't turn it
    // negative.
    EXPECT_EQ(static_cast<uint16_t>(sodt::Word(raw.data(), sodt::kFlags)), row.flags);
    EXPECT_EQ(sodt::Word(raw.data(), sodt::kAttr4), row.attr4);
    EXPECT_EQ(sodt::Word(raw.data(), sodt::kAttr6), row.attr6);
    EXPECT_EQ(StoredText(static_cast<uint16_t>(number)), row.text);
    // The enclosure is a record of its own under the definition's number, and it must exist
    // exactly when the flag is set.
    EXPECT_EQ(finale_standin::GetRecord(kTagEnclosure, OtherKey(static_cast<uint16_t>(number))).has_value(),
              (row.flags & sodt::kHasEnclosure) != 0);
    // The same call finds it, in this cache and in a fresh one.
    EXPECT_EQ(cache.GetDy(eu16string(row.text.c_str()), row.flags, row.attr4, row.attr6), number);
    // A second cache knows only what is stored, so finding the number here shows that GetDy wrote
    // the definition and didn't just keep it in memory.
    TTextExpressions2012 fresh;
    fresh.Load();
    EXPECT_EQ(fresh.GetDy(eu16string(row.text.c_str()), row.flags, row.attr4, row.attr6), number);
    EXPECT_EQ(fresh.Count(), cache.Count());
  }
}

TEST_F(TextExpressions2012Test, NewNeverTakesTheNumberOfAnExistingDefinition) {
  // 6 is free, but 7 is stored behind the gap, where Load doesn't reach it. A number taken from
  // the loaded count alone would overwrite it on the second creation.
  for (uint16_t n : {1, 2, 3, 4, 5, 7}) PutDefinition(n, {u"d" + std::u16string(1, char16_t('0' + n))});
  const auto seven = StoredDefinition(7);
  cache.Load();
  ASSERT_EQ(cache.Count(), 5);
  EXPECT_EQ(cache.GetDy(eu16string(u"new one"), 0, 0, 0), 6);
  // After 6 the next number would be 7, which the store already holds, so it is passed over.
  EXPECT_EQ(cache.GetDy(eu16string(u"new two"), 0, 0, 0), 8);
  EXPECT_EQ(StoredDefinition(7), seven);
  EXPECT_EQ(StoredText(7), u"d7");
  EXPECT_EQ(cache.New()->number, 9);
}

TEST_F(TextExpressions2012Test, DynamicsAndMusicalDefinitions) {
  // Categories 1, 2, 3 and 5 make a definition a dynamic by their names, and 4 doesn't. Names 1
  // and 2 differ only in case.
  PutCategory(1, u"Dynamics");
  PutCategory(2, u"dynamics");
  PutCategory(3, u"\u5F37\u5F31\u8A18\u53F7");
  PutCategory(4, u"Tempo Marks");
  PutCategory(5, u"Dynamic");
  struct Row {
    std::u16string text;
    uint16_t category;
    bool dynamics;
    bool musical;
  };
  // The category 0x4005 without its high two bits is 5. Every dynamic here is musical too; the
  // others depend on their text, where case counts: "^fontMus(Font0,0)x" and "xFont0" are musical,
  // "^fontmus(x)" is not.
  const Row rows[] = {
      {u"f", 1, true, true},
      {u"p", 2, true, true},
      {u"mp", 3, true, true},
      {u"Allegro", 4, false, false},
      {u"sub.", 0x4005, true, true},          // the high two bits are not the category
      {u"Lento", 9, false, false},            // no such category
      {u"^fontMus(Font0,0)x", 4, false, true},
      {u"xFont0", 4, false, true},
      {u"^fontmus(x)", 4, false, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i)
    PutDefinition(static_cast<uint16_t>(i + 1), {rows[i].text, 0, 0, 0, rows[i].category});
  cache.Load();
  ASSERT_EQ(cache.Count(), static_cast<int>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(std::string(rows[i].text.begin(), rows[i].text.end()));
    EXPECT_EQ(cache.Get(static_cast<int>(i))->isDynamics(), rows[i].dynamics);
    EXPECT_EQ(cache.Get(static_cast<int>(i))->isMusical(), rows[i].musical);
  }
}

TEST_F(TextExpressions2012Test, TextWithoutCaretCommands) {
  struct Row {
    std::u16string text;
    std::u16string expected;
  };
  // Font and size commands vanish with their arguments, while sharp and flat leave "#" and "b"
  // even when the parentheses are empty. A carriage return becomes a blank.
  const Row rows[] = {
      {u"^font(Times)^size(12)Allegro", u"Allegro"},
      {u"F^sharp(Maestro) minor", u"F# minor"},
      {u"B^flat()\rclarinet", u"Bb clarinet"},
      {u"plain", u"plain"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) PutDefinition(static_cast<uint16_t>(i + 1), {rows[i].text});
  cache.Load();
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cache.Get(static_cast<int>(i))->TextNoCarets().ToU16(), rows[i].expected);
    EXPECT_EQ(cache.Get(static_cast<int>(i))->text.ToU16(), rows[i].text) << "the definition keeps its text";
  }
}

TEST_F(TextExpressions2012Test, SaveRewritesTheTextBlockAndTheDescription) {
  PutDefinition(1, {u"old", 0, 0, 0, 0, u"d"});
  cache.Load();
  TTxtExprRec2012* rec = cache.Get(0);
  // Read before Save, so that the check below can tell a rewritten block from a newly numbered
  // one.
  const int16_t block = sodt::Word(rec->raw->data(), 0);
  rec->text = eu16string(u"new text");
  // Set by hand together with the new text and before Save, which is then expected to write that
  // text to the block.
  rec->textBlockPending = 1;
  rec->description = eu16string(u"a much longer description");
  ASSERT_TRUE(rec->Save());
  const auto raw = StoredDefinition(1);
  // The description has 25 characters and a terminator at two bytes each, so the record ends 52
  // bytes after the description's offset.
  EXPECT_EQ(raw.size(), sodt::kDescription + (25 + 1) * 2);
  EXPECT_EQ(sodt::Word(raw.data(), 0), block) << "the block keeps its number";
  EXPECT_EQ(StoredText(1), u"new text");
  EXPECT_EQ(sodt::Utf16At(raw.data(), raw.size(), sodt::kDescription).ToU16(), u"a much longer description");
}

TEST_F(TextExpressions2012Test, MetatoolKeysComeFromTheShortcutRecords) {
  for (uint16_t n : {1, 2, 3}) PutDefinition(n, {u"t"});
  // The record's number is the key itself, item is the definition's number, and only kind 1 stands
  // for a text expression.
  const auto shortcut = [](uint16_t key, int16_t item, int16_t kind) {
    EDTShortcut s{};
    s.item = item;
    s.kind = kind;
    finale_standin::PutRecord(kTagExpressionShortcut, OtherKey(key), Bytes(s));
  };
  shortcut(3, 2, 1);
  shortcut(4, 1, 2);    // not a text expression
  shortcut(5, 9, 1);    // beyond the definitions
  shortcut(200, 3, 1);
  shortcut(201, 3, 1);  // a later key for the same definition wins
  shortcut(255, 1, 0);  // the last key, of another kind
  cache.Load();
  cache.Get(0)->metatoolKey = 77;  // what an earlier reading left
  cache.LoadShortcuts();
  // Definition 1 is named only by keys 4 and 255, neither of kind 1. LoadShortcuts must therefore
  // clear the 77 and not merely skip the definition.
  EXPECT_EQ(cache.Get(0)->metatoolKey, 0);
  EXPECT_EQ(cache.Get(1)->metatoolKey, 3);
  EXPECT_EQ(cache.Get(2)->metatoolKey, 201);
  // The same record with kind 1 now counts, which shows that the scan includes key 255 and that
  // each call reads the records again.
  shortcut(255, 1, 1);
  cache.LoadShortcuts();
  EXPECT_EQ(cache.Get(0)->metatoolKey, 255);
}

}  // namespace
