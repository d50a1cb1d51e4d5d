// Page graphics and the path records of their file names.
#include "host/page_graphics.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/fx_records.h"

namespace {

using PageGraphicsTest = QdTest;

// Collects the stored pieces from inci 0 until a load fails, so a gap would end the list. A full
// piece has no terminating zero, which is why strnlen limits the length to the buffer.
std::vector<std::string> PathPieces(int number) {
  std::vector<std::string> pieces;
  char piece[kFilePathPieceLength];
  for (int inci = 0; fx_loadother(kTagFilePath, number, inci, piece, sizeof piece); ++inci)
    pieces.emplace_back(piece, strnlen(piece, sizeof piece));
  return pieces;
}

TEST_F(PageGraphicsTest, FileNameTravelsInPiecesOfTwelveCharacters) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
  };
  // The first path has 27 characters and splits into 12 + 12 + 3. The last has exactly 24 and must
  // not leave an empty third piece.
  const Case cases[] = {
      {"C:\\Scores\\Images\\logo-7.png", {"C:\\Scores\\Im", "ages\\logo-7.", "png"}},
      {"C:\\art\\a.png", {"C:\\art\\a.png"}},  // exactly one full piece
      {"abcdefghijklmnopqrstuvwx", {"abcdefghijkl", "mnopqrstuvwx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
    TPageGraphics g;
    g.Page = 2;
    g.FileName = c.name;
    g.Graphic.reserved0[0] = 42;
    ASSERT_TRUE(fx_savepagegraphics(g));

    TPageGraphics loaded;
    // Old text in the target shows that loading replaces the name and does not append to it.
    loaded.FileName = "left over";
    ASSERT_TRUE(fx_loadpagegraphics(2, loaded, 0));
    EXPECT_EQ(loaded.FileName, c.name);
    EXPECT_EQ(+loaded.Page, 2);
    EXPECT_EQ(+loaded.Graphic.reserved0[0], 42);
    EXPECT_EQ(PathPieces(loaded.File.pathText), c.pieces);
  }
}

TEST_F(PageGraphicsTest, EverySaveCreatesNewRecords) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  TPageGraphics g;
  g.Page = 1;
  g.FileName = "first.png";
  ASSERT_TRUE(fx_savepagegraphics(g));
  // The same object is saved again with only its name changed. Both graphics must remain, at inci
  // 0 and 1 in the order of saving.
  g.FileName = "second.png";
  ASSERT_TRUE(fx_savepagegraphics(g));
  TPageGraphics one;
  TPageGraphics two;
  ASSERT_TRUE(fx_loadpagegraphics(1, one, 0));
  ASSERT_TRUE(fx_loadpagegraphics(1, two, 1));
  EXPECT_EQ(one.FileName, "first.png");
  EXPECT_EQ(two.FileName, "second.png");
  // With a shared file description number, both graphics would lead to the same file name.
  EXPECT_NE(+one.Graphic.fileDescription, +two.Graphic.fileDescription);
  TPageGraphics missing;
  EXPECT_FALSE(fx_loadpagegraphics(1, missing, 2));
}

}  // namespace
