// Enclosures: Remove, Get and Put on the definitions chosen in the list,
// whose row i is the definition at model position i.
#include "tools/text_expressions/enclosures.h"

#include <vcl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "model/text_expression_layouts.h"
#include "textexpr/text_expressions.h"

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kRemove{"remove", 1, u"Remove enclosures?"};
constexpr CheckRow kGet{"get", 2, u"Get enclosure?"};
constexpr CheckRow kPut{"put", 3, u"Put enclosure?"};
constexpr OptionRow kOptionRows[] = {kRemove, kGet, kPut};

// What the dialog's run keeps between its Go presses: the enclosure taken by
// Get, which Put pastes.
struct EnclosureState : TToolState {
  EDTEnclosure held{};
  bool enclosureHeld = false;
};

// The positions of the chosen definitions, in model order.
std::vector<int> ChosenPositions(const TMiscKernel& run) {
  std::vector<int> positions;
  const int rows = std::min(static_cast<int>(run.ListSelection.size()), TE->Count());
  for (int i = 0; i < rows; ++i)
    if (run.ListSelection[static_cast<size_t>(i)] != 0) positions.push_back(i);
  return positions;
}

bool RegionNotAsked(const TOptionValues&) { return true; }

}  // namespace

bool Enclosures(TMiscKernel& run, int) {
  const bool remove = kRemove.Checked(run.OptionValues);
  const bool get = kGet.Checked(run.OptionValues);
  const bool put = kPut.Checked(run.OptionValues);
  if ((remove ? 1 : 0) + (get ? 1 : 0) + (put ? 1 : 0) != 1) {
    _AlertMessage(0, AnsiString("Please select exactly one action"),
                  AnsiString("Bitte w\xE4hlen Sie genau eine Aktion aus"), 0, 0);
    return false;
  }
  EnclosureState& state = run.State<EnclosureState>();
  bool written = false;
  if (remove) {
    for (const int i : ChosenPositions(run)) {
      TTxtExprRec& rec = *TE->Get(i);
      _AlertMessage(0, AnsiString("Deleting enc #" + std::to_string(i) + " = " + rec.Text()), AnsiString("xx"), 0, 0);
      fx_deleteenclosure(rec.number);
      rec.SetFlag(static_cast<unsigned short>(rec.Flags() & ~sodt::kHasEnclosure));
      TE->SaveOne(i + 1, false);
      written = true;
    }
  }
  if (get) {
    for (const int i : ChosenPositions(run)) {
      const TTxtExprRec& rec = *TE->Get(i);
      if ((rec.Flags() & sodt::kHasEnclosure) == 0) continue;
      state.held = rec.enclosure;
      state.enclosureHeld = true;
      break;
    }
    // The next Go pastes, whether or not an enclosure was found.
    kGet.Slot(run.OptionValues).Value = 0;
    kPut.Slot(run.OptionValues).Value = 1;
  }
  if (put && state.enclosureHeld) {
    for (const int i : ChosenPositions(run)) {
      TTxtExprRec& rec = *TE->Get(i);
      rec.enclosure = state.held;
      rec.SetFlag(static_cast<unsigned short>(rec.Flags() | sodt::kHasEnclosure));
      TE->SaveOne(i + 1, false);
      written = true;
    }
  }
  return written;
}

ToolSeat EnclosuresSeat() {
  return {.utility = kUtilityEnclosures,
          .kind = RunKind::OwnRun,
          .regionNotAsked = RegionNotAsked,
          .fullTextExpressionReload = true,
          .run = Enclosures};
}

ToolOptionRows EnclosuresOptionRows() { return {kUtilityEnclosures, kOptionRows}; }
