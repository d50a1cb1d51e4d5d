// The model behind the Staff List Manager: for one staff system of the open
// document, a display line, a membership flag and a vertical position per
// staff of the score's staff list, built from the staff lists and groups,
// written back as the system's own staff list, and searched for a staff that
// has music in the system but is missing from its list (an optimization
// error). System 0 is the document's global staff list.
//
// The system shown (`SystemNumber`) and whether the model holds it
// (`SystemLoaded`) outlive the dialog: they are `Tools.SystemNumber` and
// `Tools.SystemLoaded`.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "host/eu16string.h"
#include "model/groups.h"
#include "model/instruments.h"
#include "model/pages.h"
#include "model/staff_systems.h"

// Pads `text` with blanks up to `n` characters, then cuts it to exactly `n`.
eu16string str_makelen(const eu16string& text, int n);

class TSLMKernel {
 public:
  // Width of a display line: the marker, the name field and three group
  // columns.
  static constexpr int kNameWidth = 16;
  static constexpr int kColumnWidth = 16;
  static constexpr int kGroupColumns = 3;
  static constexpr int kLineWidth = 1 + kNameWidth + kGroupColumns * kColumnWidth;
  // Distance given to a staff outside the system below the staff above it.
  static constexpr int32_t kOutsideGap = 200;

  explicit TSLMKernel(HWND window = nullptr);
  ~TSLMKernel();
  TSLMKernel(const TSLMKernel&) = delete;
  TSLMKernel& operator=(const TSLMKernel&) = delete;

  // Rebuilds Lines, InSystem and Positions for Tools.SystemNumber; with
  // `reload` the system's staff list is read from the host first. True when
  // a system above 0 is shown.
  bool ShowSystem(bool reload);
  // Takes InSystem and Positions into SystemStaves and, unless `noSave`,
  // writes them as the system's staff list when they changed.
  void StoreSystem(bool noSave);
  // The last staff before `index` that is in the system, with its position;
  // -1 and 0 when there is none.
  int GetPrevSepar(int index, int32_t& position) const;
  // Shows the first staff of the shown system that has notes but is not in
  // its list; true when there is one.
  bool FindErrorHere();
  // Replaces the system's list by the global one, to be written as the
  // system's list at the next committing store.
  void ResetData();

  std::vector<eu16string> Lines;
  std::vector<bool> InSystem;
  TInstruments SystemStaves;
  TInstruments AllStaves;
  TGroups AllGroups;
  TPages Pages;
  TStaffSystems Systems;
  int32_t CurrentPage = 0;
  int32_t SeenMeasure = 0;
  int32_t ScrolledMeasure = 0;
  bool ResetPending = false;
  bool SystemShown = false;
  bool SystemValid = false;
  bool ZeroSystemWarned = false;
  std::vector<int32_t> Positions;
  bool Changed = false;

 private:
  // The display line of staff `index` of AllStaves; the group columns carry
  // on over the following staves through `columnEnds`.
  eu16string MakeLine(size_t index, int16_t (&columnEnds)[kGroupColumns]) const;
  int32_t PositionInSystem(int staff) const;
  HWND window_ = nullptr;
  // The own name of each staff of AllStaves (empty for a staff without one),
  // read at the first showing: the dialog is modal, so no name changes while
  // it is open, and the search shows every system.
  std::vector<eu16string> ownNames_;
  std::vector<int> ownNamesOf_;  // the staff each name was read for
};
