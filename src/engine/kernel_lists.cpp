// The score lists a utility run loads for its tools and its options dialog:
// the staff systems, staff list 0 and the staff groups; and the adjustment of
// reverted default values.
#include "engine/misc_kernel.h"

namespace {
constexpr int kStaffList = 0;
constexpr bool kMakePlaceholders = true;
constexpr bool kSkipSingleStaffGroups = false;
}  // namespace

void TMiscKernel::LoadLists() {
  DisposeOfLists();
  StaffSystems = std::make_unique<TStaffSystems>();
  Instruments = std::make_unique<TInstruments>(kStaffList);
  Groups = std::make_unique<TGroups>(kStaffList, kMakePlaceholders, kSkipSingleStaffGroups);
}

void TMiscKernel::DisposeOfLists() {
  Instruments.reset();
  Groups.reset();
  StaffSystems.reset();
}

void TMiscKernel::SpecialDefaults(int utility, TData (&)[30], TData (*)[2][30], std::vector<TData>*, int, int,
                                  int) {
  constexpr int kUtilityWithStaffGrid = 40;
  if (utility != kUtilityWithStaffGrid) return;
  // Utility 40's per-staff grid defaults are adjusted by its tool, which is
  // not part of the library yet; its reverted defaults stay as the table has them.
}
