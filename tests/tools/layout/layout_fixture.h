// A fixture for the layout tools: a document of measures with given widths,
// its staff systems and staff lists written as records, multimeasure rests,
// and readers of the systems, locks and lists a run left.
#pragma once

#include <finale_standin.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "host/fx_records.h"

using Range = std::pair<int, int>;  // a system's first measure and the first measure of the next

class LayoutTest : public EngineTest {
 protected:
  template <typename Body>
  static void Put(EXTAG tag, int cmper, int inci, const Body& body) {
    std::vector<uint8_t> bytes(sizeof body);
    std::memcpy(bytes.data(), &body, sizeof body);
    finale_standin::PutRecord(tag, finale_standin::OtherKey(static_cast<uint16_t>(cmper), static_cast<int16_t>(inci)),
                              bytes);
  }
  template <typename Body>
  static bool Get(EXTAG tag, int cmper, int inci, Body& body) {
    const auto bytes = finale_standin::GetRecord(
        tag, finale_standin::OtherKey(static_cast<uint16_t>(cmper), static_cast<int16_t>(inci)));
    body = Body{};
    if (!bytes) return false;
    std::memcpy(&body, bytes->data(), std::min(bytes->size(), sizeof body));
    return true;
  }

  // A document of `staves` staves whose measures have these widths.
  static void Document(const std::vector<int>& widths, const char* time = "4/4", int staves = 2) {
    testkit::ScoreBuilder b;
    b.Measures(static_cast<int>(widths.size()), time);
    for (int staff = 1; staff <= staves; ++staff) b.Staff("Staff " + std::to_string(staff));
    b.Build();
    for (size_t i = 0; i < widths.size(); ++i) {
      finale_standin::MeasureSpec spec = finale_standin::GetMeasure(static_cast<int16_t>(i + 1));
      spec.width = static_cast<int16_t>(widths[i]);
      finale_standin::SetMeasure(static_cast<int16_t>(i + 1), spec);
    }
  }
  // Systems given by their ranges, numbered from 1; margins tell them apart
  // (left = 10 x number, right = 10 x number + 1).
  static void Systems(const std::vector<Range>& ranges) {
    for (size_t i = 0; i < ranges.size(); ++i) {
      EDTStaffSystemSpec2005 spec{};
      const auto n = static_cast<int>(i + 1);
      spec.startMeasure = static_cast<int16_t>(ranges[i].first);
      spec.endMeasure = static_cast<int16_t>(ranges[i].second);
      spec.left = static_cast<int16_t>(n * 10);
      spec.right = static_cast<int16_t>(n * 10 + 1);
      spec.top = static_cast<int16_t>(n * 10 + 2);
      spec.bottom = static_cast<int16_t>(n * 10 + 3);
      spec.scaling = 100;
      Put(kTagStaffSystemSpec, n, 0, spec);
    }
  }
  static std::vector<Range> StoredSystems() {
    std::vector<Range> out;
    EDTStaffSystemSpec2005 spec{};
    for (int n = 1; Get(kTagStaffSystemSpec, n, 0, spec); ++n) out.emplace_back(spec.startMeasure, spec.endMeasure);
    return out;
  }
  // Page n begins with system `first` and prints at `scaling` percent.
  static void Page(int n, int first, int scaling) {
    EDTPageSpec page{};
    page.firstSystem = static_cast<int16_t>(first);
    page.scaling = static_cast<int16_t>(scaling);
    Put(kTagPageSpec, n, 0, page);
  }
  static EDTStaffSystemSpec2005 SystemRecord(int n) {
    EDTStaffSystemSpec2005 spec{};
    Get(kTagStaffSystemSpec, n, 0, spec);
    return spec;
  }
  // A multimeasure rest over first..end-1.
  static void Rest(int first, int end, int width) {
    EDTMultimeasureRest rest{};
    rest.width = static_cast<int16_t>(width);
    rest.endMeasure = static_cast<int16_t>(end);
    Put(kTagMultimeasureRest, first, 0, rest);
  }
  // The locked groups: (first measure, end measure) of every 'otFM'.
  static std::vector<Range> Locks(int measures) {
    std::vector<Range> out;
    EDTMeasureLock lock{};
    for (int m = 1; m <= measures + 1; ++m)
      if (Get(kTagMeasureLock, m, 0, lock)) out.emplace_back(m, lock.endMeasure);
    return out;
  }
  // Staff list `list` as (staff, position) pairs; empty when it has none.
  static void List(int list, const std::vector<std::pair<int, int>>& staves) {
    for (int i = 0;; ++i) {
      EDTInstrumentUsed gone{};
      if (!Get(kTagInstrumentUsed, list, i, gone)) break;
      finale_standin::DeleteRecord(kTagInstrumentUsed,
                                   finale_standin::OtherKey(static_cast<uint16_t>(list), static_cast<int16_t>(i)));
    }
    for (size_t i = 0; i < staves.size(); ++i) {
      EDTInstrumentUsed rec{};
      rec.staff = static_cast<int16_t>(staves[i].first);
      rec.position = staves[i].second;
      Put(kTagInstrumentUsed, list, static_cast<int>(i), rec);
    }
  }
  static std::vector<std::pair<int, int>> ListOf(int list) {
    std::vector<std::pair<int, int>> out;
    EDTInstrumentUsed rec{};
    for (int i = 0; Get(kTagInstrumentUsed, list, i, rec); ++i) out.emplace_back(rec.staff, rec.position);
    return out;
  }
  std::vector<std::u16string> AlertTexts() const {
    std::vector<std::u16string> out;
    for (const auto& a : finale_standin::Alerts()) out.push_back(a.text);
    return out;
  }
};
