// Fixture of the batch print and batch save tests: the library's state as a
// freshly started plug-in has it (menu built, timer object created), a
// temporary folder of score files, and a stand-in for Finale's main window
// that records the keys typed into it.
#pragma once

#include <testkit/fixture.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library_state.h"

class TBatchFilesForm;
class TPrintMultipleFiles;
class TFSaveMultipleFiles;

class BatchTest : public LibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes these files (a small score each, titled after the file name
  // without extension) into the folder.
  void MakeFiles(const std::vector<std::string>& names);
  // The folder as the file controls show it.
  std::u16string FolderText() const;

  // Makes a recording window Finale's main window (in front, with the focus):
  // the steps' keys then land in Keys() and Chars() instead of reaching the
  // stand-in Finale.
  void UseRecordingMainWindow();
  // Makes the stand-in Finale's main window the main window (in front).
  void UseFinaleMainWindow();
  // A top-level window with this title in front (the focus stays).
  HWND FrontWindow(const char16_t* title);
  void MainInFront();

  // One tick of the timer: the virtual clock moves by the timer's interval.
  void Tick();

  // Keys typed into the recording window, named ("Ctrl+P", "Alt+L", "Down",
  // "Enter", "F10", "N", ...), and the characters they produced.
  std::vector<std::string>& Keys();
  std::string& Chars();

  // Expects the program's message box next, notes its text and presses the
  // button of that name ("OkBtn", "YesBtn", "NoBtn").
  void AnswerBox(const char16_t* button);
  std::vector<std::u16string> boxes;

  // The batch of the open dialog: these rows of its file list selected, Go
  // pressed with Finale's main window in front, and the timer ticking until
  // the batch has ended, `maxTicks` ticks at the most.
  void RunBatch(TBatchFilesForm& form, const std::vector<int>& rows, int maxTicks);

  // A batch dialog created and shown as the menu command does, showing the
  // folder, with the files of these list rows selected; Finale's main window
  // stays in front. TearDown destroys them.
  TPrintMultipleFiles* OpenPrintDialog(const std::vector<int>& selected);
  TFSaveMultipleFiles* OpenSaveDialog(const std::vector<int>& selected, bool xml);

  std::filesystem::path folder;
  HWND recorder = nullptr;
};

// A sequence of key names: n times `name`.
std::vector<std::string> Repeat(const std::string& name, int n);
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts);
