#include "host/host_texts.h"

#include <finale_standin.h>
#include <gtest/gtest.h>
#include <testkit/fixture.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/caret_strip.h"
#include "record_call_spy.h"

namespace {

// Reads up to the first zero unit, so the text must be terminated and the pointer must not be
// null.
std::u16string Units(const unsigned short* text) {
  std::u16string out;
  for (size_t i = 0; text[i] != 0; ++i) out.push_back(static_cast<char16_t>(text[i]));
  return out;
}

// The text calls get a bare pointer without a length, so the closing zero is what ends the text.
// Keep the returned vector alive while its pointer is in use.
std::vector<unsigned short> Buffer(const std::u16string& text) {
  std::vector<unsigned short> units(text.begin(), text.end());
  units.push_back(0);
  return units;
}

class HostTexts : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"texts");
  }
  // A raw text written straight into the document, bypassing the plug-in.
  static void PutRaw(EXTAG tag, uint16_t number, const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
      // Each unit is stored low byte first, so U+00E9 becomes E9 00.
      bytes.push_back(static_cast<uint8_t>(c & 0xFF));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    // Two zero bytes make up one 16-bit terminator.
    bytes.push_back(0);
    bytes.push_back(0);
    finale_standin::PutRecord(tag, finale_standin::OtherKey(number), bytes);
  }
};

TEST_F(HostTexts, PutRawTextCreatesOrOverwrites) {
  // A number of -1 asks for a new text, and the number given to it comes back in the same
  // variable. An existing number overwrites that text and stays the same.
  short number = -1;
  auto hello = Buffer(u"Hello");
  ASSERT_TRUE(fx_putrawtext(number, hello.data(), kTagRawTextBlock));
  EXPECT_GT(number, 0);
  short second = -1;
  ASSERT_TRUE(fx_putrawtext(second, "8-bit \xE9", kTagRawTextBlock));
  EXPECT_NE(second, number);

  // Shorter than the text it replaces, so reading back exactly "Hi" shows that nothing of "Hello"
  // trails behind.
  auto replaced = Buffer(u"Hi");
  short same = number;
  ASSERT_TRUE(fx_putrawtext(same, replaced.data(), kTagRawTextBlock));
  EXPECT_EQ(same, number);

  unsigned short read[16] = {};
  ASSERT_TRUE(fx_getrawtext(number, read, 16, kTagRawTextBlock, 0));
  EXPECT_EQ(Units(read), u"Hi");
  ASSERT_TRUE(fx_getrawtext(second, read, 16, kTagRawTextBlock, 0));
  EXPECT_EQ(Units(read), u"8-bit \u00E9");  // widened through the ANSI code page
  EXPECT_FALSE(fx_getrawtext(second + 5, read, 16, kTagRawTextBlock, 0));
}

TEST_F(HostTexts, EightBitReaderAlwaysTerminatesInsideItsBuffer) {
  PutRaw(kTagRawTextBlock, 3, u"Caf\u00E9 Noir");
  struct Case {
    long len;
    const char* expected;
  };
  // The text has nine characters, so 10 is the smallest length that holds it with its zero. At 9
  // the final r is lost, at 4 only "Caf" fits, and at 1 there is room for the terminator alone.
  const Case cases[] = {{32, "Caf\xE9 Noir"}, {10, "Caf\xE9 Noir"}, {9, "Caf\xE9 Noi"}, {4, "Caf"}, {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    // Four extra bytes of filler lie behind the stated length to catch a write past it.
    std::vector<char> buffer(static_cast<size_t>(c.len) + 4, 'x');
    EXPECT_TRUE(fx_getrawtext(3, buffer.data(), c.len, kTagRawTextBlock, 0, kVersionCurrent));
    EXPECT_STREQ(buffer.data(), c.expected);
    // The last byte within len is zero even when the text ends much earlier, as with len 32.
    EXPECT_EQ(buffer[static_cast<size_t>(c.len) - 1], 0);
    EXPECT_EQ(buffer[static_cast<size_t>(c.len)], 'x');  // nothing written past len
  }
  char buffer[8] = "keep";
  EXPECT_FALSE(fx_getrawtext(4, buffer, sizeof buffer, kTagRawTextBlock, 0, kVersionCurrent));
  EXPECT_STREQ(buffer, "");  // a missing text reads as empty
}

TEST_F(HostTexts, TextBlockRoundTripsInBothWidths) {
  EDTTextBlock2004 block{};
  // Both the block and its raw text start at -1, so one call has to create two records and report
  // both numbers.
  block.rawText = -1;
  short number = -1;
  auto text = Buffer(u"^font(Arial)Allegro ^flat()");
  ASSERT_TRUE(fx_puttextblock2004(number, block, text.data(), kTagRawTextBlock));
  EXPECT_GT(number, 0);
  EXPECT_EQ(block.rawTextKind, 0x626C);  // 'bl'
  EXPECT_GT(block.rawText, 0);

  EDTTextBlock2004 copy{};
  EXPECT_EQ(Units(fx_gettextblock2004_utf16(number, false, &copy)), u"^font(Arial)Allegro ^flat()");
  EXPECT_EQ(copy.rawText, block.rawText);
  // With true the caret commands are resolved: the font command disappears and ^flat() becomes the
  // letter b.
  EXPECT_EQ(Units(fx_gettextblock2004_utf16(number, true, nullptr)), u"Allegro b");
  EXPECT_STREQ(fx_gettextblock2004(number, true, nullptr), "Allegro b");
  // The font name taken out of the text is left in the shared Host state.
  EXPECT_STREQ(Host.caretfont, "Arial");
  EXPECT_STREQ(fx_gettextblock(number, false, nullptr), "^font(Arial)Allegro ^flat()");

  EDTTextBlock2004 eight{};
  eight.rawText = -1;
  short other = -1;
  ASSERT_TRUE(fx_puttextblock2004(other, eight, "Lento", kTagRawTextExpression));
  EXPECT_EQ(eight.rawTextKind, 0x7870);  // 'xp'
  EXPECT_STREQ(fx_gettextblock2004(other, false, nullptr), "Lento");
  EXPECT_TRUE(finale_standin::GetRecord(kTagRawTextExpression, finale_standin::OtherKey(eight.rawText)).has_value());

  // A missing block yields an empty string, not null, so callers can read the result without a
  // check.
  EXPECT_EQ(Units(fx_gettextblock2004_utf16(999, false, nullptr)), u"");
  EXPECT_STREQ(fx_gettextblock(999, false, nullptr), "");
}

TEST_F(HostTexts, FailedTextWriteWritesNoBlock) {
  record_call_spy::Install();
  // Only raw text writes are made to fail. A block write would still go through, so finding none
  // means the function stopped by itself.
  record_call_spy::FailWhen() = [](const std::string&, EXTAG tag) { return IsRawTextTag(tag); };
  struct Case {
    const char* name;
    bool eightBit;
  };
  const Case cases[] = {{"16-bit", false}, {"8-bit", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so the checks below see only this row's calls.
    record_call_spy::Calls().clear();
    EDTTextBlock2004 block{};
    block.rawText = -1;
    short number = -1;
    auto text = Buffer(u"lost");
    const bool ok = c.eightBit ? fx_puttextblock2004(number, block, "lost", kTagRawTextBlock)
                               : fx_puttextblock2004(number, block, text.data(), kTagRawTextBlock);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(record_call_spy::CmpersOf("create", kTagTextBlock).empty());
    EXPECT_TRUE(record_call_spy::CmpersOf("save", kTagTextBlock).empty());
  }
  // Looks at the whole store after both rows, in case a block got there by a route other than the
  // create and save calls.
  for (const auto& record : finale_standin::AllRecords()) EXPECT_NE(record.tag, kTagTextBlock);
}

TEST_F(HostTexts, StaffNamesFallBackToTheOtherName) {
  const int16_t both = finale_standin::AddStaff({u"^font(Times)Violin", u"Vln.", 0, 0});
  const int16_t abbreviationOnly = finale_standin::AddStaff({u"", u"Vla.", 0, 0});
  const int16_t fullOnly = finale_standin::AddStaff({u"Cello", u"", 0, 0});
  struct Case {
    int16_t staff;
    const char* full;
    const char* abbreviated;
  };
  // An empty name is replaced by the other one, in both directions. The font command in the first
  // staff's full name must be gone from the result.
  const Case cases[] = {
      {both, "Violin", "Vln."},
      {abbreviationOnly, "Vla.", "Vla."},
      {fullOnly, "Cello", "Cello"},
      {77, "", ""},  // no such staff
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staff);
    // Widening char by char is enough because the expected names are plain ASCII.
    EXPECT_EQ(Units(fx_getinstname_utf16(c.staff)), std::u16string(c.full, c.full + std::strlen(c.full)));
    EXPECT_STREQ(fx_getinstname(c.staff), c.full);
    EXPECT_STREQ(fx_getabbrevinstname(c.staff), c.abbreviated);
  }
}

}  // namespace
