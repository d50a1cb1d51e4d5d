// Text expression definitions in their oldest layout (fixed words, then an
// inline 8-bit text kept in the definition's text block after the commands of
// the font, size and style that words 0 and 1 hold), and the layout controls
// a test uses to hold Finale's systems still.
#include "finale_test_support.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace finale_standin;

constexpr size_t kOldFixedBytes = 12;     // fixed words of the oldest layout, then the text
constexpr size_t kStoredFontWordAt = 14;  // where the stored record keeps the font word
constexpr uint16_t kExpressionRawKind = 0x7870;  // 'xp'

struct Host {
  PFX_LoadEData load = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  PFX_SaveEData save = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_CreateEData create = RequiredHostFunction<PFX_CreateEData>("FX_CreateEData");
  PFX_UpdateLayout updateLayout = RequiredHostFunction<PFX_UpdateLayout>("FX_UpdateLayout");
};

int16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  int16_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}

// An oldest-layout buffer: words 0-5 as given, then the text and its terminator.
std::vector<uint8_t> OldDefinition(const std::vector<int16_t>& words, const std::string& text) {
  std::vector<uint8_t> bytes(kOldFixedBytes, 0);
  std::memcpy(bytes.data(), words.data(), words.size() * 2);
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

class TextExpressionLayoutsTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    NewDocument(u"Expressions");
  }
  std::vector<uint8_t> LoadCurrent(uint16_t cmper) {
    EDataID key = OtherKey(cmper);
    uint32_t size = 0;
    EXPECT_TRUE(fx.load(kTagTextExpressionDef, &key, nullptr, &size, kVersionCurrent));
    std::vector<uint8_t> bytes(size, 0);
    EXPECT_TRUE(fx.load(kTagTextExpressionDef, &key, bytes.data(), &size, kVersionCurrent));
    return bytes;
  }
  // The text block of a definition and the UTF-16 text of its raw text.
  std::u16string BlockText(int16_t blockNumber, EDTTextBlock2004& block) {
    EDataID key = OtherKey(static_cast<uint16_t>(blockNumber));
    uint32_t size = sizeof block;
    EXPECT_TRUE(fx.load(kTagTextBlock, &key, &block, &size, kVersionCurrent));
    std::vector<char16_t> units(256, u'#');
    size = static_cast<uint32_t>(units.size() * 2);
    EDataID rawKey = OtherKey(static_cast<uint16_t>(block.rawText));
    EXPECT_TRUE(fx.load(kTagRawTextExpression, &rawKey, units.data(), &size, kVersionCurrent));
    return std::u16string(units.data());
  }
  Host fx;
};

TEST_F(TextExpressionLayoutsTest, SavingTheOldestLayoutKeepsWordsAndTextInTheirPlaces) {
  struct Case {
    const char* what;
    int16_t fontWord;      // font number low byte, size high byte
    std::string text;      // Windows-1252
    std::u16string wide;   // what the raw text holds
  };
  const Case cases[] = {
      {"plain text", 0x0C05, "pizz.", u"^font(Broadway Copyist,5)^size(12)^nfx(2)pizz."},
      {"empty text", 0x0C05, "", u"^font(Broadway Copyist,5)^size(12)^nfx(2)"},
      {"8-bit characters", 0x0C05, "f\xE9te \x80", u"^font(Broadway Copyist,5)^size(12)^nfx(2)f\u00E9te \u20AC"},
      {"no size: no commands", 0x0005, "pizz.", u"pizz."},
      {"a font the table lacks: no commands", 0x0CF0, "pizz.", u"pizz."},
  };
  uint16_t cmper = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> words = {c.fontWord, 2, 0x0104, -7, 33, 0x0010};
    const std::vector<uint8_t> saved = OldDefinition(words, c.text);
    EDataID key = OtherKey(cmper);
    ASSERT_TRUE(fx.save(kTagTextExpressionDef, &key, saved.data(), static_cast<uint32_t>(saved.size()),
                        kVersionOldRecords));

    // Stored: the font word moved to its own place, words 1-5 where they were,
    // and a new text block of kind 'xp' with a new raw text.
    const std::vector<uint8_t> stored = LoadCurrent(cmper);
    ASSERT_GE(stored.size(), kStoredFontWordAt + 2);
    EXPECT_EQ(WordAt(stored, kStoredFontWordAt), words[0]);
    for (size_t w = 1; w < words.size(); ++w) EXPECT_EQ(WordAt(stored, 2 * w), words[w]) << "word " << w;
    const int16_t blockNumber = WordAt(stored, 0);
    ASSERT_NE(blockNumber, 0);
    EDTTextBlock2004 block{};
    EXPECT_EQ(BlockText(blockNumber, block), c.wide);
    EXPECT_EQ(block.rawTextKind, kExpressionRawKind);

    // Read back in the oldest layout: the size query, an exact buffer, one too small.
    uint32_t size = 0;
    ASSERT_TRUE(fx.load(kTagTextExpressionDef, &key, nullptr, &size, kVersionOldRecords));
    EXPECT_EQ(size, kOldFixedBytes + c.text.size() + 1);
    std::vector<uint8_t> view(size, 0xAA);
    ASSERT_TRUE(fx.load(kTagTextExpressionDef, &key, view.data(), &size, kVersionOldRecords));
    EXPECT_EQ(view, saved);
    uint32_t tooSmall = static_cast<uint32_t>(saved.size() - 1);
    EXPECT_FALSE(fx.load(kTagTextExpressionDef, &key, view.data(), &tooSmall, kVersionOldRecords));
    ++cmper;
  }
}

// A text block whose commands changed (as the plug-in writes a definition
// whose font, size or style it changed) gives the oldest layout's words 0
// and 1: the commands that are there, the stored words for those that are not.
TEST_F(TextExpressionLayoutsTest, TheOldestLayoutReadsTheFontOfTheTextBlocksCommands) {
  struct Case {
    const char* what;
    std::u16string raw;
    int16_t fontWord;
    int16_t style;
  };
  const Case cases[] = {
      {"font and size by name", u"^font(Arial)^size(9)pizz.", 0x0902, 2},
      {"the font only: the stored size", u"^font(Arial)pizz.", 0x0C02, 2},
      {"a style command", u"^font(Arial)^size(9)^nfx(1)pizz.", 0x0902, 1},
      {"an unknown name: the number after its comma", u"^font(Nowhere,3)pizz.", 0x0C03, 2},
      {"no font command: the stored words", u"pizz.", 0x0C05, 2},
  };
  const std::vector<int16_t> words = {0x0C05, 2, 0, 0, 0, 0};
  const std::vector<uint8_t> saved = OldDefinition(words, "pizz.");
  EDataID key = OtherKey(1);
  ASSERT_TRUE(fx.save(kTagTextExpressionDef, &key, saved.data(), static_cast<uint32_t>(saved.size()),
                      kVersionOldRecords));
  EDTTextBlock2004 block{};
  BlockText(WordAt(LoadCurrent(1), 0), block);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> units((c.raw.size() + 1) * 2, 0);
    std::memcpy(units.data(), c.raw.data(), c.raw.size() * 2);
    PutRecord(kTagRawTextExpression, OtherKey(static_cast<uint16_t>(block.rawText)), units);
    uint32_t size = 64;
    std::vector<uint8_t> view(size, 0);
    ASSERT_TRUE(fx.load(kTagTextExpressionDef, &key, view.data(), &size, kVersionOldRecords));
    EXPECT_EQ(WordAt(view, 0), c.fontWord);
    EXPECT_EQ(WordAt(view, 2), c.style);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data() + kOldFixedBytes)), "pizz.");
  }
}

TEST_F(TextExpressionLayoutsTest, SavingAgainRewritesTheSameTextBlock) {
  EDataID key = OtherKey(4);
  const std::vector<uint8_t> first = OldDefinition({0x0C05, 0, 0, 0, 0, 0}, "cresc.");
  ASSERT_TRUE(fx.save(kTagTextExpressionDef, &key, first.data(), static_cast<uint32_t>(first.size()),
                      kVersionOldRecords));
  const int16_t blockNumber = WordAt(LoadCurrent(4), 0);
  EDTTextBlock2004 block{};
  const std::u16string before = BlockText(blockNumber, block);
  const int16_t rawNumber = block.rawText;
  ASSERT_EQ(before, u"^font(Broadway Copyist,5)^size(12)^nfx(0)cresc.");

  const std::vector<uint8_t> second = OldDefinition({0x0A05, 1, 0, 0, 0, 0}, "dim.");
  ASSERT_TRUE(fx.save(kTagTextExpressionDef, &key, second.data(), static_cast<uint32_t>(second.size()),
                      kVersionOldRecords));
  EXPECT_EQ(WordAt(LoadCurrent(4), 0), blockNumber);
  EXPECT_EQ(BlockText(blockNumber, block), u"^font(Broadway Copyist,5)^size(10)^nfx(1)dim.");
  EXPECT_EQ(block.rawText, rawNumber);
}

TEST_F(TextExpressionLayoutsTest, ShortSavesAndCreatesInTheOldestLayoutThrow) {
  const std::vector<uint8_t> whole = OldDefinition({0x0C05, 0, 0, 0, 0, 0}, "f");
  struct Case {
    const char* what;
    uint32_t size;
  };
  const Case cases[] = {{"no bytes", 0}, {"one word", 2}, {"one byte short of the fixed words", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EDataID key = OtherKey(9);
    EXPECT_THROW(fx.save(kTagTextExpressionDef, &key, whole.data(), c.size, kVersionOldRecords), std::logic_error);
    uint32_t size = 0;
    EXPECT_FALSE(fx.load(kTagTextExpressionDef, &key, nullptr, &size, kVersionOldRecords)) << "nothing was stored";
  }
  EDataID newKey = OtherKey(0xFFFF);
  EXPECT_THROW(fx.create(kTagTextExpressionDef, &newKey, whole.data(), static_cast<uint32_t>(whole.size()),
                         kVersionOldRecords),
               std::logic_error);
}

TEST_F(TextExpressionLayoutsTest, TheReadOfTheYears2004To2011SeesTheStoredBytes) {
  // Placement mode at byte 24 and the offset the old placement reads at 26.
  std::vector<uint8_t> stored(40, 0);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i + 1);
  PutRecord(kTagTextExpressionDef, OtherKey(3), stored);
  EDataID key = OtherKey(3);
  std::vector<uint8_t> read2004(720, 0);
  uint32_t size = static_cast<uint32_t>(read2004.size());
  ASSERT_TRUE(fx.load(kTagTextExpressionDef, &key, read2004.data(), &size, kVersion2004));
  EXPECT_EQ(size, stored.size());
  EXPECT_EQ(std::vector<uint8_t>(read2004.begin(), read2004.begin() + size), stored);
  std::vector<uint8_t> layout2004(720, 0);
  uint32_t size2004 = static_cast<uint32_t>(layout2004.size());
  ASSERT_TRUE(fx.load(kTagTextExpressionDef, &key, layout2004.data(), &size2004, kVersion2009));
  EXPECT_EQ(layout2004, read2004) << "the same bytes as the 2004 layout";
}

// Systems written by the layout, counted from 1 until the first missing one.
int SystemCount(const Host& fx) {
  int count = 0;
  for (;;) {
    EDataID key = OtherKey(static_cast<uint16_t>(count + 1));
    uint32_t size = 0;
    if (!fx.load(kTagStaffSystemSpec, &key, nullptr, &size, kVersionCurrent)) return count;
    ++count;
  }
}

TEST_F(TextExpressionLayoutsTest, AStaleLayoutIsOnlyRecordedAndResetRestoresLayingOut) {
  const auto score = [] { MakeScore(12, 1); };
  score();
  ASSERT_TRUE(fx.updateLayout(1, 0, kVersionCurrent));
  const int defaultSystems = SystemCount(fx);
  ASSERT_GT(defaultSystems, 0);
  EXPECT_EQ(LayoutUpdateCount(), 1);

  // A narrower system holds fewer measures, so more systems.
  LayoutGeometry narrow;
  narrow.systemWidth = 240;
  SetLayoutGeometry(narrow);
  ASSERT_TRUE(fx.updateLayout(1, 0, kVersionCurrent));
  const int narrowSystems = SystemCount(fx);
  EXPECT_GT(narrowSystems, defaultSystems);

  // Stale: the call is recorded, the systems stay as they were.
  KeepLayoutStale(true);
  SetLayoutGeometry(LayoutGeometry{});
  fx.updateLayout(1, 0, kVersionCurrent);
  EXPECT_EQ(LayoutUpdateCount(), 2);
  EXPECT_EQ(SystemCount(fx), narrowSystems);
  EXPECT_FALSE(LayoutRequests().empty());

  // Reset brings back the default geometry and a layout that runs.
  SetLayoutGeometry(narrow);
  finale_standin::Reset();
  win_standin::Reset();
  score();
  ASSERT_TRUE(fx.updateLayout(1, 0, kVersionCurrent));
  EXPECT_EQ(LayoutUpdateCount(), 1);
  EXPECT_EQ(SystemCount(fx), defaultSystems);
}

}  // namespace
