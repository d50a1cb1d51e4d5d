/*
 * Fills list boxes with folders and files read from the host file system. TDirectoryListBox shows
 * the path from the root followed by the sub-folders, and passes a new directory on to its linked
 * file list and label. TFileListBox shows the regular files that match its mask. Paths go through
 * HostPath on the way in and FromHost on the way out, and directory_ holds the normalised host
 * form in both classes.
 */
#include "vcl/file_controls.h"

#include <win_standin.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text_case.h"
#include "vcl/exception.h"
#include "vcl/sysutils.h"

namespace fs = std::filesystem;

namespace {

// Windows-style paths ("C:\\Scores") go through the Windows stand-in's drive mapping.
fs::path HostPath(const UnicodeString& path) {
  // A backslash anywhere, or a colon as second character, selects the drive mapping: "C:"
  // qualifies, "/home/a" is used as it stands. The index is 2 because UnicodeString counts from 1.
  const bool windowsStyle = path.Pos(u"\\") > 0 || (path.Length() >= 2 && path[2] == u':');
  return fs::path(windowsStyle ? win_standin::ToHostPath(path.u16()) : path.Utf8());
}

UnicodeString FromHost(const fs::path& p) { return UnicodeString::FromUtf8(p.string()); }

bool MatchOne(const std::u16string& name, size_t n, const std::u16string& pat, size_t p) {
  while (p < pat.size()) {
    if (pat[p] == u'*') {
      // A star tries each possible remainder, the empty one included. For "ab.txt" and "*.txt" the
      // tails at 0 and 1 fail and the one at 2, ".txt", matches.
      for (size_t k = n; k <= name.size(); ++k)
        if (MatchOne(name, k, pat, p + 1)) return true;
      return false;
    }
    if (n >= name.size()) return false;
    if (pat[p] != u'?' && vcl_detail::UpperUnit(pat[p]) != vcl_detail::UpperUnit(name[n])) return false;
    ++n;
    ++p;
  }
  // The pattern has to use up the whole name; leftover characters mean no match.
  return n == name.size();
}

bool LessNoCase(const UnicodeString& a, const UnicodeString& b) { return CompareText(a, b) < 0; }

}  // namespace

bool MatchesMask(const UnicodeString& name, const UnicodeString& mask) {
  const std::u16string& m = mask.u16();
  size_t start = 0;
  // Cuts the mask at semicolons and trims the parts, so "*.txt; *.doc" gives two patterns. Empty
  // parts are skipped, which makes an empty mask match nothing, while "*.*" also accepts names
  // without a dot.
  while (start <= m.size()) {
    size_t end = m.find(u';', start);
    if (end == std::u16string::npos) end = m.size();
    const std::u16string pattern = UnicodeString(m.substr(start, end - start)).Trim().u16();
    if (pattern == u"*.*" || pattern == u"*") return true;
    if (!pattern.empty() && MatchOne(name.u16(), 0, pattern, 0)) return true;
    start = end + 1;
  }
  return false;
}

// ---- TDirectoryListBox ---------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TDirectoryListBox::SetDirectory(const UnicodeString& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(HostPath(path), ec);
  // The folder is checked before anything is stored, so a failed change leaves the old directory
  // and list in place.
  if (ec || !fs::is_directory(p, ec)) throw EInOutError(u"Cannot change to folder " + path);
  directory_ = FromHost(p.lexically_normal());
  // Normalising can leave a slash at the end: "/a/b/../c/" becomes "/a/c/" and is stored as
  // "/a/c". The length test keeps the root "/" whole.
  if (directory_.Length() > 1 && directory_[directory_.Length()] == u'/')
    directory_ = directory_.SubString(1, directory_.Length() - 1);
  ReadFolders();
  if (fileList_ != nullptr) fileList_->SetDirectory(directory_);
  if (dirLabel_ != nullptr) dirLabel_->SetCaption(directory_);
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::ReadFolders() {
  Items()->BeginUpdate();
  Items()->Clear();
  // The path from the root: "/", then each folder on the way.
  const fs::path p = HostPath(directory_);
  fs::path acc;
  // Iterating a path yields its root and then its folders: "/a/c" adds "/", "a" and "c".
  // pathItems_ is then 3, sub-folders start at index 3, and index 2, the current folder, is
  // selected.
  for (const fs::path& part : p) {
    acc /= part;
    Items()->Add(part.string() == "/" ? UnicodeString(u"/") : FromHost(part));
  }
  pathItems_ = Items()->Count();
  std::vector<UnicodeString> subs;
  std::error_code ec;
  // With an error code the iterator starts at its end if the folder cannot be opened, so the list
  // then shows just the path.
  for (const auto& entry : fs::directory_iterator(p, fs::directory_options::skip_permission_denied, ec))
    if (entry.is_directory(ec)) subs.push_back(FromHost(entry.path().filename()));
  std::sort(subs.begin(), subs.end(), LessNoCase);
  for (const UnicodeString& s : subs) Items()->Add(s);
  Items()->EndUpdate();
  SetItemIndex(pathItems_ - 1);
}

UnicodeString TDirectoryListBox::GetItemPath(int index) const {
  if (index < 0 || index >= Items()->Count())
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  fs::path p;
  // An entry on the path joins everything up to itself; a sub-folder joins the whole path and then
  // its own name. With "/", "a", "c" and sub-folder "x", index 1 gives "/a" and index 3 gives
  // "/a/c/x".
  const int upto = index < pathItems_ ? index + 1 : pathItems_;
  for (int i = 0; i < upto; ++i) p /= HostPath(Items()->Strings(i));
  if (index >= pathItems_) p /= HostPath(Items()->Strings(index));
  return FromHost(p);
}

void TDirectoryListBox::OpenCurrent() {
  if (ItemIndex() >= 0) SetDirectory(GetItemPath(ItemIndex()));
}

// Rereads the folders without telling the linked file list or label and without firing OnChange.
void TDirectoryListBox::Update() {
  if (!directory_.IsEmpty()) ReadFolders();
}

void TDirectoryListBox::SetFileList(TFileListBox* f) {
  if (fileList_ != nullptr) RemoveFreeNotification(fileList_);
  fileList_ = f;
  if (f != nullptr) {
    // Asks to be told when the list box is destroyed, so that Notification can clear the pointer.
    // The previous link is cancelled first; passing null just unlinks.
    FreeNotification(f);
    if (!directory_.IsEmpty()) f->SetDirectory(directory_);
  }
}

void TDirectoryListBox::SetDirLabel(TLabel* l) {
  if (dirLabel_ != nullptr) RemoveFreeNotification(dirLabel_);
  dirLabel_ = l;
  if (l != nullptr) {
    FreeNotification(l);
    l->SetCaption(directory_);
  }
}

void TDirectoryListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fileList_) fileList_ = nullptr;
  if (component == dirLabel_) dirLabel_ = nullptr;
}

// ---- TFileListBox ----------------------------------------------------------------------------

TFileListBox::TFileListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

void TFileListBox::SetDirectory(const UnicodeString& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(HostPath(path), ec);
  if (ec || !fs::is_directory(p, ec)) throw EInOutError(u"Cannot change to folder " + path);
  directory_ = FromHost(p.lexically_normal());
  if (directory_.Length() > 1 && directory_[directory_.Length()] == u'/')
    directory_ = directory_.SubString(1, directory_.Length() - 1);
  Update();
}

void TFileListBox::SetMask(const UnicodeString& m) {
  mask_ = m;
  if (!directory_.IsEmpty()) Update();
}

// The names are collected and sorted before the items are touched, so a folder that has vanished
// raises the error with the old list still shown. OnChange fires after each completed reading.
void TFileListBox::Update() {
  if (directory_.IsEmpty()) return;
  std::error_code ec;
  const fs::path p = HostPath(directory_);
  if (!fs::is_directory(p, ec)) throw EInOutError(u"Cannot change to folder " + directory_);
  std::vector<UnicodeString> names;
  for (const auto& entry : fs::directory_iterator(p, fs::directory_options::skip_permission_denied, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const UnicodeString name = FromHost(entry.path().filename());
    if (MatchesMask(name, mask_)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), LessNoCase);
  Items()->BeginUpdate();
  Items()->Clear();
  for (const UnicodeString& n : names) Items()->Add(n);
  Items()->EndUpdate();
  if (OnChange) OnChange(this);
}

UnicodeString TFileListBox::FileName() const {
  const int i = ItemIndex();
  if (i < 0) return UnicodeString();
  return FromHost(HostPath(directory_) / HostPath(Items()->Strings(i)));
}
