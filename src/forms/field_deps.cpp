/*
 * Turns a field's dependency code into absolute field numbers: FieldDeps either removes the offset
 * of an absolute code or adds the start that PageStart finds by scanning the Dialog table
 * backwards.
 */
#include "forms/field_deps.h"

#include "forms/dialog_table.h"

namespace {

bool InTable(int utility, int field) {
  return utility >= 0 && utility < kDialogUtilities && field >= 0 && field < kDialogFields;
}

// A page-relative reference moved away from zero by the page start.
int Shift(int reference, int pageStart) {
  if (reference > 0) return reference + pageStart;
  if (reference < 0) return reference - pageStart;
  return 0;
}

}  // namespace

int PageStart(int utility, int field) {
  if (!InTable(utility, field)) return 0;
  for (int f = field - 1; f >= 0; --f) {
    const WCHAR* caption = Dialog[utility][f].CaptionEN;
    if (caption != nullptr && caption[0] == u'/') return f;
  }
  return 0;
}

int FieldDeps(int utility, int field) {
  if (!InTable(utility, field)) return 0;
  const int32_t v = Dialog[utility][field].DependencyCode;
  if (IsAbsoluteDependency(v)) return v > 0 ? v - 1000 : v + 1000;
  const int start = PageStart(utility, field);
  // With page start 10, code 203 splits into 3 and 2, which become 13 and 12 and pack to 1213.
  return Shift(fdep1(v), start) + 100 * Shift(fdep2(v), start);
}
