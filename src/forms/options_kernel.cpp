// The score lists a run loads for its tools and its options dialog: the staff
// systems, staff list 0 and the staff groups; and the adjustment of reverted
// default values.
#include "forms/options_kernel.h"

namespace {
constexpr int kStaffList = 0;
constexpr bool kMakePlaceholders = true;
constexpr bool kSkipSingleStaffGroups = false;
}  // namespace

TOptionsKernel::~TOptionsKernel() { DisposeOfLists(); }

void TOptionsKernel::LoadLists() {
  DisposeOfLists();
  StaffSystems = std::make_unique<TStaffSystems>();
  Instruments = std::make_unique<TInstruments>(kStaffList);
  Groups = std::make_unique<TGroups>(kStaffList, kMakePlaceholders, kSkipSingleStaffGroups);
}

void TOptionsKernel::DisposeOfLists() {
  Instruments.reset();
  Groups.reset();
  StaffSystems.reset();
}

void TOptionsKernel::SpecialDefaults(int, TOptionValues&, TExtraValues*, std::vector<TData>*, int, int,
                                     int) {
  // No tool built so far adjusts its reverted defaults: they stay as the
  // description table has them.
}
