// Directory and file list boxes over the real file system (paths of the host
// machine; '/' separates folders).
//
// TDirectoryListBox: Items are the path from the root ("/" first) followed by
// the sub-folders of Directory, sorted. SetDirectory of a folder that does
// not exist throws EInOutError "Cannot change to folder <path>"; otherwise it
// updates the linked FileList's Directory and DirLabel's caption, then fires
// OnChange.
//
// TFileListBox: the files of Directory (not folders) whose names match Mask
// ("*.mus;*.xml": ';'-separated patterns with '*' and '?', case-insensitive),
// sorted case-insensitively. SetDirectory of a missing folder throws
// EInOutError; Update() re-reads the folder.
#pragma once

#include "vcl/label.h"
#include "vcl/list_box.h"

class TFileListBox;

class TDirectoryListBox : public TCustomListBox {
 public:
  explicit TDirectoryListBox(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TDirectoryListBox"; }
  const UnicodeString& Directory() const { return directory_; }
  void SetDirectory(const UnicodeString& path);
  TFileListBox* FileList() const { return fileList_; }
  void SetFileList(TFileListBox* f);
  TLabel* DirLabel() const { return dirLabel_; }
  void SetDirLabel(TLabel* l);
  // Full path of item index.
  UnicodeString GetItemPath(int index) const;
  // Changes Directory to the selected item (a double click).
  void OpenCurrent();
  void Update();

  TNotifyEvent OnChange;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void ReadFolders();
  UnicodeString directory_;
  int pathItems_ = 0;
  TFileListBox* fileList_ = nullptr;
  TLabel* dirLabel_ = nullptr;
};

class TFileListBox : public TCustomListBox {
 public:
  explicit TFileListBox(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TFileListBox"; }
  const UnicodeString& Directory() const { return directory_; }
  void SetDirectory(const UnicodeString& path);
  const UnicodeString& Mask() const { return mask_; }
  void SetMask(const UnicodeString& m);
  // The selected file's full path ("" when none).
  UnicodeString FileName() const;
  void Update();

  TNotifyEvent OnChange;

 private:
  UnicodeString directory_;
  UnicodeString mask_ = u"*.*";
};

// Whether name matches one of the ';'-separated patterns ('*', '?',
// case-insensitive; "*.*" matches every name).
bool MatchesMask(const UnicodeString& name, const UnicodeString& mask);
