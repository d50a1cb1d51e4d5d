// Staff lists of measure expressions: the records 'otDC', 'otdc', 'otIO' and
// 'otio' (12 bytes, six staff numbers, 0 = empty slot). One list is the
// records that share the list number as cmper, at incis 0, 1, 2 ...
#pragma once

#include <finale_plugin.h>

// Whether one list record holds the staff (false for a staff below 1). With
// remove, the first slot holding it is set to 0. `add` is never asked for.
bool InstInDC(EDTExprStaffList& record, int staff, bool add, bool remove);

// Whether the list under the tag holds the staff: false for a staff below 1,
// true for list 0 (every staff). With remove, the slot is cleared and that
// record saved back. `add` is never asked for.
bool InstInList(EXTAG tag, int staff, int list, bool add, bool remove);

// Membership bits: 1 'otDC' and 4 'otIO' (tested when testFirst is set),
// 2 'otdc' and 8 'otio' (tested when testSecond is set); 0 for staff 0.
int InstInLists(int staff, int list, bool testFirst, bool testSecond);

// Removes the staff from the list under each of the four tags.
void DeleteInstFromLists(int staff, int list);
