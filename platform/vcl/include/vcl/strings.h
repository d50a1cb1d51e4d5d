// TStrings / TStringList: a list of texts, each with an optional TObject*.
// Index errors throw EStringListError "List index out of bounds (<i>)".
#pragma once

#include <functional>
#include <vector>

#include "vcl/object.h"
#include "vcl/types.h"

class TStrings : public TObject {
 public:
  TStrings() = default;
  UnicodeString ClassName() const override { return u"TStrings"; }

  int Count() const { return static_cast<int>(rows_.size()); }
  UnicodeString Strings(int index) const;
  void SetStrings(int index, const UnicodeString& text);
  UnicodeString operator[](int index) const { return Strings(index); }
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);

  virtual int Add(const UnicodeString& text);
  int AddObject(const UnicodeString& text, TObject* object);
  void Append(const UnicodeString& text) { Add(text); }
  virtual void Insert(int index, const UnicodeString& text);
  void InsertObject(int index, const UnicodeString& text, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int index1, int index2);
  void Move(int currentIndex, int newIndex);
  int IndexOf(const UnicodeString& text) const;  // case-insensitive, as the library
  int IndexOfObject(TObject* object) const;
  void Assign(const TStrings* source);
  void AddStrings(const TStrings* source);
  void BeginUpdate();
  void EndUpdate();

  // Lines joined with CR LF, each line ended; SetText splits at CR LF, LF or CR.
  UnicodeString Text() const;
  void SetText(const UnicodeString& text);
  // Comma-separated, texts with blanks or commas in double quotes.
  UnicodeString CommaText() const;
  void SetCommaText(const UnicodeString& text);
  // "name=value" rows.
  UnicodeString Names(int index) const;
  UnicodeString Values(const UnicodeString& name) const;
  void SetValues(const UnicodeString& name, const UnicodeString& value);

  std::function<void(TObject* Sender)> OnChange;

 protected:
  struct Row {
    UnicodeString text;
    TObject* object = nullptr;
    uint32_t state = 0;  // per-row state of the owning control (selected, checked ...)
  };
  void CheckIndex(int index) const;
  void Changed();
  std::vector<Row> rows_;

 private:
  friend class TItemsAccess;
  int updateCount_ = 0;
  bool changedWhileUpdating_ = false;
  std::function<void()> ownerHook_;  // the owning control's reaction to changes
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  UnicodeString ClassName() const override { return u"TStringList"; }
  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool c) { caseSensitive_ = c; }
  void Sort();
  int Add(const UnicodeString& text) override;  // sorted lists insert in order
  void Insert(int index, const UnicodeString& text) override;  // EStringListError on a sorted list

 private:
  int Compare(const UnicodeString& a, const UnicodeString& b) const;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupAccept;
};
