// Records the stand-in answers from elsewhere: font names from the font
// table, and the marking category of a category made through its settings.
#include "finale_test_support.h"

#include <stdexcept>
#include <string>

namespace {

using namespace finale_standin;

// These tests load records that nobody stored under the tag asked for. Font names come from the
// font table and refuse writes, while a category created through its settings gets a marking
// category record whose name follows a separately saved short name. Records put in place directly
// serve as the contrast, since they keep their own contents.
class DerivedRecordsTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    NewDocument(u"Derived");
  }
  PFX_LoadEData load = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  PFX_SaveEData save = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_CreateEData create = RequiredHostFunction<PFX_CreateEData>("FX_CreateEData");
  PFX_DeleteEData erase = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
};

TEST_F(DerivedRecordsTest, FontNamesAreTheFontTable) {
  // A font's position in this list is its number, so 0 to 2 exist and 3 is the first number
  // without a font.
  SetFontTable({u"Maestro", u"Times New Roman", u"Garamond"});
  for (uint16_t font : {0, 1, 2}) {
    SCOPED_TRACE(font);
    EDTFontName record{};
    uint32_t size = sizeof record;
    ASSERT_TRUE(load(kTagFontName, K(OtherKey(font)), &record, &size, kVersionCurrent));
    EXPECT_EQ(size, sizeof record);
    EXPECT_EQ(record.value, static_cast<int16_t>(font));
    EXPECT_EQ(std::u16string(record.name), FontTable()[font]);
  }
  uint32_t size = 0;
  EXPECT_FALSE(load(kTagFontName, K(OtherKey(3)), nullptr, &size, kVersionCurrent)) << "no such font";
  EDTFontName record{};
  // Both host writes and the support code's own PutRecord throw here instead of returning failure,
  // so a test that tries to store a font name stops with an exception.
  EXPECT_THROW(save(kTagFontName, K(OtherKey(1)), &record, sizeof record, kVersionCurrent), std::logic_error);
  EXPECT_THROW(erase(kTagFontName, K(OtherKey(1)), kVersionCurrent), std::logic_error);
  EXPECT_THROW(PutRecord(kTagFontName, OtherKey(1), Bytes(record)), std::logic_error);
}

TEST_F(DerivedRecordsTest, ACategoryMadeThroughItsSettingsIsNamedByItsShortName) {
  EDTMarkingCategory2012 dynamics{};
  dynamics.number = 1;
  std::u16string name = u"Dynamics";
  // copy writes no terminator; the zeros from the braces above end the name.
  name.copy(dynamics.name, name.size());
  PutRecord(kTagMarkingCategory, OtherKey(1), Bytes(dynamics));
  // The gap at 2 and 3 matters: the new category below must come after the highest number in use,
  // not fill the first free one.
  PutRecord(kTagMarkingCategory, OtherKey(4), Bytes(dynamics));

  // A new number passes every category in use, with settings or without.
  EDTCategorySettings settings{};
  settings.flags32 = kCategoryNew;
  // The key goes in with a placeholder number, and create writes the number it chose back into it.
  // With 1 and 4 taken, that is 5.
  EDataID key = OtherKey(kNewCmper);
  ASSERT_TRUE(create(kTagCategorySettings, &key, &settings, sizeof settings, kVersionCurrent));
  ASSERT_EQ(key.other.cmper, 5);

  EDTMarkingCategory2012 made{};
  uint32_t size = sizeof made;
  // No marking category was stored under 5, so this record has to be built from the settings just
  // created.
  ASSERT_TRUE(load(kTagMarkingCategory, K(OtherKey(5)), &made, &size, kVersionCurrent));
  EXPECT_EQ(made.number, 5);
  EXPECT_EQ(std::u16string(made.name), u"") << "no name yet";

  EDTCategoryName shortName{};
  std::u16string cues = u"Cues";
  cues.copy(shortName.name, cues.size());
  // Saving the short name is the sole change between the two loads, so the new name in the second
  // one must come from it.
  ASSERT_TRUE(save(kTagCategoryName, K(OtherKey(5)), &shortName, sizeof shortName, kVersionCurrent));
  ASSERT_TRUE(load(kTagMarkingCategory, K(OtherKey(5)), &made, &size, kVersionCurrent));
  EXPECT_EQ(std::u16string(made.name), u"Cues");

  // A category stored in full keeps its own record.
  EDTMarkingCategory2012 stored{};
  // Category 4 has a stored record and no settings or short name here, so its name must come back
  // as it was put in.
  ASSERT_TRUE(load(kTagMarkingCategory, K(OtherKey(4)), &stored, &size, kVersionCurrent));
  EXPECT_EQ(std::u16string(stored.name), u"Dynamics");
  // 6 has neither a stored record nor settings, so there is nothing to build an answer from.
  EXPECT_FALSE(load(kTagMarkingCategory, K(OtherKey(6)), &stored, &size, kVersionCurrent));
}

}  // namespace
