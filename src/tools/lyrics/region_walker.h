// The region walker: every entry of a region, page chunk by page chunk, then
// staff, measure and layer, under one mass edit with progress and cancel,
// handed to a subclass with a word that says where the entry stands (first
// or last of its frame, of the region, of its system or of its page, as the
// measure locator of tools/common/measure_location.h finds it).
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "model/pages.h"
#include "model/staff_systems.h"
#include "tools/common/measure_location.h"

// Where an entry or a measure stands, as a word of these bits.
class TEntryFlags {
 public:
  static constexpr uint32_t kFirstFrameEntry = 0x0001;
  static constexpr uint32_t kLastFrameEntry = 0x0002;
  static constexpr uint32_t kFirstRegionEntry = 0x0004;
  static constexpr uint32_t kLastRegionEntry = 0x0008;
  static constexpr uint32_t kFirstSystemMeasure = 0x0100;
  static constexpr uint32_t kLastSystemMeasure = 0x0200;
  static constexpr uint32_t kFirstPageMeasure = 0x0400;
  static constexpr uint32_t kLastPageMeasure = 0x0800;
  static constexpr uint32_t kFirstRegionMeasure = 0x1000;
  static constexpr uint32_t kLastRegionMeasure = 0x2000;

  explicit TEntryFlags(uint32_t value = 0) : value_(value) {}
  uint32_t Value() const { return value_; }
  void Set(uint32_t bits) { value_ |= bits; }

  // True when every bit of the mask is set.
  bool TestFlags(uint32_t mask) const { return (value_ & mask) == mask; }
  // The first entry of a frame in the first measure of a system.
  bool FirstSysEntry() const { return TestFlags(kFirstFrameEntry | kFirstSystemMeasure); }
  bool LastMeasEntry() const { return TestFlags(kLastFrameEntry); }
  bool LastRegEntry() const { return TestFlags(kLastRegionEntry); }
  bool FirstRegMeas() const { return TestFlags(kFirstRegionMeasure); }
  bool LastRegMeas() const { return TestFlags(kLastRegionMeasure); }

 private:
  uint32_t value_ = 0;
};

// A walk over a region's entries. A subclass hands over its work in the five
// calls below; one walker serves one run. Its staff systems and pages are
// read when it is made and do not follow later changes of the layout.
class CRegionEnum {
 public:
  CRegionEnum();
  virtual ~CRegionEnum() = default;
  CRegionEnum(const CRegionEnum&) = delete;
  CRegionEnum& operator=(const CRegionEnum&) = delete;

  // Walks the region: 0 when Start refused (nothing walked, no mass edit),
  // else the low 16 bits of Finish. A region whose end lies before its start
  // (in slots or measures) walks nothing, but Start and Finish still run.
  int16_t Enumerate(const EREGION* region);

 protected:
  // One entry inside the region; next is the following entry of its frame,
  // null for the frame's last.
  virtual void ProcessEntry(const EXENTRY& entry, const TEntryFlags& flags, const EXENTRY* next) = 0;
  // Before and after a layer of a measure, also when its frame does not load.
  virtual void StartMeasure(const TEntryFlags& measureFlags) = 0;
  virtual void EndMeasure(const TEntryFlags& measureFlags) = 0;
  // Before the walk: false refuses it.
  virtual bool Start() = 0;
  // After the walk, also after a cancel: the walk's result.
  virtual int Finish() = 0;
  // Whether the entries of the loaded frame of the current slot, measure and
  // layer are handed on at all; a subclass answers false only where none of
  // them would change anything (its ProcessEntry would pass each over).
  virtual bool WantsEntries(const EXTGF2005a& frame) {
    (void)frame;
    return true;
  }

  // Where the walk stands, for the subclass.
  int curInst() const { return staff_; }
  int curMeas() const { return measure_; }
  int curLayer() const { return layer_; }
  int curSlotNum() const { return slot_ - region_.start.slot; }
  int numSlots() const { return slots_; }
  const EREGION& Region() const { return region_; }
  const TStaffSystems& Systems() const { return systems_; }
  const TPages& Pages() const { return pages_; }

 private:
  // The measure flags of the walk's current measure.
  TEntryFlags MeasureFlags(const CMeasLocation& location, bool& pageEnd) const;
  // The layers of the current slot and measure; false when the user cancelled.
  bool WalkMeasure(FXMASSEDIT handle, const TEntryFlags& measureFlags);
  void WalkFrame(const TEntryFlags& measureFlags);

  EREGION region_{};
  int16_t measure_ = 0;
  int16_t staff_ = 0;
  int16_t slot_ = 0;
  int16_t layer_ = 0;
  int16_t slots_ = 0;
  TStaffSystems systems_;
  TPages pages_;
};
