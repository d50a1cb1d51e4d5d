// Files read whole for the imports: by a relative or absolute name, refused
// when missing, empty or larger than the limit.
#include "tools/io/file_image.h"

#include <gtest/gtest.h>

#include <testkit/fixture.h>
#include <win_standin.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a table of names and size limits through ReadFileImage, on files in a temporary folder made
// the current directory so that the relative names resolve.
class FileImageTest : public QdTest {};

TEST_F(FileImageTest, WholeFilesUpToTheLimit) {
  const fs::path folder = fs::temp_directory_path() / "qd_file_image";
  fs::create_directories(folder / "data");
  // The temporary stream closes at the end of the statement, so the bytes are on file before any
  // read.
  std::ofstream(folder / "data" / "ten.bin", std::ios::binary) << "0123456789";
  std::ofstream(folder / "data" / "empty.bin", std::ios::binary);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.string().c_str()));
  // The limit is inclusive: the ten bytes pass at 10 and are refused at 9.
  const struct {
    const char* name;
    size_t limit;
    bool read;
  } rows[] = {
      {"data\\ten.bin", kMaxImportFileSize, true}, {"data\\ten.bin", 10, true},   {"data\\ten.bin", 9, false},
      {"data\\empty.bin", kMaxImportFileSize, false}, {"data\\none.bin", kMaxImportFileSize, false},
      {"", kMaxImportFileSize, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.limit));
    const auto image = ReadFileImage(row.name, row.limit);
    // A mismatch ends the test here, so an empty optional is never dereferenced below.
    ASSERT_EQ(image.has_value(), row.read);
    if (row.read) {
      EXPECT_EQ(std::string(image->begin(), image->end()), "0123456789");
    }
  }
  // Leaves the limit to its default argument.
  const auto absolute = ReadFileImage((folder / "data" / "ten.bin").string());
  EXPECT_TRUE(absolute.has_value());
  fs::remove_all(folder);
}

}  // namespace
