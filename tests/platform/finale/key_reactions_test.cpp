// What Finale does with typed keys: the print dialog, closing documents with
// the save question, the F10 walks to the import and audio dialogs, and the
// windows of its own that tests bring to the front.
#include <finale_standin.h>
#include <win_standin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "finale_test_support.h"

using namespace finale_standin;

namespace {

// Control stays down while the key is typed, which makes it a shortcut, and is let go afterwards
// so that the next keys count as plain ones.
void Ctrl(BYTE vk) {
  win_standin::PressKey(VK_CONTROL);
  win_standin::TypeKey(vk);
  win_standin::ReleaseKey(VK_CONTROL);
}

void Alt(BYTE vk) {
  win_standin::PressKey(VK_MENU);
  win_standin::TypeKey(vk);
  win_standin::ReleaseKey(VK_MENU);
}

void Times(BYTE vk, int n) {
  for (int i = 0; i < n; ++i) win_standin::TypeKey(vk);
}

// Types text at the US keyboard, Shift where a character needs it.
void TypeText(const std::u16string& text) {
  for (char16_t ch : text) {
    // VkKeyScanW returns the virtual key in the low byte and the shift state in the high byte,
    // where bit 0 is Shift. On a US keyboard 'C' gives 0x0143: Shift with key 0x43. Just the Shift
    // bit is used here, so the text must not need Ctrl or Alt.
    const auto k = static_cast<WORD>(VkKeyScanW(ch));
    const bool shift = (HIBYTE(k) & 1) != 0;
    if (shift) win_standin::PressKey(VK_SHIFT);
    win_standin::TypeKey(LOBYTE(k));
    if (shift) win_standin::ReleaseKey(VK_SHIFT);
  }
}

// F10, then the walk's arrows, then Enter.
void MenuWalk(bool leadingRight, int downs) {
  win_standin::TypeKey(VK_F10);
  // The leading Right is optional: tests reach the same dialogs with and without it. The number of
  // Downs picks the item.
  if (leadingRight) win_standin::TypeKey(VK_RIGHT);
  Times(VK_DOWN, downs);
  win_standin::TypeKey(VK_RIGHT);
  win_standin::TypeKey(VK_RETURN);
}

std::u16string Title(HWND hwnd) {
  // The buffer holds 127 characters and the terminator, so a longer title would be cut and fail to
  // compare.
  WCHAR text[128] = {};
  GetWindowTextW(hwnd, text, 128);
  return text;
}

// The plug-in only has to exist for the host to know its version word.
uint32_t Version(uint32_t v) { return v; }
int32_t Init(HWND, uint32_t* result) {
  *result = 1;
  return 1;
}
int32_t Enumerate16(void*, int16_t, FinaleItemRecord*) { return 0; }
int16_t Invoke(HWND, int16_t, const EREGION*, const EREGION*) { return 0; }
void Terminate(void*) {}

// Two documents are open at the start, and the one made last is current, so the shortcuts act on
// second_. main_ is read once here; a test that calls Reset has to read it again.
class KeyReactionsTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    first_ = NewDocument(u"First");
    second_ = NewDocument(u"Second");
    main_ = MainWindow();
  }
  // The single window of Finale's that is open, in front with the focus.
  HWND FrontHostWindow() {
    const std::vector<HWND> open = HostWindows();
    // ASSERT macros cannot be used in a function that returns a value. The count is therefore
    // expected first and then tested by hand, so that open[0] is not read from an empty list.
    EXPECT_EQ(open.size(), 1u);
    if (open.size() != 1) return nullptr;
    EXPECT_EQ(GetForegroundWindow(), open[0]);
    EXPECT_EQ(GetFocus(), open[0]);
    return open[0];
  }
  // Used after a dialog has gone: no window of the host's may be left, and both the foreground and
  // the focus must be back on the main window.
  void ExpectMainWindowInFront() {
    EXPECT_TRUE(HostWindows().empty());
    EXPECT_EQ(GetForegroundWindow(), main_);
    EXPECT_EQ(GetFocus(), main_);
  }
  static void StartPluginOfVersion(uint32_t version) {
    // The two null entries are functions this plug-in does not offer. Loading comes first; the
    // version word reaches the host through StartPlugin.
    LoadPlugin({&Version, &Init, nullptr, &Enumerate16, nullptr, &Invoke, &Terminate});
    StartPlugin(version);
  }
  DocumentId first_ = 0;
  DocumentId second_ = 0;
  HWND main_ = nullptr;
};

TEST_F(KeyReactionsTest, PrintDialogChoosesPagesAndLayout) {
  struct Row {
    const char* name;
    Language language;
    const char16_t* title;
    // Keys typed while the dialog is in front, before Enter prints.
    std::function<void()> choose;
    bool printed;
    int pages;
    bool twoUp;
  };
  const std::vector<Row> rows = {
      {"defaults", Language::English, u"Print", [] {}, true, 0, false},
      {"left pages, 2-up", Language::German, u"Drucken",
       [] {
         // Alt+L moves to the page choice, and each Down there goes one further: 0 is the default,
         // 1 left pages, 2 right pages.
         Alt('L');
         Times(VK_DOWN, 1);
         Alt('2');
       },
       true, 1, true},
      {"right pages, 1-up", Language::Italian, u"Stampa la partitura",
       [] {
         Alt('L');
         Times(VK_DOWN, 2);
         Alt('1');
       },
       true, 2, false},
      {"no choice below right pages", Language::French, u"Imprimer la partition",
       [] {
         Alt('L');
         // Right pages are the last choice, so five Downs stop at 2 and do not wrap round.
         Times(VK_DOWN, 5);
       },
       true, 2, false},
      {"Down outside the page choice", Language::English, u"Print", [] { Times(VK_DOWN, 2); }, true, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetLanguage(row.language);
    // Jobs pile up over the rows, so each row compares with the count it found and looks at the
    // last job.
    const size_t jobsBefore = PrintJobs().size();
    Ctrl('P');
    // The typed keys have to be handled before the dialog can be found in front.
    win_standin::Pump();
    HWND dialog = FrontHostWindow();
    EXPECT_EQ(Title(dialog), row.title);
    row.choose();
    win_standin::TypeKey(VK_RETURN);
    win_standin::Pump();
    ExpectMainWindowInFront();
    ASSERT_EQ(PrintJobs().size(), jobsBefore + 1);
    const PrintJob& job = PrintJobs().back();
    EXPECT_EQ(job.document, u"Second");
    EXPECT_EQ(job.pages, row.pages);
    EXPECT_EQ(job.twoUp, row.twoUp);
  }
  EXPECT_TRUE(MainWindowKeys().empty()) << "every key went to the dialog";
}

TEST_F(KeyReactionsTest, PrintDialogEscapeAndUnknownKeys) {
  Ctrl('P');
  win_standin::Pump();
  HWND dialog = FrontHostWindow();
  win_standin::TypeKey(VK_DOWN);
  win_standin::TypeKey('Q');
  // Ctrl+S goes to the dialog in front and is logged there; it does not reach the main window.
  Ctrl('S');
  win_standin::TypeKey(VK_ESCAPE);
  win_standin::Pump();
  ExpectMainWindowInFront();
  EXPECT_TRUE(PrintJobs().empty());
  // Ctrl is logged as bit 0x10000 added to the key, so Ctrl+S reads 0x10053. The Control key
  // itself and the closing Escape are not in the log, which can still be read after the dialog has
  // closed.
  EXPECT_EQ(HostWindowKeys(dialog), (std::vector<uint32_t>{VK_DOWN, 'Q', 0x10000 | 'S'}));
}

TEST_F(KeyReactionsTest, ShortcutsWithoutADocumentAreOnlyLogged) {
  // With no document there is nothing to print or close, so both shortcuts end up in the main
  // window's key log and open no dialog.
  CloseDocument(first_);
  CloseDocument(second_);
  Ctrl('P');
  Ctrl('W');
  win_standin::Pump();
  EXPECT_TRUE(HostWindows().empty());
  EXPECT_EQ(MainWindowKeys(), (std::vector<uint32_t>{0x10000 | 'P', 0x10000 | 'W'}));
}

TEST_F(KeyReactionsTest, CtrlWClosesAnUnchangedDocumentAtOnce) {
  auto windowCount = RequiredHostFunction<PFX_GetWindowCount>("FX_GetWindowCount");
  ASSERT_EQ(windowCount(kVersionCurrent), 2);
  EXPECT_FALSE(HasUnsavedChanges(second_));
  Ctrl('W');
  win_standin::Pump();
  ExpectMainWindowInFront();
  EXPECT_EQ(Documents(), std::vector<DocumentId>{first_});
  // Closing the current document makes the remaining one current, and the main window's title
  // follows.
  EXPECT_EQ(CurrentDocument(), first_);
  EXPECT_EQ(Title(main_), u"Finale - [First]");
  EXPECT_EQ(windowCount(kVersionCurrent), 1);
  Ctrl('W');
  win_standin::Pump();
  EXPECT_FALSE(CurrentDocument().has_value());
  EXPECT_EQ(Title(main_), u"Finale");
  EXPECT_EQ(windowCount(kVersionCurrent), 0);
  // Closed documents are listed in the order they were closed, so Second, which was current at the
  // start, comes first.
  ASSERT_EQ(ClosedDocuments().size(), 2u);
  EXPECT_EQ(ClosedDocuments()[0].name, u"Second");
  EXPECT_FALSE(ClosedDocuments()[0].saved);
}

TEST_F(KeyReactionsTest, SaveQuestionAnswers) {
  struct Row {
    const char* name;
    BYTE answer;
    bool closed;
    bool saved;
  };
  const Row rows[] = {
      {"n closes without saving", 'N', true, false}, {"y saves", 'Y', true, true},
      {"j saves", 'J', true, true},                  {"Enter saves", VK_RETURN, true, true},
      {"Escape cancels", VK_ESCAPE, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets a document of its own, which becomes current and so is the one Ctrl+W asks
    // about.
    const DocumentId doc = NewDocument(u"Changed");
    SetUnsavedChanges(doc, true);
    Ctrl('W');
    win_standin::Pump();
    HWND question = FrontHostWindow();
    EXPECT_EQ(Title(question), u"Finale");
    EXPECT_EQ(CurrentDocument(), doc) << "nothing closed before the answer";
    win_standin::TypeKey(row.answer);
    win_standin::Pump();
    ExpectMainWindowInFront();
    const auto open = Documents();
    // The left side is true when the document is no longer among the open ones.
    EXPECT_EQ(std::find(open.begin(), open.end(), doc) == open.end(), row.closed);
    if (row.closed) {
      EXPECT_EQ(ClosedDocuments().back().name, u"Changed");
      EXPECT_EQ(ClosedDocuments().back().saved, row.saved);
    } else {
      // Escape leaves the document open, so it is removed by hand and the next row starts with the
      // same two documents.
      CloseDocument(doc);
    }
  }
}

TEST_F(KeyReactionsTest, AnUndoableEditStepIsAnUnsavedChange) {
  auto start = RequiredHostFunction<PFX_StartFinaleEdit_UTF16>("FX_StartFinaleEdit_UTF16");
  auto end = RequiredHostFunction<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
  EXPECT_FALSE(HasUnsavedChanges(second_));
  start(u"Transpose", kVersionCurrent);
  end(kVersionCurrent);
  EXPECT_FALSE(HasUnsavedChanges(second_)) << "a block that changed nothing is no step";
  start(u"Transpose", kVersionCurrent);
  // Writing a record gives the block something to undo. The empty block above left the document
  // unchanged, and just the current document is marked.
  PutRecord(kTagEnclosure, OtherKey(1), std::vector<uint8_t>(12, 1));
  end(kVersionCurrent);
  EXPECT_TRUE(HasUnsavedChanges(second_));
  EXPECT_FALSE(HasUnsavedChanges(first_));
  SetUnsavedChanges(second_, false);  // a test's word wins
  EXPECT_FALSE(HasUnsavedChanges(second_));
}

TEST_F(KeyReactionsTest, ImportWalkDependsOnTheHostYear) {
  struct Row {
    const char* name;
    // The top byte holds the year less 2000: 0x19 is 25, for 2025. For 2280 the difference is 280,
    // or 256 + 24, and a byte keeps just the 24, which is 0x18. That host still needs 15 Downs,
    // not the 14 of an old one.
    uint32_t version;  // 0 = no plug-in started
    bool leadingRight;
    int downs;
    bool opensImport;
  };
  const Row rows[] = {
      {"no plug-in started: an old host, 14", 0, true, 14, true},
      {"no plug-in started: 15 is another item", 0, true, 15, false},
      {"2025 host, 15", 0x19000000, true, 15, true},
      {"2025 host, without the leading Right", 0x19000000, false, 15, true},
      {"2025 host, 14 is another item", 0x19000000, true, 14, false},
      {"2280 host (the byte wraps), 15", 0x18000000, true, 15, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The logs and the host version would carry over from the row before, and the checks below
    // count walks from zero. Since everything starts again, a document is made and main_ is read
    // anew.
    finale_standin::Reset();
    NewDocument(u"Open one");
    main_ = MainWindow();
    if (row.version != 0) StartPluginOfVersion(row.version);
    MenuWalk(row.leadingRight, row.downs);
    win_standin::Pump();
    if (row.opensImport) {
      EXPECT_EQ(Title(FrontHostWindow()), u"Open");
      // A walk that opens a dialog is not logged; MenuWalks keeps the ones that led to nothing the
      // host reacts to.
      EXPECT_TRUE(MenuWalks().empty());
      win_standin::TypeKey(VK_ESCAPE);
      win_standin::Pump();
    } else {
      EXPECT_EQ(MenuWalks().size(), 1u);
    }
    ExpectMainWindowInFront();
    // Escape leaves the dialog without asking for any file to be opened.
    EXPECT_TRUE(OpenDocumentRequests().empty());
  }
}

TEST_F(KeyReactionsTest, ImportOpensTheTypedPath) {
  // Just the exact path is accepted, so a lost Shift, space or Backspace in the typing would make
  // the import fail.
  SetDocumentOpener([](const std::u16string& path) {
    if (path != u"C:\\Scores\\Suite 1.xml") return false;
    NewDocument(u"Suite 1");
    return true;
  });
  // There is no Pump between the walk and the text. The dialog has to open while the queued keys
  // are handled, so that the characters after the walk's Enter land in it. No plug-in has been
  // started, hence 14 Downs.
  MenuWalk(true, 14);
  TypeText(u"C:\\Scores\\Suitx");
  win_standin::TypeKey(VK_BACK);  // takes the x back
  TypeText(u"e 1.xml");
  win_standin::TypeKey(VK_RETURN);
  win_standin::Pump();
  ExpectMainWindowInFront();
  EXPECT_EQ(OpenDocumentRequests(), std::vector<std::u16string>{u"C:\\Scores\\Suite 1.xml"});
  ASSERT_TRUE(CurrentDocument().has_value());
  EXPECT_EQ(DocumentName(*CurrentDocument()), u"Suite 1");
  EXPECT_EQ(Title(main_), u"Finale - [Suite 1]");
  EXPECT_TRUE(HasUnsavedChanges(*CurrentDocument())) << "an import is never saved";
  EXPECT_FALSE(HasUnsavedChanges(second_));
}

TEST_F(KeyReactionsTest, FailedImportLeavesAMessageInFront) {
  // No opener is installed, so the import must fail whatever the path.
  MenuWalk(false, 14);
  TypeText(u"C:\\missing.xml");
  win_standin::TypeKey(VK_RETURN);
  win_standin::Pump();
  HWND message = FrontHostWindow();
  EXPECT_EQ(Title(message), u"Finale");
  // The failed path is still recorded as a request, and the current document stays as it was.
  EXPECT_EQ(OpenDocumentRequests(), std::vector<std::u16string>{u"C:\\missing.xml"});
  EXPECT_EQ(CurrentDocument(), second_);
  win_standin::TypeKey(VK_RETURN);
  win_standin::Pump();
  ExpectMainWindowInFront();
}

TEST_F(KeyReactionsTest, AudioExportRecordsTheFileAndAsksBeforeReplacing) {
  auto saveAs = [](const std::u16string& name, bool leadingRight) {
    // Ten Downs lead to the audio export. The flag is passed on so that both forms of the walk are
    // tried.
    MenuWalk(leadingRight, 10);
    win_standin::Pump();
    TypeText(name);
    win_standin::TypeKey(VK_RETURN);
    win_standin::Pump();
  };
  saveAs(u"Song", true);
  ExpectMainWindowInFront();
  ASSERT_EQ(AudioFiles().size(), 1u);
  EXPECT_EQ(AudioFiles()[0].document, u"Second");
  EXPECT_EQ(AudioFiles()[0].fileName, u"Song");
  EXPECT_FALSE(AudioFiles()[0].replaced);

  struct Row {
    const char* name;
    BYTE answer;
    bool replaced;
  };
  const Row rows[] = {{"n keeps the file", 'N', false}, {"j replaces", 'J', true}, {"y replaces", 'Y', true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = AudioFiles().size();
    // The name differs from Song just in case and still counts as the same file, so the question
    // comes up. Song exists from the first export on, so it comes up in each row.
    saveAs(u"SONG", false);
    EXPECT_EQ(Title(FrontHostWindow()), u"Finale");
    win_standin::TypeKey(row.answer);
    win_standin::Pump();
    ExpectMainWindowInFront();
    // A refused replacement adds no entry. A confirmed one adds a new entry marked as replaced.
    ASSERT_EQ(AudioFiles().size(), before + (row.replaced ? 1 : 0));
    if (row.replaced) {
      EXPECT_TRUE(AudioFiles().back().replaced);
    }
  }
}

TEST_F(KeyReactionsTest, OtherMenuWalksAreOnlyLogged) {
  // Enter ends this walk, so it is logged as the two Downs and the Enter. The opening F10 is not
  // part of the entry.
  win_standin::TypeKey(VK_F10);
  Times(VK_DOWN, 2);
  win_standin::TypeKey(VK_RETURN);
  win_standin::TypeKey(VK_F10);  // abandoned
  win_standin::TypeKey(VK_DOWN);
  win_standin::TypeKey(VK_ESCAPE);
  win_standin::TypeKey(VK_DOWN);  // no walk open: an ordinary key
  win_standin::TypeKey(VK_F10);
  // A letter also ends a walk and is logged with it, which gives the entry holding just X. The
  // walk left by Escape has no entry.
  win_standin::TypeKey('X');
  win_standin::Pump();
  EXPECT_TRUE(HostWindows().empty());
  EXPECT_EQ(MenuWalks(), (std::vector<std::vector<uint8_t>>{{VK_DOWN, VK_DOWN, VK_RETURN}, {'X'}}));
  EXPECT_EQ(MainWindowKeys(), std::vector<uint32_t>{VK_DOWN});

  CloseDocument(first_);
  CloseDocument(second_);
  // The same walk opens the export dialog when a document is open. Without one it is logged like
  // any other, as the third entry after the two above.
  MenuWalk(true, 10);  // no document to export
  win_standin::Pump();
  EXPECT_TRUE(HostWindows().empty());
  EXPECT_EQ(MenuWalks().size(), 3u);
}

TEST_F(KeyReactionsTest, HostWindowsShownByATest) {
  HWND warning = ShowHostWindow(u"Warning");
  EXPECT_EQ(FrontHostWindow(), warning);
  // For an owned top-level window GetParent returns the owner.
  EXPECT_EQ(GetParent(warning), main_) << "owned by the main window";
  // N answers the save question elsewhere, but in a plain window shown by a test it is just logged
  // and the window stays.
  win_standin::TypeKey('N');
  Ctrl('W');
  win_standin::Pump();
  EXPECT_EQ(HostWindowKeys(warning), (std::vector<uint32_t>{'N', 0x10000 | 'W'}));
  EXPECT_EQ(Documents().size(), 2u) << "the main window got none of it";
  win_standin::TypeKey(VK_RETURN);
  win_standin::Pump();
  ExpectMainWindowInFront();
  // Enter closed the window and was not logged, so the count is still the 2 from before.
  EXPECT_EQ(HostWindowKeys(warning).size(), 2u) << "the log outlives the window";

  HWND print = ShowHostWindow(u"Print");
  CloseHostWindow(print);
  // Closing a window a second time must do nothing, and the main window stays in front.
  CloseHostWindow(print);  // already gone
  ExpectMainWindowInFront();
  // The main window is not one of the host's extra windows and has its own log, so asking for it
  // here throws.
  EXPECT_THROW(HostWindowKeys(main_), std::logic_error);
}

TEST_F(KeyReactionsTest, OpenDocumentMakesTheOpenedDocumentCurrent) {
  auto open = RequiredHostFunction<PFX_OpenDocument>("FX_OpenDocument");
  SetDocumentOpener([](const std::u16string& path) {
    // The document is named after the part behind the last backslash, so the title shows which
    // path reached the opener.
    NewDocument(path.substr(path.rfind(u'\\') + 1));
    return true;
  });
  FinPathSpec25 wide{};
  std::u16string(u"C:\\Scores\\Wide.mus").copy(wide.path, 259);
  ASSERT_TRUE(open(&wide, 0, 0, 0, 0, 1, kVersionCurrent));
  EXPECT_EQ(Title(main_), u"Finale - [Wide.mus]");
  FinPathSpec narrow{};
  // The bytes C9 and E9 are single characters in the narrow path and must reach the opener as
  // U+00C9 and U+00E9. Each hex escape ends where it should because neither t nor the dot is a hex
  // digit.
  std::string("C:\\Scores\\\xC9t\xE9.mus").copy(narrow.path, 259);
  ASSERT_TRUE(open(&narrow, 0, 0, 0, 0, 1, kVersion2004));
  EXPECT_EQ(Title(main_), u"Finale - [\u00C9t\u00E9.mus]");
  EXPECT_FALSE(HasUnsavedChanges(*CurrentDocument())) << "only an import counts as changed";
}

}  // namespace
