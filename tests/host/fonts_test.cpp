// Font names and numbers through Finale's UTF-16 calls, the SMuFL test and
// MIDI note names.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <win_standin.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/globals.h"
#include "host/fonts.h"

namespace {

namespace fs = std::filesystem;

class FontsTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    // Tests set the host version to choose a code path. It is global, so it is put back in
    // TearDown.
    savedVersion = Host.FinVersion;
    finale_standin::NewDocument(u"Fonts");
  }
  void TearDown() override {
    Host.FinVersion = savedVersion;
    QdTest::TearDown();
  }
  uint32_t savedVersion = 0;
};

TEST_F(FontsTest, NamesAndNumbersBothWays) {
  const auto table = finale_standin::FontTable();
  ASSERT_GE(table.size(), 3u);
  // A font's number is its index in the table. The table holds UTF-16, so each name is narrowed to
  // the ANSI code page for the 8-bit calls.
  for (size_t number = 0; number < table.size(); ++number) {
    SCOPED_TRACE(number);
    const std::string name = win_standin::Narrow(table[number], CP_ACP);
    EXPECT_EQ(FX_FontNameToNum(name.c_str()), static_cast<int16_t>(number));
    char out[kFontNameBufferSize] = {};
    ASSERT_TRUE(FX_FontNumToName(static_cast<int16_t>(number), out));
    EXPECT_EQ(std::string(out), name);
  }
}

TEST_F(FontsTest, EightBitNamesGoThroughTheCodePageBothWays) {
  struct Row {
    std::string name;       // Windows-1252
    std::u16string inTable;
  } rows[] = {{"Caf\xE9 Sans", u"Caf\u00E9 Sans"},
              {"B\xE4renschrift", u"B\u00E4renschrift"},
              {"Ornaments \x80\x99", u"Ornaments \u20AC\u2122"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int16_t number = FX_FontNameToNum(row.name.c_str());
    // Zero is also the answer when Finale's function is missing, so a usable number for these
    // names has to be above it.
    ASSERT_GT(number, 0);
    EXPECT_EQ(finale_standin::FontTable().at(static_cast<size_t>(number)), row.inTable);
    char out[kFontNameBufferSize] = {};
    ASSERT_TRUE(FX_FontNumToName(number, out));
    EXPECT_EQ(std::string(out), row.name);
    EXPECT_EQ(FX_FontNameToNum(out), number) << "the name read back finds the same font";
  }
}

TEST_F(FontsTest, ANameThatDoesNotFitLeavesTheBuffer) {
  // 300 characters: more than 255 bytes in the code page.
  const std::string longName(300, '\xE9');
  const int16_t number = FX_FontNameToNum(longName.c_str());
  ASSERT_GT(number, 0);
  char out[kFontNameBufferSize];
  // The buffer is filled without a terminator, so a single byte written by the failing call would
  // show. An unknown font, in the next test, empties the buffer instead.
  std::memset(out, '#', sizeof out);
  EXPECT_FALSE(FX_FontNumToName(number, out));
  EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#'));
}

TEST_F(FontsTest, AnUnknownFontIsAFailureWithAnEmptyName) {
  char out[kFontNameBufferSize] = "Arial";
  EXPECT_FALSE(FX_FontNumToName(250, out));
  EXPECT_STREQ(out, "");
}

TEST_F(FontsTest, WithoutFinalesFontFunctionsNothingIsFound) {
  // The 8-bit calls go through these UTF-16 functions, so without them a name yields 0 and a
  // number yields an empty name.
  finale_standin::WithdrawFunction("FX_FontNameToNum_UTF16");
  finale_standin::WithdrawFunction("FX_FontNumToName_UTF16");
  EXPECT_EQ(FX_FontNameToNum("Arial"), 0);
  char out[kFontNameBufferSize] = "kept";
  EXPECT_FALSE(FX_FontNumToName(1, out));
  EXPECT_STREQ(out, "");
}

// Finale's own answer to the SMuFL question, counted.
int gSmuflQuestions = 0;
FXBOOL gSmuflAnswer = 0;
// Answers the same for every font; the count shows whether the caller asked at all.
FXBOOL AnsweringIsSMuFLFont(int16_t /*font*/, EVERSION /*ver*/) {
  ++gSmuflQuestions;
  return gSmuflAnswer;
}

// A folder tree with the metadata file of the music font, pointed to by an
// environment variable.
class SmuflTest : public FontsTest {
 protected:
  void SetUp() override {
    FontsTest::SetUp();
    gSmuflQuestions = 0;
    gSmuflAnswer = 1;
    // Published under Finale's name, so the call layer reaches this function instead.
    win_standin::PublishExport("FX_IsSMuFLFont", reinterpret_cast<void*>(&AnsweringIsSMuFLFont));
    // The test name in the path keeps the folders of different tests apart.
    root = fs::temp_directory_path() / ("quodeck-smufl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    musicFont = win_standin::Narrow(finale_standin::FontTable().at(0), CP_UTF8);
  }
  void TearDown() override {
    // Environment variables belong to the whole process; a null value removes them, so later tests
    // don't find this folder.
    SetEnvironmentVariableW(u"LOCALAPPDATA", nullptr);
    SetEnvironmentVariableW(u"COMMONPROGRAMFILES", nullptr);
    fs::remove_all(root);
    FontsTest::TearDown();
  }
  // Makes `folder`/SMuFL/Fonts/<font>/<font>.json and returns `folder`.
  std::u16string FolderWithMetadata(const std::string& folder) {
    const fs::path fontFolder = root / folder / "SMuFL" / "Fonts" / musicFont;
    fs::create_directories(fontFolder);
    // The content is a mere placeholder, as the tests expect the file's presence to be enough. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(fontFolder / (musicFont + ".json")) << "{}";
    return win_standin::Widen((root / folder).string(), CP_UTF8);
  }
  std::u16string EmptyFolder(const std::string& folder) {
    fs::create_directories(root / folder);
    return win_standin::Widen((root / folder).string(), CP_UTF8);
  }
  fs::path root;
  std::string musicFont;
};

TEST_F(SmuflTest, NewerHostsAreAsked) {
  SetEnvironmentVariableW(u"LOCALAPPDATA", FolderWithMetadata("local").c_str());
  // From this version on Finale is asked, while 0x1B000000 in the next test still looks for the
  // file.
  Host.FinVersion = 0x1B100000;
  for (FXBOOL answer : {FXBOOL{1}, FXBOOL{0}}) {
    SCOPED_TRACE(answer);
    gSmuflAnswer = answer;
    EXPECT_EQ(IsSMuFL(), answer != 0) << "Finale's answer holds, whatever files exist";
    EXPECT_EQ(UsingStandardMusicFontLayout(), answer != 0);
  }
  // Two answers times two functions: each call asks anew and no answer is kept.
  EXPECT_EQ(gSmuflQuestions, 4);

  finale_standin::WithdrawFunction("FX_IsSMuFLFont");
  // With the function missing the answer is no, even though the metadata file is there; files are
  // no fallback for newer hosts.
  EXPECT_FALSE(IsSMuFL());
}

TEST_F(SmuflTest, OlderHostsLookForTheMetadataFile) {
  Host.FinVersion = 0x1B000000;
  struct Row {
    const char* what;
    bool local;       // LOCALAPPDATA set
    bool localFile;   // ... and holding the file
    bool common;      // COMMONPROGRAMFILES set
    bool commonFile;  // ... and holding the file
    bool smufl;
  };
  // The common folder is consulted when the local one lacks the file, as the fourth row shows. A
  // variable that is set but leads to no file doesn't count.
  const Row rows[] = {
      {"no variable set", false, false, false, false, false},
      {"in the local folder", true, true, false, false, true},
      {"in the common folder", false, false, true, true, true},
      {"local without, common with", true, false, true, true, true},
      {"neither folder holds it", true, false, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The files and variables of the previous row must go first, or its metadata file could answer
    // for this row.
    fs::remove_all(root);
    SetEnvironmentVariableW(u"LOCALAPPDATA", nullptr);
    SetEnvironmentVariableW(u"COMMONPROGRAMFILES", nullptr);
    if (row.local)
      SetEnvironmentVariableW(u"LOCALAPPDATA",
                              (row.localFile ? FolderWithMetadata("local") : EmptyFolder("local")).c_str());
    if (row.common)
      SetEnvironmentVariableW(u"COMMONPROGRAMFILES",
                              (row.commonFile ? FolderWithMetadata("common") : EmptyFolder("common")).c_str());
    EXPECT_EQ(IsSMuFL(), row.smufl);
    EXPECT_EQ(UsingStandardMusicFontLayout(), row.smufl);
  }
  EXPECT_EQ(gSmuflQuestions, 0) << "an older host is never asked";
}

TEST_F(SmuflTest, HostsBeforeSmuflNeverUseItsLayout) {
  SetEnvironmentVariableW(u"LOCALAPPDATA", FolderWithMetadata("local").c_str());
  // One major step below the version that looks for the file: the layout question is then answered
  // no without regard to it.
  Host.FinVersion = 0x1A000000;
  EXPECT_FALSE(UsingStandardMusicFontLayout());
  EXPECT_TRUE(IsSMuFL()) << "the file is there; only the layout question is gated";
}

TEST_F(SmuflTest, TheMetadataFileIsNamedAfterTheFont) {
  // The function takes the base folder and adds the SMuFL/Fonts part and the font's name itself.
  const eu16string folder(FolderWithMetadata("local").c_str());
  const std::u16string font = win_standin::Widen(musicFont, CP_UTF8);
  EXPECT_TRUE(doesJsonExist(folder, font.c_str()));
  EXPECT_FALSE(doesJsonExist(folder, u"Other"));
  EXPECT_FALSE(doesJsonExist(eu16string(EmptyFolder("empty").c_str()), font.c_str()));
}

TEST_F(FontsTest, NoteNamesComeFromFinale) {
  struct Row {
    int note;
    const char* name;
  };
  // Middle C, 60, is C4, so 57 falls in octave 3, and 73 = 60 + 13 is C#5.
  const Row rows[] = {{60, "C4"}, {57, "A3"}, {73, "C#5"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.note);
    EXPECT_EQ(NoteString(row.note), row.name);
    EXPECT_EQ(FX_StringToMidiNote(row.name, kVersionCurrent), row.note) << "and back";
  }
  finale_standin::WithdrawFunction("FX_MidiNoteToString");
  // A missing function gives an empty name rather than an error.
  EXPECT_EQ(NoteString(60), "");
}

}  // namespace
