// Text expression definitions and measure expressions in score documents:
// the records installing writes (one definition alike in every layout of
// 'SODT', with its text block and raw text), reading them back, round trips
// through files, and documents that are damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/document_file.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

namespace {

namespace fs = finale_standin;
using scoredoc::ScoreDocument;
using testkit::ScoreBuilder;

// Installs small scores in the host, then inspects the records this writes or captures the
// document back and compares it with what was built. Most tests start from Expressive(), whose
// Document() gives the expected model and whose Build() makes it the host's current document.
// Records are read either through the host's exported load function, which takes a layout version,
// or directly with fs::GetRecord. The fixture has no fields of its own; the shared state is the
// host's open documents, so tests that install repeatedly close them at the end of each round.
class ScoreDocumentExpressionsTest : public QdTest {
 protected:
  template <typename Fn>
  static Fn Host(const char* name) {
    // A null module name means the running executable, so the function must be exported by the
    // test program itself. GetProcAddress gives null for an unknown name, and the callers here use
    // the result at once.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name)));
  }
  // A definition in one layout: the buffer Finale fills.
  static std::vector<uint8_t> Load(uint16_t number, EVERSION version, EXTAG tag = kTagTextExpressionDef) {
    auto load = Host<PFX_LoadEData>("FX_LoadEData");
    EDataID key = fs::OtherKey(number);
    uint32_t size = 0;
    // The first call passes no buffer and just learns the size; the second fills a buffer of that
    // size. A record that does not exist comes back as an empty vector, so callers assert the size
    // before they read words.
    if (!load(tag, &key, nullptr, &size, version)) return {};
    std::vector<uint8_t> bytes(size, 0);
    load(tag, &key, bytes.data(), &size, version);
    return bytes;
  }
  static int Word(const std::vector<uint8_t>& bytes, size_t offset) {
    // The offset counts bytes and at least two must remain there. The word is signed, so record
    // numbers are cast back to uint16_t by the callers.
    int16_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
  }
};

// Two staves, two measures: three definitions and four measure expressions.
ScoreBuilder Expressive() {
  ScoreBuilder b;
  // The oboe plays in three measures and the horn in the first. Measure 2 has notes but gets no
  // expression, which the flag test relies on.
  b.Title("Expressive").Measures(3).Staff("Oboe").Layer(1, "c5/w | d5/w | e5/w").Staff("Horn").Layer(1, "g4/w");
  // The second and third definitions state no number and become 2 and 3. The second also states no
  // font, so its raw text carries no font, size or style commands.
  b.TextExpression({.number = 1, .text = "p", .font = "Maestro", .size = 24, .category = 1, .enclosure = true,
                    .description = "piano"})
      .TextExpression({.text = "dim."})
      .TextExpression({.text = "<HP off>", .font = "Times New Roman", .size = 16, .style = 0x80, .playbackType = 17,
                       .placement = 2});
  // Fields left out take defaults that the record test spells out: position and offsets 0, flags
  // 0x1000. The last expression names definition 4, which is not among the three above, and it
  // must still be installed and captured.
  b.Expression({.measure = 1, .staff = 1, .hOffset = -20, .vOffset = -80, .definition = 1})
      .Expression({.measure = 1, .position = 2048, .staff = 2, .vOffset = -70, .definition = 2})
      .Expression({.measure = 3, .staff = 0, .flags = 0, .vOffset = 40, .definition = 2})
      .Expression({.measure = 3, .position = 512, .staff = 2, .flags = 0x3000, .definition = 4});
  return b;
}

TEST_F(ScoreDocumentExpressionsTest, ADefinitionReadsAlikeInEveryLayout) {
  Expressive().Build();
  struct Row {
    uint16_t number;
    std::string raw;      // the raw text
    std::string oldText;  // the oldest layout's inline text: the raw text after its font, size and style
    // The font word packs the font number into the low byte and the size into the high byte: font
    // 1 at size 16 is 1 + 16 * 256 = 4097. Without a font it is 0.
    int fontWord, style, flags, placement, category;
    std::u16string description;
  } rows[] = {
      {1, "^font(Maestro,0)^size(24)^nfx(0)p", "p", 0 | 24 << 8, 0, 0x0800, 0, 1, u"piano"},
      {2, "dim.", "dim.", 0, 0, 0, 0, 0, u""},
      {3, "^font(Times New Roman,1)^size(16)^nfx(128)<HP off>", "<HP off>", 1 | 16 << 8, 0x80, 17, 2, 0, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    const std::vector<uint8_t> current = Load(row.number, kVersionCurrent);
    // The description starts at byte 34 as zero-terminated UTF-16 and its length varies, so this
    // sets a minimum before the fixed offsets are read.
    ASSERT_GE(current.size(), 38u);
    EXPECT_EQ(Word(current, 2), row.style);
    EXPECT_EQ(Word(current, 10), row.flags);
    EXPECT_EQ(Word(current, 24), row.placement);
    EXPECT_EQ(Word(current, 26), row.category);
    std::u16string description(reinterpret_cast<const char16_t*>(current.data() + 34));
    EXPECT_EQ(description, row.description);
    EXPECT_EQ(Load(row.number, kVersion2009), current) << "the 2004 layout";
    EXPECT_EQ(Load(row.number, kVersion2004), current) << "the read of the years 2004 to 2011";

    const std::vector<uint8_t> old = Load(row.number, kVersionOldRecords);
    // The oldest layout has 12 fixed bytes, then the text in single bytes with its terminator:
    // "dim." makes 12 + 4 + 1 = 17.
    ASSERT_EQ(old.size(), 12 + row.oldText.size() + 1);
    EXPECT_EQ(Word(old, 0), row.fontWord);
    EXPECT_EQ(Word(old, 2), row.style);
    EXPECT_EQ(Word(old, 10), row.flags);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(old.data() + 12)), row.oldText);

    // The text block names a raw text of kind 'xp' holding the same text.
    const std::vector<uint8_t> block = Load(static_cast<uint16_t>(Word(current, 0)), kVersionCurrent, kTagTextBlock);
    ASSERT_EQ(block.size(), 48u);
    EXPECT_EQ(Word(block, 24), 0x7870);
    // Second link of the chain: word 0 of the definition names the text block, and word 0 of the
    // block names the raw text. The raw text is UTF-16, so the expected string is widened
    // character by character, which is enough for the ASCII used here.
    const std::vector<uint8_t> raw =
        Load(static_cast<uint16_t>(Word(block, 0)), kVersionCurrent, kTagRawTextExpression);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(raw.data())),
              std::u16string(row.raw.begin(), row.raw.end()));
  }
  // The enclosure is a record of its own under the definition's number, present for definition 1,
  // which asked for one, and absent for definition 2.
  EXPECT_TRUE(fs::GetRecord(kTagEnclosure, fs::OtherKey(1)).has_value());
  EXPECT_FALSE(fs::GetRecord(kTagEnclosure, fs::OtherKey(2)).has_value());
}

TEST_F(ScoreDocumentExpressionsTest, MeasureExpressionsStandInOrderAndFlagTheirMeasures) {
  Expressive().Build();
  struct Row {
    uint16_t measure;
    // Counts the expressions within one measure from 0, in the order they were added.
    int16_t inci;
    // The values stand in record order: definition, low position word, horizontal and vertical
    // offset, staff, flags, then unused bytes around the upper position word.
    EDTScoreExpression2009 expected;
  } rows[] = {
      {1, 0, {1, 0, -20, -80, 1, 0x1000, {}, 0, {}}},
      {1, 1, {2, 2048, 0, -70, 2, 0x1000, {}, 0, {}}},
      {3, 0, {2, 0, 0, 40, 0, 0x0000, {}, 0, {}}},
      {3, 1, {4, 512, 0, 0, 2, 0x3000, {}, 0, {}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.measure << "/" << row.inci);
    const auto bytes = fs::GetRecord(kTagScoreExpressionOther, fs::OtherKey(row.measure, row.inci));
    ASSERT_TRUE(bytes.has_value()) << "'otDY' and 'SODY' are one record";
    ASSERT_EQ(bytes->size(), sizeof(EDTScoreExpression2009));
    // Comparing whole records also requires the unused bytes to be zero. The size is asserted
    // first because memcmp reads the full struct.
    EXPECT_EQ(std::memcmp(bytes->data(), &row.expected, sizeof row.expected), 0);
  }
  EXPECT_FALSE(fs::GetRecord(kTagScoreExpression, fs::OtherKey(1, 2)).has_value());
  for (uint16_t measure : {1, 2, 3}) {
    SCOPED_TRACE(measure);
    const auto spec = fs::GetRecord(kTagMeasureSpec, fs::OtherKey(measure));
    ASSERT_TRUE(spec.has_value());
    // Bit 0x4000 of the word at byte 14 marks a measure that has expressions. Measures 1 and 3
    // must carry it and measure 2 must not.
    EXPECT_EQ((Word(*spec, 14) & 0x4000) != 0, measure != 2);
  }
}

TEST_F(ScoreDocumentExpressionsTest, CaptureGivesBackTheDefinitionsAndExpressions) {
  const ScoreDocument built = Expressive().Document();
  Expressive().Build();
  const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
  EXPECT_EQ(captured.textExpressions, built.textExpressions);
  EXPECT_EQ(captured.expressions, built.expressions);
  // Whatever the capture cannot express as a definition, expression or other readable part stays a
  // raw record, so an empty list means the whole score was understood.
  EXPECT_TRUE(captured.records.empty()) << scoredoc::WriteScoreDocument(captured);
  EXPECT_EQ(scoredoc::CurrentTextExpressions(), built.textExpressions);
  EXPECT_EQ(scoredoc::FormatTextExpression(built.textExpressions[0]),
            "1 \"p\" (Maestro 24), category 1, placement 0, enclosed, \"piano\"");
  EXPECT_EQ(scoredoc::FormatTextExpression(built.textExpressions[2]),
            "3 \"<HP off>\" (Times New Roman 16, style 0x80), playback type 17, placement 2");
}

// A measure expression's position is one signed 32-bit value in two words:
// the low 16 bits at byte 2, the bits above them with the sign at byte 16. A
// document states any value the two words hold; opening fills both, the
// capture reads both, and the save writes the value it opened.
TEST_F(ScoreDocumentExpressionsTest, APositionFillsBothWordsSignIncluded) {
  // The values sit around the word borders. Both -1 and 65535 have a low word of 0xFFFF, and the
  // upper word, -1 or 0, tells them apart; 65536 has a low word of 0 and an upper word of 1.
  for (const int32_t position : {INT32_MIN, -65537, -32769, -1, 65535, 65536, INT32_MAX}) {
    SCOPED_TRACE(position);
    ScoreBuilder b;
    b.Measures(1).Staff("Oboe").Layer(1, "c5/w").TextExpression({.text = "dolce"});
    b.Expression({.measure = 1, .position = position, .staff = 1, .definition = 1});
    const ScoreDocument built = b.Document();
    b.Build();
    const auto bytes = fs::GetRecord(kTagScoreExpression, fs::OtherKey(1, 0));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Word(*bytes, 2), static_cast<int16_t>(position & 0xFFFF)) << "the low word";
    EXPECT_EQ(Word(*bytes, 16), position >> 16) << "the upper word";
    const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
    EXPECT_EQ(captured.expressions, built.expressions);
    EXPECT_TRUE(captured.records.empty()) << "no raw record";
    const std::string saved = scoredoc::WriteScoreDocument(captured);
    // The comma closes the number, so -1 cannot be found inside a longer value such as -17.
    EXPECT_NE(saved.find("\"position\": " + std::to_string(position) + ","), std::string::npos) << saved;
    EXPECT_EQ(scoredoc::ReadScoreDocument(saved, "saved.json"), captured);
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// What tools do to definitions and expressions, and what only raw records can
// keep; the document survives a file round trip record for record.
TEST_F(ScoreDocumentExpressionsTest, EditsSurviveSaveAndReload) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    // No definition or measure in these cases is numbered 0, so 0 makes the matching check below
    // pass without looking for anything.
    int rawDefinition;  // a definition that stays raw records (0 = none)
    int rawMeasure;     // a measure whose expressions stay raw (0 = none)
  } cases[] = {
      {"an expression moved and another deleted",
       [] {
         auto e = fs::GetRecord(kTagScoreExpression, fs::OtherKey(1, 0)).value();
         // Changes just the low byte of the vertical offset: -80 is 0xFFB0, and with 0x10 it
         // becomes 0xFF10, or -240.
         e[6] = 0x10;
         fs::PutRecord(kTagScoreExpression, fs::OtherKey(1, 0), e);
         auto del = Host<PFX_DeleteEData>("FX_DeleteEData");
         EDataID key = fs::OtherKey(3, 0);
         del(kTagScoreExpressionOther, &key, kVersionCurrent);
       },
       0, 0},
      {"a definition made as Finale's plug-ins make them, with layout words of its own",
       [] {
         std::vector<uint8_t> made(38, 0);
         // Definition 7 points to block 9, and block 9 to raw text 20. Bytes 24 and 25 of the
         // block form the word 0x7870, low byte first, the same kind that installed blocks carry.
         made[0] = 9;     // a text block the document does not use for another definition
         made[4] = 30;
         made[12] = 3;
         fs::PutRecord(kTagTextExpressionDef, fs::OtherKey(7), made);
         std::vector<uint8_t> block(48, 0);
         block[0] = 20;
         block[8] = 100;
         block[24] = 0x70;
         block[25] = 0x78;
         fs::PutRecord(kTagTextBlock, fs::OtherKey(9), block);
         fs::PutRecord(kTagRawTextExpression, fs::OtherKey(20), {'f', 0, 0, 0});
       },
       7, 0},
      {"an expression with bytes past its flag word other than its position's upper word",
       [] {
         auto e = fs::GetRecord(kTagScoreExpression, fs::OtherKey(1, 1)).value();
         // Byte 12 lies between the flag word at 10 and the upper position word at 16. One such
         // expression keeps the whole measure raw, including its ordinary neighbour at index 0.
         e[12] = 1;
         fs::PutRecord(kTagScoreExpression, fs::OtherKey(1, 1), e);
       },
       0, 1},
      {"an expression on a staff the score does not have",
       [] {
         auto e = fs::GetRecord(kTagScoreExpression, fs::OtherKey(1, 1)).value();
         // Byte 8 is the staff word, and the score has staves 1 and 2.
         e[8] = 5;
         fs::PutRecord(kTagScoreExpression, fs::OtherKey(1, 1), e);
       },
       0, 1},
      {"a definition's font named under another number",
       [] {
         // Follows definition 3 through its block to the raw text, then replaces that text with
         // one that calls the font number 4 instead of 1. The font name is unchanged, so the
         // number alone makes the definition stay raw.
         const uint16_t block = static_cast<uint16_t>(Word(fs::GetRecord(kTagTextExpressionDef, fs::OtherKey(3)).value(), 0));
         const uint16_t raw = static_cast<uint16_t>(Word(fs::GetRecord(kTagTextBlock, fs::OtherKey(block)).value(), 0));
         const std::u16string text = u"^font(Times New Roman,4)^size(16)^nfx(128)<HP off>";
         std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
         std::memcpy(bytes.data(), text.data(), text.size() * 2);
         fs::PutRecord(kTagRawTextExpression, fs::OtherKey(raw), bytes);
       },
       3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Expressive().Build();
    c.edit();
    // Taken after the edit and before the capture, this is the state that the reloaded document
    // must reproduce.
    const std::vector<fs::Record> edited = fs::AllRecords();
    const ScoreDocument saved = scoredoc::CaptureCurrentDocument();
    bool readable = false;
    for (const scoredoc::TextExpression& d : saved.textExpressions) readable |= d.number == c.rawDefinition;
    EXPECT_FALSE(readable);
    bool measureReadable = false;
    for (const scoredoc::MeasureExpression& e : saved.expressions) measureReadable |= e.measure == c.rawMeasure;
    EXPECT_FALSE(measureReadable);

    const ScoreDocument loaded = testkit::ThroughFile(saved, "qd-expressions");
    EXPECT_EQ(loaded, saved);
    scoredoc::InstallScoreDocument(loaded, "reloaded.json");
    const std::vector<fs::Record> reloaded = fs::AllRecords();
    // The loop compares by index, so the count must match first, and the records must also come
    // back in the same order.
    ASSERT_EQ(reloaded.size(), edited.size());
    for (std::size_t i = 0; i < reloaded.size(); ++i) {
      EXPECT_EQ(reloaded[i].tag, edited[i].tag);
      EXPECT_EQ(std::memcmp(reloaded[i].key.bytes, edited[i].key.bytes, sizeof edited[i].key.bytes), 0);
      EXPECT_EQ(reloaded[i].bytes, edited[i].bytes) << scoredoc::FormatTag(edited[i].tag);
    }
    // A second capture must equal the first, or a document would change a little with each save
    // and reload.
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(), saved);
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}

// Damaged documents with definitions and expressions: every one either loads
// into the stand-in or is refused with its place named; what loads captures
// back and loads again.
TEST_F(ScoreDocumentExpressionsTest, DamagedDocumentsLoadOrAreRefusedWithTheirPlace) {
  const std::string original = scoredoc::WriteScoreDocument(Expressive().Document());
  const std::string replacements = "\"}]:,9-0tx";
  int refused = 0;
  int loaded = 0;
  // Damage starts at the definitions and runs to the end of the text. If the key were missing, the
  // loop would not run at all and the two counts at the end would fail the test.
  const size_t from = original.find("\"textExpressions\"");
  for (std::size_t i = from; i < original.size(); i += 3) {
    for (char c : replacements) {
      // Each round damages one character of a fresh copy. Quotes, brackets, digits and letters hit
      // the syntax as well as names and numbers, and a replacement may equal the character already
      // there, which leaves the text intact.
      std::string damaged = original;
      damaged[i] = c;
      try {
        const ScoreDocument doc = scoredoc::ReadScoreDocument(damaged, "damaged.json");
        scoredoc::InstallScoreDocument(doc, "damaged.json");
        const ScoreDocument captured = scoredoc::CaptureCurrentDocument();
        // The different name matters: if the captured document were refused here, the error would
        // start with "again.json" and fail the prefix check below.
        scoredoc::InstallScoreDocument(captured, "again.json");
        EXPECT_EQ(scoredoc::CaptureCurrentDocument(), captured) << damaged;
        ++loaded;
      } catch (const scoredoc::DocumentError& e) {
        // Searching backwards from position 0 can match just at the start, so a result of 0 means
        // the message begins with the document's name.
        EXPECT_EQ(std::string(e.what()).rfind("damaged.json", 0), 0u) << e.what();
        ++refused;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not a DocumentError: " << e.what() << "\n" << damaged;
      }
      // Also runs after a refusal, since the handlers end here, so a document opened before the
      // error does not reach the next round.
      for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
    }
  }
  // Both outcomes must occur; otherwise the loop would have exercised one path and said nothing
  // about the other.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
