// File dialogs. Execute() never blocks: it hands the dialog to the stand-in's
// file-dialog queue (vcl_standin::ExpectFileDialog); the handler sets
// FileName (or Files) and answers true (OK) or false (Cancel). A dialog
// nobody expected throws std::runtime_error naming its title (and is
// recorded). With ofFileMustExist / ofPathMustExist an answer naming a
// missing file / folder throws std::logic_error (the real dialog would not
// accept it).
#pragma once

#include "vcl/component.h"
#include "vcl/strings.h"

enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
  ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
  ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofEnableSizing
};
typedef Set<TOpenOption> TOpenOptions;

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  UnicodeString ClassName() const override { return u"TOpenDialog"; }
  const UnicodeString& Title() const { return title_; }
  void SetTitle(const UnicodeString& t) { title_ = t; }
  const UnicodeString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const UnicodeString& e) { defaultExt_ = e; }
  const UnicodeString& Filter() const { return filter_; }
  void SetFilter(const UnicodeString& f) { filter_ = f; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int i) { filterIndex_ = i; }
  const UnicodeString& FileName() const { return fileName_; }
  void SetFileName(const UnicodeString& f) { fileName_ = f; }
  const UnicodeString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const UnicodeString& d) { initialDir_ = d; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions o) { options_ = o; }
  TStrings* Files() const { return files_; }
  virtual bool Execute();

 private:
  UnicodeString title_;
  UnicodeString defaultExt_;
  UnicodeString filter_;
  int filterIndex_ = 1;
  UnicodeString fileName_;
  UnicodeString initialDir_;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
  TStrings* files_;
};

class TSaveDialog : public TOpenDialog {
 public:
  using TOpenDialog::TOpenDialog;
  UnicodeString ClassName() const override { return u"TSaveDialog"; }
};
