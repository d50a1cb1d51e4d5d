// Decoding of a field's `DependencyCode`: up to two references to the check
// boxes or row radio groups of the same utility that enable the field.
//
// A reference is a signed 1-based field number (r names field r - 1), 0 for
// none; its sign is the required state (positive: on, negative: off).
#pragma once

#include <cstdint>

// Codes with a magnitude above this hold absolute references (v - 1000 for
// v > 0, v + 1000 otherwise); smaller ones are relative to the page start.
constexpr int32_t kAbsoluteDependencyAbove = 900;

// High reference b of v: 0 when |v| < 50; else (v + 49) / 100 for v > 0 and
// (v - 49) / 100 otherwise, truncating toward zero.
constexpr int fdep2(int v) {
  if (v > -50 && v < 50) return 0;
  return v > 0 ? (v + 49) / 100 : (v - 49) / 100;
}

// Low reference a of v: v - 100 b.
constexpr int fdep1(int v) { return v - 100 * fdep2(v); }

constexpr bool IsAbsoluteDependency(int32_t v) {
  return v > kAbsoluteDependencyAbove || v < -kAbsoluteDependencyAbove;
}

// Page start of a field: the number of the nearest field before it whose
// English caption begins with "/" (the first field of its tab page), 0 when
// there is none. The field's own caption is not looked at. Out-of-range
// utility or field numbers give 0.
int PageStart(int utility, int field);

// The field's code with both references made absolute field numbers: an
// absolute code unpacked (v - 1000 or v + 1000); a page-relative one with each
// non-zero reference moved away from zero by the page start. Decode the result
// with fdep1 and fdep2. Out-of-range utility or field numbers give 0.
int FieldDeps(int utility, int field);
