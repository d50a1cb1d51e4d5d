/*
 * Checks the small functions that take packed 16-bit words apart, a modulo with a fixed sign, and
 * the loading of string resources. The decoders depend only on their arguments, so tables of
 * inputs and results are enough. The resource tests need a fixture, which registers one string
 * under the module handle stored in Host.hLibInst and clears that handle afterwards.
 */
#include "host/decoders.h"

#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <win_standin.h>

#include <cstring>

#include "frame/globals.h"
#include "host/string_resource.h"

namespace {

// Bit 0x2000 is the chromatic flag, the low byte the signed diatonic part and bits 8 to 11 a
// signed alteration. The interval reads bits 6 to 11 as one signed number, so it overlaps both:
// 0x07C0 gives alteration 7, diatonic -64 and interval 7 * 4 + 3 = 31.
TEST(Decoders, TranspositionWordFields) {
  struct Case {
    uint16_t word;
    int16_t chromatic, diatonic, alteration, interval;
  };
  const Case cases[] = {
      {0x0000, 0, 0, 0, 0},
      {0x0F00, 0, 0, -1, -4},
      {0x0800, 0, 0, -8, -32},
      {0x0700, 0, 0, 7, 28},
      {0x2000 | 0x0100 | 0x00FF, 1, -1, 1, 7},
      {0x2000 | 0x0080, 1, -128, 0, 2},
      {0x07C0, 0, -64, 7, 31},
      {0xFFFF, 1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    const auto word = static_cast<int16_t>(c.word);
    EXPECT_EQ(IsChromTrans(word), c.chromatic);
    EXPECT_EQ(GetChromDia(word), c.diatonic);
    EXPECT_EQ(GetChromAlt(word), c.alteration);
    EXPECT_EQ(GetIntAdj(word), c.interval);
  }
}

// A key is linear when its top two bits are clear, and its mode is then the high byte: 0x0103
// gives 1. Other keys give -1.
TEST(Decoders, KeySignatureMode) {
  struct Case {
    uint16_t key;
    bool linear;
    int16_t mode;
  };
  const Case cases[] = {
      {0x0003, true, 0}, {0x0103, true, 1}, {0x3FFF, true, 0x3F},
      {0x4003, false, -1}, {0x8000, false, -1}, {0xC0FF, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key);
    EXPECT_EQ(IsLinearKey(c.key), c.linear);
    EXPECT_EQ(GetKeyMode(c.key), c.mode);
  }
}

TEST(Decoders, ShortModNeverNegativeForPositiveDivisor) {
  struct Case {
    int16_t a, b, expected;
  };
  // The % of C++ takes the sign of the dividend: -8 % 7 is -1, and adding 7 gives the 6 expected
  // here. A divisor of 0 returns 0 instead of dividing.
  const Case cases[] = {{-1, 7, 6}, {-7, 7, 0}, {-8, 7, 6}, {13, 7, 6}, {0, 7, 0}, {-32768, 7, 6}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " mod " << c.b);
    EXPECT_EQ(UtilShortMod(c.a, c.b), c.expected);
  }
}

TEST(Decoders, RawTextTagShortFormRoundTrips) {
  const EXTAG tags[] = {kTagRawTextBlock, kTagRawTextExpression, kTagRawTextVerse};
  EXPECT_EQ(ExtractEnigmaTag(kTagRawTextBlock), 0x626C);
  EXPECT_EQ(ExtractEnigmaTag(kTagRawTextExpression), 0x7870);
  for (EXTAG tag : tags) {
    SCOPED_TRACE(tag);
    // The cast to 16 bits is part of the check: the short form must fit a word for the tag to come
    // back unchanged.
    EXPECT_EQ(RawTextTagFromKind(static_cast<uint16_t>(ExtractEnigmaTag(tag))), tag);
  }
}

class StringResource : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    Host.hLibInst = GetModuleHandleW(nullptr);
    win_standin::SetStringResource(Host.hLibInst, 7, u"Hello resource");
  }
  void TearDown() override {
    Host.hLibInst = nullptr;
    QdTest::TearDown();
  }
};

TEST_F(StringResource, LoadsCutsAndAlwaysTerminates) {
  struct Case {
    int id;
    short size;
    const char* expected;
  };
  // The size includes the terminator, so 6 leaves room for "Hello" and 1 for no text at all. An id
  // without a string gives an empty text.
  const Case cases[] = {{7, 64, "Hello resource"}, {7, 6, "Hello"}, {7, 1, ""}, {99, 64, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << c.size);
    char buffer[64];
    // Filled with 'x' so that a missing terminator shows up instead of being hidden by a zero
    // already there.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(PlugIn_GetStringResource(c.id, buffer, c.size), buffer);
    EXPECT_STREQ(buffer, c.expected);
    // The last byte within the size must be zero even when the text is shorter: for size 64 that
    // is byte 63, far behind the 14 characters.
    EXPECT_EQ(buffer[c.size - 1], 0);
  }
}

// With a size of 0 or less there is no room even for a terminator, so the call returns null and
// writes nothing.
TEST_F(StringResource, SizeZeroLeavesTheBufferAlone) {
  char buffer[4] = {'a', 'b', 'c', 0};
  EXPECT_EQ(PlugIn_GetStringResource(7, buffer, 0), nullptr);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(PlugIn_GetStringResource(7, buffer, -3), nullptr);
  EXPECT_STREQ(buffer, "abc");
}

}  // namespace
