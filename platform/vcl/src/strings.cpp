/*
 * Implements a list of text rows with attached objects, conversion to and from line, comma and
 * name=value form, and a variant that can stay sorted. Edits end in Changed, which notifies the
 * owner hook and then OnChange, or just records the change while an update is open. Bulk loaders
 * write rows_ directly between BeginUpdate and EndUpdate and set the changed flag themselves, so
 * listeners hear of them once. The sorted variant picks the insertion place in its own Add and
 * refuses Insert at a given index.
 */
#include "vcl/strings.h"

#include <algorithm>

#include "vcl/exception.h"
#include "vcl/sysutils.h"

UnicodeString TStrings::Strings(int index) const {
  CheckIndex(index);
  return rows_[static_cast<size_t>(index)].text;
}

void TStrings::SetStrings(int index, const UnicodeString& text) {
  CheckIndex(index);
  rows_[static_cast<size_t>(index)].text = text;
  Changed();
}

TObject* TStrings::Objects(int index) const {
  CheckIndex(index);
  return rows_[static_cast<size_t>(index)].object;
}

void TStrings::SetObjects(int index, TObject* object) {
  CheckIndex(index);
  rows_[static_cast<size_t>(index)].object = object;
  Changed();
}

int TStrings::Add(const UnicodeString& text) {
  Insert(Count(), text);
  return Count() - 1;
}

int TStrings::AddObject(const UnicodeString& text, TObject* object) {
  const int i = Add(text);
  rows_[static_cast<size_t>(i)].object = object;
  return i;
}

void TStrings::Insert(int index, const UnicodeString& text) {
  // An index equal to Count() is valid and appends, which is what Add relies on.
  if (index < 0 || index > Count()) throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
  Row row;
  row.text = text;
  rows_.insert(rows_.begin() + index, row);
  Changed();
}

void TStrings::InsertObject(int index, const UnicodeString& text, TObject* object) {
  Insert(index, text);
  rows_[static_cast<size_t>(index)].object = object;
}

void TStrings::Delete(int index) {
  CheckIndex(index);
  rows_.erase(rows_.begin() + index);
  Changed();
}

void TStrings::Clear() {
  // Clearing an empty list changes nothing, so no notification goes out.
  if (rows_.empty()) return;
  rows_.clear();
  Changed();
}

void TStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(rows_[static_cast<size_t>(index1)], rows_[static_cast<size_t>(index2)]);
  Changed();
}

// newIndex is the final position, counted after the row has been taken out: with A B C D, Move(0,
// 2) gives B C A D.
void TStrings::Move(int currentIndex, int newIndex) {
  CheckIndex(currentIndex);
  CheckIndex(newIndex);
  Row row = rows_[static_cast<size_t>(currentIndex)];
  rows_.erase(rows_.begin() + currentIndex);
  rows_.insert(rows_.begin() + newIndex, row);
  Changed();
}

int TStrings::IndexOf(const UnicodeString& text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(rows_[static_cast<size_t>(i)].text, text)) return i;
  return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (rows_[static_cast<size_t>(i)].object == object) return i;
  return -1;
}

void TStrings::Assign(const TStrings* source) {
  // Assigning a list to itself must stop here, because clearing rows_ would also empty the source.
  if (source == this) return;
  BeginUpdate();
  rows_.clear();
  if (source != nullptr)
    for (const Row& r : source->rows_) rows_.push_back(Row{r.text, r.object, 0});
  // The rows were changed without calling Changed, so the flag is set by hand to make EndUpdate
  // notify. A null source therefore acts as a clear that notifies even if the list was empty.
  changedWhileUpdating_ = true;
  EndUpdate();
}

void TStrings::AddStrings(const TStrings* source) {
  if (source == nullptr) return;
  // Working from a copy lets a list be added to itself: the loop would otherwise walk a vector
  // that grows and reallocates under it.
  const std::vector<Row> copy = source->rows_;
  BeginUpdate();
  for (const Row& r : copy) AddObject(r.text, r.object);
  EndUpdate();
}

void TStrings::BeginUpdate() { ++updateCount_; }

// Pairs may nest; the notification waits for the outermost EndUpdate. A surplus call leaves the
// count at 0.
void TStrings::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && changedWhileUpdating_) {
    // Cleared before notifying, so a handler that opens and closes an update without edits does
    // not trigger another round.
    changedWhileUpdating_ = false;
    Changed();
  }
}

void TStrings::Changed() {
  if (updateCount_ > 0) {
    changedWhileUpdating_ = true;
    return;
  }
  // The owner hook runs first, so the owner has reacted before user code in OnChange runs.
  if (ownerHook_) ownerHook_();
  if (OnChange) OnChange(this);
}

void TStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

UnicodeString TStrings::Text() const {
  UnicodeString out;
  // The last row gets a line break too. SetText adds no row for a final break, so text written
  // here reads back with the same number of rows.
  for (const Row& r : rows_) out += r.text + u"\r\n";
  return out;
}

// Splits at CR, LF or CR LF, the pair counting as one break. "a\r\n\nb" gives "a", an empty row
// and "b".
void TStrings::SetText(const UnicodeString& text) {
  BeginUpdate();
  rows_.clear();
  const std::u16string& s = text.u16();
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' || s[i] == u'\n') {
      rows_.push_back(Row{UnicodeString(s.substr(start, i - start)), nullptr, 0});
      if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // Only text after the last break makes a further row, so "a\r\n" is one row and empty text is
  // none.
  if (start < s.size()) rows_.push_back(Row{UnicodeString(s.substr(start)), nullptr, 0});
  changedWhileUpdating_ = true;
  EndUpdate();
}

// Quotes a row that is empty or holds a comma, a quote, a space or a control character, and
// doubles inner quotes. The rows [a b], [x"y] and an empty one become "a b","x""y","". Without the
// quotes SetCommaText would split or lose them.
UnicodeString TStrings::CommaText() const {
  UnicodeString out;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (i > 0) out += u',';
    const UnicodeString& t = rows_[i].text;
    bool quote = t.IsEmpty();
    for (char16_t c : t.u16())
      if (c <= u' ' || c == u',' || c == u'"') quote = true;
    if (!quote) {
      out += t;
      continue;
    }
    out += u'"';
    for (char16_t c : t.u16()) {
      if (c == u'"') out += u'"';
      out += c;
    }
    out += u'"';
  }
  return out;
}

// Reads items separated by commas or, outside quotes, by blanks: a b,"c,d" gives the three rows a,
// b and c,d.
void TStrings::SetCommaText(const UnicodeString& text) {
  BeginUpdate();
  rows_.clear();
  const std::u16string& s = text.u16();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && s[i] <= u' ') ++i;
  };
  skipBlanks();
  while (i < s.size()) {
    std::u16string item;
    if (s[i] == u'"') {
      ++i;
      while (i < s.size()) {
        if (s[i] == u'"') {
          // A doubled quote stands for one quote character; a single one ends the item. An item
          // with no closing quote runs to the end of the text.
          if (i + 1 < s.size() && s[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += s[i++];
      }
    } else {
      while (i < s.size() && s[i] > u' ' && s[i] != u',') item += s[i++];
    }
    rows_.push_back(Row{UnicodeString(item), nullptr, 0});
    skipBlanks();
    if (i < s.size() && s[i] == u',') {
      ++i;
      skipBlanks();
      // A comma at the very end announces one more, empty item, so "a," gives two rows.
      if (i >= s.size()) rows_.push_back(Row{});
    }
  }
  changedWhileUpdating_ = true;
  EndUpdate();
}

UnicodeString TStrings::Names(int index) const {
  const UnicodeString row = Strings(index);
  const int eq = row.Pos(u"=");
  return eq > 0 ? row.SubString(1, eq - 1) : UnicodeString();
}

UnicodeString TStrings::Values(const UnicodeString& name) const {
  for (const Row& r : rows_) {
    const int eq = r.text.Pos(u"=");
    // The split is at the first '=', so "k=a=b" has the value "a=b". If a name occurs twice, the
    // first row wins.
    if (eq > 0 && SameText(r.text.SubString(1, eq - 1), name)) return r.text.SubString(eq + 1, r.text.Length());
  }
  return UnicodeString();
}

void TStrings::SetValues(const UnicodeString& name, const UnicodeString& value) {
  for (int i = 0; i < Count(); ++i) {
    const UnicodeString& t = rows_[static_cast<size_t>(i)].text;
    const int eq = t.Pos(u"=");
    if (eq > 0 && SameText(t.SubString(1, eq - 1), name)) {
      // An empty value removes the row instead of storing "name=". Otherwise the row is rewritten
      // with the caller's spelling of the name, which may differ in case from the old one.
      if (value.IsEmpty())
        Delete(i);
      else
        SetStrings(i, name + u"=" + value);
      // Only the first match is handled. Leaving at once also matters because t refers into rows_,
      // which Delete has just shifted.
      return;
    }
  }
  if (!value.IsEmpty()) Add(name + u"=" + value);
}

// ---- TStringList --------------------------------------------------------------------

int TStringList::Compare(const UnicodeString& a, const UnicodeString& b) const {
  if (caseSensitive_) return a < b ? -1 : (b < a ? 1 : 0);
  return CompareText(a, b);
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  // Rows are sorted when the flag is switched on; switching it off keeps the present order.
  if (sorted_) Sort();
}

void TStringList::Sort() {
  // The stable sort keeps rows that compare equal in their earlier order, which matters when case
  // is ignored.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [this](const Row& a, const Row& b) { return Compare(a.text, b.text) < 0; });
  Changed();
}

// Sorted, it scans for the first row not less than the text: adding "b" to "a", "c" returns 1.
// With dupIgnore an equal row's index is returned and nothing changes; where duplicates are
// accepted, the new row goes before its equals.
int TStringList::Add(const UnicodeString& text) {
  if (!sorted_) return TStrings::Add(text);
  int at = 0;
  while (at < Count() && Compare(rows_[static_cast<size_t>(at)].text, text) < 0) ++at;
  if (at < Count() && Compare(rows_[static_cast<size_t>(at)].text, text) == 0) {
    if (duplicates_ == dupIgnore) return at;
    if (duplicates_ == dupError) throw EStringListError(u"String list does not allow duplicates");
  }
  // The base version is called by name because this class's own Insert throws while the list is
  // sorted.
  TStrings::Insert(at, text);
  return at;
}

void TStringList::Insert(int index, const UnicodeString& text) {
  if (sorted_) throw EStringListError(u"Operation not allowed on sorted list");
  TStrings::Insert(index, text);
}
