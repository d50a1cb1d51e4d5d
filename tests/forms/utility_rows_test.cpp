// One utility, one id: the code name its settings are kept under, its menu
// names in both languages and its row of the options description table are
// all found from its number in forms/utility_ids.h. The name tables are
// arrays in the order of the ids; a row added to or dropped from one of them
// moves every later id away from its names, which the rows named here catch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "forms/code_names.h"
#include "forms/dialog_table.h"
#include "forms/names_unicode.h"
#include "forms/utility_ids.h"

namespace {

std::u16string Text(const WCHAR* text) { return text != nullptr ? text : u""; }

static_assert(kDialogUtilities == kUtilityCount, "one options row per utility id");

TEST(UtilityRows, NamedIdsFindTheirCodeNameMenuNamesAndOptionsRow) {
  struct Row {
    int id;
    std::string codeName;
    std::u16string english;
    std::u16string german;
    int fields;  // fields of its options row
  } rows[] = {
      {kUtilityTrillNotes, "TrillNotes", u"QD &Parenthesized Trill Notes...", u"QD T&rillernoten...", 4},
      {kUtilityCreateHairpins, "Hairpins", u"QD Create Hair&pins...", u"QD &Gabeln erzeugen...", 8},
      {kUtilityPrintFiles, "PrintMlt", u"QD P&rint multiple files...", u"QD &Dateien drucken...", 4},
      {kUtilityTranspose, "Transpose", u"QD Transp&ose...", u"QD &Transponieren...", 4},
      {kUtilityAssignments, "Assignments", u"QD Assignments...", u"QD Zuordnungen...", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.codeName);
    ASSERT_NE(CodeNames[row.id], nullptr);
    EXPECT_EQ(CodeNames[row.id], row.codeName);
    EXPECT_EQ(Text(NamesUnicode[0][0][row.id]), row.english);
    EXPECT_EQ(Text(NamesUnicode[1][0][row.id]), row.german);
    EXPECT_EQ(DialogFieldCount(row.id), row.fields);
  }
}

// The batch save as audio (the last id) has its menu names in the tool table's
// row of its command, and no settings of its own.
TEST(UtilityRows, EveryIdHasOneCodeNameAndMenuNamesInBothLanguages) {
  std::set<std::string> codeNames;
  for (int id = 0; id < kUtilityCount; ++id) {
    SCOPED_TRACE(id);
    if (id == kUtilitySaveAudioFiles) {
      EXPECT_EQ(CodeNames[id], nullptr);
      EXPECT_EQ(NamesUnicode[0][0][id], nullptr);
      EXPECT_EQ(DialogFieldCount(id), 0);
      continue;
    }
    ASSERT_NE(CodeNames[id], nullptr);
    EXPECT_TRUE(codeNames.insert(CodeNames[id]).second) << "code name " << CodeNames[id] << " twice";
    EXPECT_FALSE(Text(NamesUnicode[0][0][id]).empty());
    EXPECT_FALSE(Text(NamesUnicode[1][0][id]).empty());
  }
}

}  // namespace
