// Directory and file list boxes over a temporary folder; the file dialog queue.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/modal.h>
#include <vcl.h>
#include <vcl_standin.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs file and directory list boxes over a real folder tree, and the open dialog over answers
// queued in advance. SetUp builds a temporary root whose Scores folder holds four files and two
// subfolders, then creates the form that owns the controls. Once linked, a directory list passes
// each new folder on to its file list and label, so one SetDirectory call is checked in several
// places.
class FileControlsTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Tests in one process share the name, so the tree is cleared before it is built.
    root = fs::temp_directory_path() / ("qd_vcl_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Scores" / "b_sub");
    fs::create_directories(root / "Scores" / "A_sub");
    for (const char* f : {"song.MUS", "other.mus", "notes.xml", "readme.txt"}) std::ofstream(root / "Scores" / f) << "x";
    Application->CreateForm(form);
  }
  void TearDown() override {
    QdTest::TearDown();
    fs::remove_all(root);
  }
  UnicodeString Path(const fs::path& p) { return UnicodeString::FromUtf8(p.string()); }
  fs::path root;
  TForm* form = nullptr;
};

TEST_F(FileControlsTest, FileListShowsMatchingFilesSorted) {
  struct Row {
    const char16_t* mask;
    std::vector<UnicodeString> files;
  };
  // Matching ignores case, so "*.MUS" also finds other.mus. A semicolon joins masks into one
  // sorted list, and "*.*" leaves out the subfolders A_sub and b_sub.
  const Row rows[] = {{u"*.MUS", {u"other.mus", u"song.MUS"}},
                      {u"*.xml;*.mus", {u"notes.xml", u"other.mus", u"song.MUS"}},
                      {u"*.*", {u"notes.xml", u"other.mus", u"readme.txt", u"song.MUS"}},
                      {u"s?ng.*", {u"song.MUS"}}};
  auto* list = new TFileListBox(form);
  list->SetParent(form);
  list->SetDirectory(Path(root / "Scores"));
  for (const Row& r : rows) {
    SCOPED_TRACE(UnicodeString(r.mask).Utf8());
    list->SetMask(r.mask);
    std::vector<UnicodeString> shown;
    for (int i = 0; i < list->Items()->Count(); ++i) shown.push_back(list->Items()->Strings(i));
    EXPECT_EQ(shown, r.files);
  }
  // The file appears after the folder was read, so Update has to read it again. The count goes
  // from two to three, and new.mus sorts to index 0.
  std::ofstream(root / "Scores" / "new.mus") << "x";
  list->SetMask(u"*.mus");
  list->Update();
  EXPECT_EQ(list->Items()->Count(), 3);
  list->SetItemIndex(0);
  EXPECT_EQ(list->FileName(), Path(root / "Scores" / "new.mus"));
}

TEST_F(FileControlsTest, MissingFolderRaisesInOutError) {
  auto* list = new TFileListBox(form);
  auto* dirs = new TDirectoryListBox(form);
  EXPECT_THROW(list->SetDirectory(Path(root / "nope")), EInOutError);
  EXPECT_THROW(dirs->SetDirectory(Path(root / "nope")), EInOutError);
}

TEST_F(FileControlsTest, DirectoryListDrivesFileListAndLabel) {
  auto* dirs = new TDirectoryListBox(form);
  auto* files = new TFileListBox(form);
  auto* label = new TLabel(form);
  files->SetMask(u"*.xml");
  dirs->SetFileList(files);
  dirs->SetDirLabel(label);
  int changes = 0;
  dirs->OnChange = [&](TObject*) { ++changes; };
  dirs->SetDirectory(Path(root / "Scores"));
  EXPECT_EQ(files->Directory(), Path(root / "Scores"));
  EXPECT_EQ(files->Items()->Count(), 1);
  EXPECT_EQ(label->Caption(), Path(root / "Scores"));
  EXPECT_EQ(changes, 1);
  const int n = dirs->Items()->Count();
  // The list starts at "/" and ends with the two subfolders, so three entries are the least that
  // makes the n - 2 lookup meaningful.
  ASSERT_GE(n, 3);
  EXPECT_EQ(dirs->Items()->Strings(0), UnicodeString(u"/"));
  EXPECT_EQ(dirs->Items()->Strings(n - 2), UnicodeString(u"A_sub"));
  EXPECT_EQ(dirs->Items()->Strings(n - 1), UnicodeString(u"b_sub"));
  // OpenCurrent acts on the selected item, so the index comes first. b_sub is empty, which takes
  // the linked file list to zero.
  dirs->SetItemIndex(n - 1);
  dirs->OpenCurrent();
  EXPECT_EQ(dirs->Directory(), Path(root / "Scores" / "b_sub"));
  EXPECT_EQ(files->Items()->Count(), 0);
  files->Free();
  dirs->SetDirectory(Path(root));  // the freed file list is no longer linked
  EXPECT_EQ(dirs->FileList(), nullptr);
}

TEST_F(FileControlsTest, OpenDialogTakesItsAnswerFromTheQueue) {
  auto* dialog = new TOpenDialog(form);
  dialog->SetTitle(u"Select Input File");
  dialog->SetOptions(TOpenOptions{ofPathMustExist, ofFileMustExist});
  testkit::ExpectFileDialogAnswer(Path(root / "Scores" / "notes.xml"));
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName(), Path(root / "Scores" / "notes.xml"));
  testkit::ExpectFileDialogCancel();
  EXPECT_FALSE(dialog->Execute());
  // gone.xml was never created and ofFileMustExist is set, so Execute throws. That answer is used
  // up, and the next Execute finds the queue empty.
  testkit::ExpectFileDialogAnswer(Path(root / "Scores" / "gone.xml"));
  EXPECT_THROW(dialog->Execute(), std::logic_error);
  try {
    dialog->Execute();
    FAIL() << "no answer queued";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Select Input File"), std::string::npos);
  }
  vcl_standin::ClearModalFailures();
}

}  // namespace
