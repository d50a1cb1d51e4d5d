// The text expression model (TTextExpressions) against the stand-in Finale,
// which shows each stored definition in the oldest and the 2004 layout.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>

#include "../model/model_fixture.h"
#include "host/fx_records.h"
#include "model/text_expression_layouts.h"
#include "textexpr/text_expressions.h"

namespace {

using finale_standin::OtherKey;

// Stored with each text block and expected back in textBlock.rawTextKind.
constexpr uint16_t kExpressionKind = 0x7870;
constexpr size_t kStoredFontSize = 14;  // where the stand-in keeps the oldest layout's font word

// What a test stores as one definition. Only the text is required; the rest defaults to 0 or
// empty. In the font word 0x0C03 the high byte is size 12 and the low byte is font 3.
struct Definition {
  Definition(std::u16string t, uint16_t fs = 0, uint16_t st = 0, uint16_t fl = 0, std::u16string d = u"")
      : text(std::move(t)), fontSize(fs), style(st), flags(fl), description(std::move(d)) {}
  std::u16string text;
  uint16_t fontSize;
  uint16_t style;
  uint16_t flags;
  std::u16string description;
};

class TextExpressionModelTest : public ModelTest {
 protected:
  // Stores the two records that make up a definition: the text block, and the definition record
  // that refers to it by number. Definition 5 uses block 105, so a mix-up of the two numbers
  // cannot pass unnoticed.
  void PutDefinition(uint16_t n, const Definition& d) {
    const auto block = static_cast<uint16_t>(100 + n);
    PutTextBlock(block, d.text, kExpressionKind);
    // Two bytes for each character and one more pair for the terminator: "coffee" needs (6 + 1) *
    // 2 = 14 bytes after the fixed part. The zero fill supplies the terminator, which the copy
    // below leaves out.
    std::vector<uint8_t> raw(sodt::kDescription + (d.description.size() + 1) * 2, 0);
    sodt::SetWord(raw.data(), sodt::kTextBlock, static_cast<int16_t>(block));
    sodt::SetWord(raw.data(), 2, static_cast<int16_t>(d.style));
    sodt::SetWord(raw.data(), sodt::kFlags, static_cast<int16_t>(d.flags));
    sodt::SetWord(raw.data(), kStoredFontSize, static_cast<int16_t>(d.fontSize));
    std::memcpy(raw.data() + sodt::kDescription, d.description.data(), d.description.size() * 2);
    finale_standin::PutRecord(kTagTextExpressionDef, OtherKey(n), raw);
  }
  // Binds metatool key k to a definition: item is the definition's number, and kind 1 marks a text
  // expression.
  void PutShortcut(uint16_t k, int16_t item, int16_t kind) {
    EDTShortcut s{};
    s.item = item;
    s.kind = kind;
    finale_standin::PutRecord(kTagExpressionShortcut, OtherKey(k), Bytes(s));
  }
  // The font word given to placeholders and new definitions: Times New Roman in the low byte and
  // 11 points, 11 * 256 = 2816, above it.
  static uint16_t DefaultFontWord() {
    return static_cast<uint16_t>(FX_FontNameToNum_UTF16(reinterpret_cast<const WCHAR*>(u"Times New Roman"),
                                                         kVersionCurrent) + 11 * 256);
  }
  // Belongs to the fixture, which GoogleTest creates anew for each test, so no definitions carry
  // over from one test to the next.
  TTextExpressions model;
};

TEST_F(TextExpressionModelTest, DefinitionsReadInBothLayouts) {
  PutDefinition(1, {u"^font(Arial)caf\u00E9", 0x0C02, 1, 0, u"coffee"});
  model.Load();
  ASSERT_EQ(model.Count(), 1);
  const TTxtExprRec* rec = model.Get(0);
  EXPECT_EQ(rec->number, 1);
  // Text() drops the leading command, while rawText and UnicodeText() keep it.
  EXPECT_EQ(rec->Text(), "caf\xE9") << "the font is word 0's";
  EXPECT_EQ(rec->rawText, "^font(Arial)caf\xE9");
  EXPECT_EQ(rec->UnicodeText().ToU16(), u"^font(Arial)caf\u00E9");
  EXPECT_EQ(rec->description, "coffee");
  EXPECT_EQ(rec->OldWord(TTxtExprRec::kFontSizeWord), 0x0C02);
  EXPECT_EQ(rec->OldWord(TTxtExprRec::kStyleWord), 1);
  // The fixed part of the oldest layout, the four characters of the text and its terminator, 17
  // bytes in all.
  EXPECT_EQ(rec->oldSize, 12 + 4 + 1);
  EXPECT_TRUE(rec->has2004Attributes);
  EXPECT_FALSE(rec->unreadable);
  EXPECT_EQ(rec->textBlock.rawTextKind, kExpressionKind);
  EXPECT_EQ(model.highestNumber, 1);
  EXPECT_FALSE(model.hasUnreadable);
}

TEST_F(TextExpressionModelTest, MissingNumbersBecomePlaceholders) {
  for (uint16_t n : {1, 2, 3}) PutDefinition(n, {u"t", 0x0B01});
  // Number 4 is left out on purpose. The load must fill the gap so that index i still holds
  // definition i + 1.
  PutDefinition(5, {u"five", 0x0C03, 2, 0x0011});
  model.Load();
  ASSERT_EQ(model.Count(), 5);
  const TTxtExprRec* placeholder = model.Get(3);
  EXPECT_EQ(placeholder->number, 4);
  EXPECT_EQ(placeholder->Text(), "empty: 4 (not read)");
  // The text has 19 characters; 12 bytes of fixed part and the terminator bring the size to 32.
  EXPECT_EQ(placeholder->oldSize, static_cast<int16_t>(placeholder->Text().size() + 13));
  EXPECT_EQ(placeholder->OldWord(TTxtExprRec::kFontSizeWord), DefaultFontWord());
  // Font and size come from the default, but style and flags are taken from the next definition
  // that could be read, here number 5.
  EXPECT_EQ(placeholder->OldWord(TTxtExprRec::kStyleWord), 2) << "style of definition 5";
  EXPECT_EQ(placeholder->Flags(), 0x0011) << "flags of definition 5";
  EXPECT_TRUE(placeholder->unreadable);
  EXPECT_TRUE(model.hasUnreadable);
  EXPECT_EQ(model.Get(4)->number, 5);
  EXPECT_EQ(model.highestNumber, 5);
}

TEST_F(TextExpressionModelTest, ALongRunOfMissingNumbersEndsTheLoad) {
  struct Row {
    uint16_t last;
    int held;
  };
  // These two rows pin the limit. With 105 last, numbers 4 to 104 are missing, a run of 101, and
  // the load bridges it with placeholders. With 106 last the run is 102 long, so the load gives up
  // and keeps only the first three, without placeholders behind them.
  for (const Row row : {Row{105, 105}, Row{106, 3}}) {
    SCOPED_TRACE(row.last);
    // Each row needs its own document, or the far definition of the row before would shorten the
    // gap.
    finale_standin::Reset();
    finale_standin::NewDocument(u"Gaps");
    for (uint16_t n : {1, 2, 3}) PutDefinition(n, {u"t"});
    PutDefinition(row.last, {u"far"});
    model.Load();
    EXPECT_EQ(model.Count(), row.held);
    EXPECT_EQ(model.Get(row.held - 1)->number, row.held);
  }
}

TEST_F(TextExpressionModelTest, Enclosures) {
  PutDefinition(1, {u"with", 0, 0, sodt::kHasEnclosure | 0x0003});
  // Claims an enclosure like definition 1, but only definition 1 gets an enclosure record below.
  PutDefinition(2, {u"lost", 0, 0, sodt::kHasEnclosure | 0x0003});
  EDTEnclosure enclosure{};
  enclosure.bytes[0] = 7;
  finale_standin::PutRecord(kTagEnclosure, OtherKey(1), Bytes(enclosure));
  model.Load();
  EXPECT_EQ(model.Get(0)->Flags(), sodt::kHasEnclosure | 0x0003);
  EXPECT_EQ(model.Get(0)->enclosure.bytes[0], 7);
  const TTxtExprRec* lost = model.Get(1);
  EXPECT_EQ(lost->Flags(), 0x0003);
  // The flag has to go from the 2004 record too, not just from Flags(), so that the two copies
  // agree.
  EXPECT_EQ(sodt::Word(lost->Specs2004().data(), sodt::kFlags), 0x0003);
  EXPECT_EQ(lost->enclosure.bytes[0], 0);
}

TEST_F(TextExpressionModelTest, MetatoolKeysComeFromTheShortcutRecords) {
  for (uint16_t n : {1, 2, 3}) PutDefinition(n, {u"t"});
  // Key 3 for definition 2, which is index 1 in the model.
  PutShortcut(3, 2, 1);
  PutShortcut(4, 1, 2);   // not a text expression
  PutShortcut(5, 9, 1);   // beyond the definitions
  PutShortcut(200, 3, 1);
  PutShortcut(201, 3, 1); // a later key for the same definition wins
  model.Load();
  // One entry for each key from 1 to 255, with key k at index k - 1.
  EXPECT_EQ(model.metatools.size(), 255u);
  EXPECT_EQ(model.Get(0)->metatoolKey, 0);
  EXPECT_EQ(model.Get(1)->metatoolKey, 3);
  EXPECT_EQ(model.Get(2)->metatoolKey, 201);
  EXPECT_EQ(model.metatools[2].item, 2) << "metatool 3 is entry 2";
  EXPECT_EQ(model.metatools[3].kind, 2) << "kept whatever its kind";
  EXPECT_EQ(model.metatools[0].kind, 0) << "a missing metatool is kept cleared";
}

TEST_F(TextExpressionModelTest, LazyLoadReloadsOnlyAStaleModel) {
  for (uint16_t n : {1, 2}) PutDefinition(n, {u"t"});
  model.LazyLoad();
  ASSERT_EQ(model.Count(), 2);
  model.Get(0)->changed = 1;  // survives only while the model is not reloaded

  model.LazyLoad();
  EXPECT_EQ(model.Get(0)->changed, 1) << "nothing changed: no reload";

  // The title stands for the open document. No record changes here, so the new title alone must
  // cause the reload.
  Host.FinaleWindowTitle = "Finale - [Other]";
  model.LazyLoad();
  EXPECT_EQ(model.Get(0)->changed, 0);
  EXPECT_TRUE(model.anotherDocument);

  // Marked again before each step, because the mark is what shows whether the definitions were
  // read anew.
  model.Get(0)->changed = 1;
  PutDefinition(3, {u"added by another tool"});
  model.LazyLoad();
  EXPECT_EQ(model.Count(), 3);
  EXPECT_EQ(model.Get(0)->changed, 0);
  // The title is the same as at the last load, so this reload must clear the sign of a document
  // change.
  EXPECT_FALSE(model.anotherDocument);

  model.Get(0)->changed = 1;
  // Removing the last definition is noticed as well as adding one.
  ASSERT_TRUE(finale_standin::DeleteRecord(kTagTextExpressionDef, OtherKey(3)));
  model.LazyLoad();
  EXPECT_EQ(model.Count(), 2);
}

TEST_F(TextExpressionModelTest, AnEmptyDocumentReloadsAtEveryLazyLoad) {
  model.LazyLoad();
  EXPECT_EQ(model.Count(), 0);
  PutDefinition(1, {u"first"});
  model.LazyLoad();
  EXPECT_EQ(model.Count(), 1);
}

TEST_F(TextExpressionModelTest, SettersMarkChangesOnlyForNewValues) {
  PutDefinition(1, {u"t", 0x0B01, 0, 0x0004});
  model.Load();
  TTxtExprRec* rec = model.Get(0);
  // These three calls pass the values already held, so none of them may mark the definition for
  // writing.
  rec->SetFlag(0x0004);
  rec->SetSizeFont(0x0B01);
  rec->SetText("t");
  EXPECT_FALSE(rec->changed);
  EXPECT_FALSE(rec->textChanged);
  rec->SetFlag(0x0804);
  EXPECT_TRUE(rec->changed);
  EXPECT_FALSE(rec->textChanged);
  // SetFlag has to update the 2004 record along with the flags of the oldest layout.
  EXPECT_EQ(sodt::Word(rec->Specs2004().data(), sodt::kFlags), 0x0804);
  // A new style counts as a text change, unlike a new flag, because the text block holds the style
  // as a command.
  rec->SetEFX(3);
  EXPECT_TRUE(rec->textChanged);
}

TEST_F(TextExpressionModelTest, NewDefinitionsTakeTheNextNumberInTimesNewRoman) {
  PutDefinition(1, {u"t"});
  model.Load();
  TTxtExprRec* rec = model.New();
  EXPECT_EQ(rec->number, 2);
  EXPECT_EQ(rec->newNumber, 2);
  EXPECT_EQ(rec->OldWord(TTxtExprRec::kFontSizeWord), DefaultFontWord());
  EXPECT_EQ(model.count, 2);
  // An index past the end yields a definition numbered 0 rather than a null pointer.
  EXPECT_EQ(model.Get(7)->number, 0) << "the shared empty definition";
}

// A host that gives definition 2 in the oldest layout only.
PFX_LoadEData gLayoutsLoad = nullptr;
// Reports failure for definition 2 in the 2004 layout and passes all other requests on. The key is
// tested for null before its number is read.
FXBOOL LoadWithout2004Layout(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  if (tag == kTagTextExpressionDef && ver == sodt::kLayout2004 && key != nullptr && key->other.cmper == 2) return 0;
  return gLayoutsLoad(tag, key, buffer, size, ver);
}

TEST_F(TextExpressionModelTest, WithoutThe2004LayoutADefinitionIsUnreadableFrom2004On) {
  PutDefinition(1, {u"one"});
  PutDefinition(2, {u"two"});
  // Fetched before the replacement is published. The other way round, the pointer would lead back
  // to the replacement, which would then call itself without end.
  gLayoutsLoad = reinterpret_cast<PFX_LoadEData>(GetProcAddress(GetModuleHandleW(nullptr), "FX_LoadEData"));
  win_standin::PublishExport("FX_LoadEData", reinterpret_cast<void*>(&LoadWithout2004Layout));
  struct Row {
    int year;
    bool unreadable;
  };
  // Before 2004 the oldest layout is enough. From 2004 on the missing layout makes the definition
  // unreadable and sets the model's hasUnreadable too, though the text is still available.
  for (const Row row : {Row{2003, false}, Row{2004, true}, Row{2014, true}}) {
    SCOPED_TRACE(row.year);
    Host.FinaleVersion = row.year;
    model.Load();
    ASSERT_EQ(model.Count(), 2);
    EXPECT_FALSE(model.Get(0)->unreadable);
    EXPECT_FALSE(model.Get(1)->has2004Attributes);
    EXPECT_EQ(model.Get(1)->Text(), "two") << "the oldest layout still gives the text";
    EXPECT_EQ(model.Get(1)->unreadable != 0, row.unreadable);
    EXPECT_EQ(model.hasUnreadable != 0, row.unreadable);
  }
}

// The stand-in's rule: one definition, several layouts.
TEST_F(TextExpressionModelTest, ADefinitionWrittenInTheOldestLayoutReadsInTheCurrentOne) {
  // The record is the 12-byte fixed part, the 8 characters of the text and a terminator, 21 bytes.
  // Word 0 holds 0x0C01, font 1 at 12 points.
  std::vector<uint8_t> old(12, 0);
  sodt::SetWord(old.data(), 0, 0x0C01);
  sodt::SetWord(old.data(), sodt::kOldFlags, 0x0002);
  const std::string text = "mp espr.";
  old.insert(old.end(), text.begin(), text.end());
  old.push_back(0);
  ASSERT_TRUE(fx_savetextexpression(1, reinterpret_cast<const char*>(old.data()), static_cast<uint32_t>(old.size()),
                                    sodt::kLayoutOld));
  model.Load();
  ASSERT_EQ(model.Count(), 1);
  EXPECT_EQ(model.Get(0)->Text(), text);
  EXPECT_EQ(model.Get(0)->UnicodeText().ToU16(), u"^font(Times New Roman,1)^size(12)^nfx(0)mp espr.")
      << "the text block holds the font, size and style as commands";
  EXPECT_EQ(model.Get(0)->OldWord(TTxtExprRec::kFontSizeWord), 0x0C01);
  // The flags were stored at the old layout's offset and must turn up at the place the 2004 layout
  // gives them.
  EXPECT_EQ(sodt::Word(model.Get(0)->Specs2004().data(), sodt::kFlags), 0x0002);
  // The old layout carries its text inline, so a number here shows that the save made a text block
  // for it.
  EXPECT_NE(sodt::Word(model.Get(0)->Specs2004().data(), sodt::kTextBlock), 0);
}

}  // namespace
