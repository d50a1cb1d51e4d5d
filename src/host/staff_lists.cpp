/*
 * Tests staff lists for a staff and takes staves out of them. InstInLists and DeleteInstFromLists
 * choose the tags, InstInList walks the records of one list under a tag, and InstInDC scans the
 * slots of a single record. Since the search returns at its first hit, a removal clears one slot
 * per tag, and only the record that changed is saved back.
 */
#include "host/staff_lists.h"

#include <initializer_list>

#include "host/fx_records.h"

namespace {

constexpr int kRecordSize = static_cast<int>(sizeof(EDTExprStaffList));
constexpr int kAllStavesList = 0;  // list 0 holds every staff

constexpr int kInScore = 1;      // 'otDC'
constexpr int kInParts = 2;      // 'otdc'
constexpr int kInScoreIO = 4;    // 'otIO'
constexpr int kInPartsIO = 8;    // 'otio'

}  // namespace

bool InstInDC(EDTExprStaffList& record, int staff, bool /*add*/, bool remove) {
  if (staff < 1) return false;
  for (int16_t& slot : record.staves) {
    if (slot == staff) {
      if (remove) slot = 0;
      return true;
    }
  }
  return false;
}

bool InstInList(EXTAG tag, int staff, int list, bool add, bool remove) {
  if (staff < 1) return false;
  if (list == kAllStavesList) return true;

  EDTExprStaffList record{};
  int cmper = list;
  int inci = 0;
  bool loaded = fx_loadother(tag, cmper, inci, &record, kRecordSize);
  // The walk can step onto a record of another list; comparing cmper with list ends the search
  // there.
  while (loaded && cmper == list) {
    if (InstInDC(record, staff, add, remove)) {
      if (remove) fx_saveother(tag, cmper, inci, &record, kRecordSize);
      return true;
    }
    loaded = fx_nextother(tag, cmper, inci, &record, kRecordSize);
  }
  return false;
}

// For example, a staff found under 'otDC' and 'otio' gives 1 | 8 = 9.
int InstInLists(int staff, int list, bool testFirst, bool testSecond) {
  if (staff == 0) return 0;
  int bits = 0;
  if (testFirst) {
    if (InstInList(kTagExprStaffListScore, staff, list, false, false)) bits |= kInScore;
    if (InstInList(kTagExprStaffListScoreIO, staff, list, false, false)) bits |= kInScoreIO;
  }
  if (testSecond) {
    if (InstInList(kTagExprStaffListParts, staff, list, false, false)) bits |= kInParts;
    if (InstInList(kTagExprStaffListPartsIO, staff, list, false, false)) bits |= kInPartsIO;
  }
  return bits;
}

// List 0 stays untouched, because InstInList answers for it before loading a record.
void DeleteInstFromLists(int staff, int list) {
  if (staff < 1) return;
  for (EXTAG tag : {kTagExprStaffListScore, kTagExprStaffListParts, kTagExprStaffListScoreIO,
                    kTagExprStaffListPartsIO}) {
    InstInList(tag, staff, list, false, true);
  }
}
