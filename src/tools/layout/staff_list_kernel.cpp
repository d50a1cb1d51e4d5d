/*
 * Keeps an editable picture of one system's staff list in parallel vectors indexed like AllStaves.
 * ShowSystem fills them from SystemStaves, the caller changes InSystem and Positions, and
 * StoreSystem merges the changes back and writes the list if asked. Positions are negative
 * downwards. Tools.SystemNumber says which system is meant, so it must not change between showing
 * and storing. A committing store clears Tools.SystemLoaded, after which nothing more is stored
 * until the caller sets it again.
 */
#include "tools/layout/staff_list_kernel.h"

#include <algorithm>

#include "forms/messages.h"
#include "model/model_texts.h"
#include "tools/tools_state.h"

namespace {

constexpr int kMsgGlobalSystem = 7;
constexpr int kTitleStaffListManager = 8;
constexpr unsigned short kBlank = u' ';
constexpr unsigned short kHasMusic = u'*';
constexpr unsigned short kGroupGoesOn = 0x00A6;  // broken bar
constexpr unsigned short kGroupEnds = u'/';

const char* const kUnnamedGroup = "\\";  // the first staff of a group without a name
const WCHAR* const kErrorEnglish = u"Optimization error found in this system, instrument ";
const WCHAR* const kErrorGerman = u"Optimierungsfehler in diesem System, Instrument ";

}  // namespace

// "Flute" with n = 8 gets three blanks, with n = 3 it becomes "Flu". A negative n gives an empty
// string.
eu16string str_makelen(const eu16string& text, int n) {
  if (n < 0) n = 0;
  eu16string::unit_string units = text.units();
  units.resize(static_cast<size_t>(n), kBlank);
  return eu16string(units);
}

TSLMKernel::TSLMKernel(HWND window) : AllStaves(0), AllGroups(0, false, false), window_(window) {}

// The flag outlives this object, so it must not go on claiming that a model holds the system.
TSLMKernel::~TSLMKernel() { Tools.SystemLoaded = false; }

// Slots count from 1, and 0 means that the staff is not in the list. The result is then 0 too, so
// callers check membership first.
int32_t TSLMKernel::PositionInSystem(int staff) const {
  const int slot = SystemStaves.InstToSlot(staff);
  return slot > 0 ? SystemStaves.Items[static_cast<size_t>(slot - 1)].Record.position : 0;
}

// columnEnds holds, per column, the last staff of the group running there, or 0 for a free column.
// Lines must therefore be made from the top staff down with the same array.
eu16string TSLMKernel::MakeLine(size_t index, int16_t (&columnEnds)[kGroupColumns]) const {
  const TInstrRec& staff = AllStaves.Items[index];
  const int s = staff.Record.staff;
  const int system = Tools.SystemNumber;
  const int notes = Systems.CountEntries(0, static_cast<int>(index) + 1, system);
  // Built in one string of units: a line is made for every staff each time
  // a system is shown, and the search shows every system.
  eu16string::unit_string line(1, notes > 0 ? kHasMusic : kBlank);
  line += ownNames_[index].units();

  const eu16string::unit_string* columns[kGroupColumns] = {nullptr, nullptr, nullptr};
  // Declared outside the loop because columns may point to it until the line is put together.
  eu16string::unit_string unnamed;
  int column = 0;
  const int groups = AllGroups.CountGroupsThatStartAt(s);
  for (int k = 1; k <= groups; ++k) {
    const TGroupRec& group = AllGroups.NthGroupThatStartsAt(s, k);
    const bool oneStaff = group.Record.firstStaff == s && group.Record.lastStaff == s;
    if (group.Name.Length() > 0 && line.size() == 1 && oneStaff) {
      // A nameless staff takes the name of its one-staff group.
      line += group.Name.units();
      continue;
    }
    while (column < kGroupColumns && columnEnds[column] > 0) ++column;
    if (column >= kGroupColumns) continue;  // no free column: the group is not drawn
    if (group.Name.Length() == 0) {
      if (unnamed.empty()) unnamed = eu16string(kUnnamedGroup).units();
      columns[column] = &unnamed;
    } else {
      columns[column] = &group.Name.units();
    }
    // A group that ends on its first staff leaves the column free at once, so no bar or slash
    // follows its name.
    columnEnds[column] = group.Record.lastStaff == s ? int16_t{0} : group.Record.lastStaff;
  }
  // A staff without a name of its own, and no group's name standing in,
  // shows its placeholder.
  if (line.size() == 1) line += staff.Name.units();

  // The marker and name fill 17 cells, so the columns start at 17, 33 and 49 and the line is 65
  // long.
  line.resize(1 + kNameWidth, kBlank);
  for (int c = 0; c < kGroupColumns; ++c) {
    const size_t at = line.size();
    if (columns[c] != nullptr) line.append(*columns[c], 0, kColumnWidth);
    line.resize(at + kColumnWidth, kBlank);
    // A name starting here hides the mark. A group over staves 3 to 5 shows its name at 3, a
    // broken bar at 4 and a slash at 5, which frees the column for the next staff.
    if (line[at] == kBlank && columnEnds[c] > 0) {
      if (columnEnds[c] == s) {
        line[at] = kGroupEnds;
        columnEnds[c] = 0;
      } else {
        line[at] = kGroupGoesOn;
      }
    }
  }
  return eu16string(line);
}

bool TSLMKernel::ShowSystem(bool reload) {
  const int system = Tools.SystemNumber;
  // A fresh read replaces the reset list, so the reset is no longer due. Showing without reload
  // keeps it.
  if (reload) ResetPending = false;
  Lines.clear();
  InSystem.clear();
  Positions.clear();
  SystemShown = false;

  if (system == 0 && !ZeroSystemWarned) {
    AlertMessage(0, kMsgGlobalSystem, kTitleStaffListManager, 0, true);
    ZeroSystemWarned = true;
  }
  if (system > 0 && reload) {
    SystemValid = Systems.Count() >= system &&
                  Systems.Systems[static_cast<size_t>(system - 1)].startMeasure > 0 &&
                  Systems.Systems[static_cast<size_t>(system - 1)].startMeasure <
                      Systems.Systems[static_cast<size_t>(system - 1)].endMeasure;
  }
  if (reload) {
    if (system >= 0)
      SystemStaves.LoadSystem(system);
    else
      SystemStaves.Items.clear();
  }

  // The form of std::equal with both ends also compares the lengths, so an added or removed staff
  // makes the names be read again.
  const bool sameStaves = std::equal(ownNamesOf_.begin(), ownNamesOf_.end(), AllStaves.Items.begin(),
                                     AllStaves.Items.end(),
                                     [](int staff, const TInstrRec& rec) { return staff == rec.Record.staff; });
  if (!sameStaves) {
    ownNames_.clear();
    ownNamesOf_.clear();
    for (const TInstrRec& staff : AllStaves.Items) {
      ownNames_.push_back(model_texts::StaffName(staff.Record.staff));
      ownNamesOf_.push_back(staff.Record.staff);
    }
  }
  int16_t columnEnds[kGroupColumns] = {0, 0, 0};
  for (size_t i = 0; i < AllStaves.Items.size(); ++i) {
    const int s = AllStaves.Items[i].Record.staff;
    Lines.push_back(MakeLine(i, columnEnds));
    const bool member = SystemStaves.HasInst(s);
    InSystem.push_back(member);
    // A staff outside the system is put 200 below the row above, so one under a staff at -300 gets
    // -500 and the next outsider -700.
    if (member)
      Positions.push_back(PositionInSystem(s));
    else
      Positions.push_back(i == 0 ? 0 : Positions.back() - kOutsideGap);
  }
  SystemShown = system > 0;
  Changed = false;
  return SystemShown;
}

void TSLMKernel::StoreSystem(bool noSave) {
  if (!SystemShown) {
    Tools.SystemLoaded = false;
    return;
  }
  const int system = Tools.SystemNumber;
  if (Tools.SystemLoaded && system > 0) {
    // A reset list must be written even if no tick or position changes after it.
    if (ResetPending) Changed = true;
    const size_t count = std::min({AllStaves.Items.size(), InSystem.size(), Positions.size()});
    // Positions of staves already held go in first. Newly ticked staves have no slot yet and are
    // skipped here.
    for (size_t i = 0; i < count; ++i) {
      if (!InSystem[i]) continue;
      const int slot = SystemStaves.InstToSlot(AllStaves.Items[i].Record.staff);
      if (slot == 0) continue;
      int32_t& held = SystemStaves.Items[static_cast<size_t>(slot - 1)].Record.position;
      if (held != Positions[i]) {
        held = Positions[i];
        Changed = true;
      }
    }
    int previous = 0;
    for (size_t i = 0; i < count; ++i) {
      const TInstrRec& staff = AllStaves.Items[i];
      const int s = staff.Record.staff;
      const bool held = SystemStaves.HasInst(s);
      // previous is the nearest member above, after which the staff is inserted, or 0 when it
      // comes first.
      if (InSystem[i] && !held) {
        SystemStaves.Insert(staff, previous, AllStaves);
        Changed = true;
      } else if (!InSystem[i] && held) {
        SystemStaves.Remove(s);
        Changed = true;
      }
      // Insert gives a new staff its position, so the row takes over what the list now holds.
      if (SystemStaves.HasInst(s)) Positions[i] = PositionInSystem(s);
      if (InSystem[i]) previous = s;
    }
    // A system that does not exist gets no list: a later layout would
    // inherit it. A list the host refused stays changed, so that the next
    // commit tries again.
    if (!noSave && Changed && SystemValid && SystemStaves.SaveSystem(system)) Changed = false;
  }
  // Without saving, the system stays loaded and Changed stays set, so the next commit still writes
  // the list.
  if (noSave) return;
  Tools.SystemLoaded = false;
}

int TSLMKernel::GetPrevSepar(int index, int32_t& position) const {
  // The index may lie past the end and is then cut back. A negative one finds nothing.
  const int last = std::min<int>(index, static_cast<int>(std::min(InSystem.size(), Positions.size())));
  for (int i = last - 1; i >= 0; --i) {
    if (InSystem[static_cast<size_t>(i)]) {
      position = Positions[static_cast<size_t>(i)];
      return i;
    }
  }
  position = 0;
  return -1;
}

bool TSLMKernel::FindErrorHere() {
  const size_t count = std::min(Lines.size(), InSystem.size());
  for (size_t i = 0; i < count; ++i) {
    const eu16string& line = Lines[i];
    if (line.Length() == 0 || line.units()[0] != kHasMusic || InSystem[i]) continue;
    // AnsiSubString counts from 1, so 2 skips the music marker.
    const eu16string name = line.AnsiSubString(2, kNameWidth);
    eu16string english(kErrorEnglish);
    english += name;
    eu16string german(kErrorGerman);
    german += name;
    _AlertMessage(window_, reinterpret_cast<const WCHAR*>(english.c_str()),
                  reinterpret_cast<const WCHAR*>(german.c_str()), 0, 0);
    return true;
  }
  return false;
}

// The caller must show the system without reload afterwards: InSystem and Positions still describe
// the old list, and a store would put it back.
void TSLMKernel::ResetData() {
  SystemStaves.Items.clear();
  // The global list, written as this system's by the next committing store.
  SystemStaves.LoadSystem(0);
  ResetPending = true;
}
