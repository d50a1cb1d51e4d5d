#include "record_layouts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace finale_standin::detail {
namespace {

// One stretch of a view: `length` bytes at `viewOffset` are the stored bytes at `storedOffset`.
struct Stretch {
  size_t viewOffset;
  size_t storedOffset;
  size_t length;
};

// The measure spec: the 26-byte layout carries bytes 0-9 of the current
// layout, then its flag word (byte 14 there, byte 10 here), then bytes 16 on.
// The 24-byte layout carries bytes 0-3, then beats, beat duration and the two
// flag words (bytes 8-15 there, 4-11 here), then bytes 16 on.
constexpr Stretch kMeasureSpec2005[] = {{0, 0, 10}, {10, 14, 2}, {12, 16, 14}};
constexpr Stretch kMeasureSpec2000[] = {{0, 0, 4}, {4, 8, 8}, {12, 16, 12}};

// The oldest text expression definition layout: its font-and-size word is
// stored at byte 14, its words 1-5 are bytes 2-11; its inline text follows.
constexpr Stretch kTextExpressionDefOld[] = {{0, 14, 2}, {2, 2, 10}};
constexpr size_t kTextExpressionDefOldFixed = 12;
// A stored definition: the header plus at least an empty description.
constexpr size_t kTextExpressionDefStored = 38;

// The 48-byte articulation definition: 16-bit words of the 60-byte record
// (offsets in EDTArticulationDefinition2010's comment); read only.
constexpr Stretch kArticulationDef2010[] = {
    {offsetof(EDTArticulationDefinition2010, mainChar), offsetof(EDTArticulationDefinition2012, mainChar), 2},
    {offsetof(EDTArticulationDefinition2010, fontWord), offsetof(EDTArticulationDefinition2012, font), 1},
    {offsetof(EDTArticulationDefinition2010, fontWord) + 1, offsetof(EDTArticulationDefinition2012, size), 1},
    {offsetof(EDTArticulationDefinition2010, flags), offsetof(EDTArticulationDefinition2012, flags), 2},
    {offsetof(EDTArticulationDefinition2010, altChar), offsetof(EDTArticulationDefinition2012, altChar), 2},
    {offsetof(EDTArticulationDefinition2010, distanceAbove), offsetof(EDTArticulationDefinition2012, distanceAbove), 2},
    {offsetof(EDTArticulationDefinition2010, flags2), offsetof(EDTArticulationDefinition2012, word24), 2},
    {offsetof(EDTArticulationDefinition2010, distanceBelow), offsetof(EDTArticulationDefinition2012, distanceBelow), 2},
};

struct View {
  const Stretch* stretches = nullptr;  // null: the stored bytes as they are
  size_t count = 0;
  size_t size = 0;
  bool readOnly = false;
  bool prefix = false;  // the first `size` stored bytes
  bool inlineText = false;  // an inline text follows the `size` fixed bytes
};

View ViewFor(EXTAG tag, EVERSION ver, size_t capacity) {
  if (tag == kTagMeasureSpec && ver == kVersion2005)
    return {kMeasureSpec2005, std::size(kMeasureSpec2005), sizeof(EDTMeasureSpec2005), false, false};
  if (tag == kTagMeasureSpec && ver == kVersion2000)
    return {kMeasureSpec2000, std::size(kMeasureSpec2000), sizeof(EDTMeasureSpec), true, false};
  if (tag == kTagStaffSpec && ver == kVersion2000) return {nullptr, 0, sizeof(EDTStaffSpec), false, true};
  if (tag == kTagArticulationDef && ver == kVersion2010)
    return {kArticulationDef2010, std::size(kArticulationDef2010), sizeof(EDTArticulationDefinition2010), true, false};
  if (tag == kTagTextBlock && capacity >= sizeof(EDTTextBlock2004) && capacity < sizeof(EDTTextBlock))
    return {nullptr, 0, sizeof(EDTTextBlock2004), false, true};
  if (tag == kTagTextExpressionDef && ver == kVersionOldRecords)
    return {kTextExpressionDefOld, std::size(kTextExpressionDefOld), kTextExpressionDefOldFixed, false, false, true};
  return {};
}

}  // namespace

EXTAG StoredTag(EXTAG tag) { return tag == kTagScoreExpressionOther ? kTagScoreExpression : tag; }

size_t StoredSize(EXTAG tag) {
  switch (StoredTag(tag)) {
    case kTagMeasureSpec: return sizeof(EDTMeasureSpec2014);
    case kTagStaffSpec: return sizeof(EDTStaffSpec2014);
    case kTagTextBlock: return sizeof(EDTTextBlock);
    case kTagEntry: return sizeof(EDTEntry);
    case kTagTextExpressionDef: return kTextExpressionDefStored;
    case kTagArticulationDef: return sizeof(EDTArticulationDefinition2012);
    default: return 0;
  }
}

size_t InlineTextOffset(EXTAG tag, EVERSION ver) {
  const View view = ViewFor(StoredTag(tag), ver, 0);
  return view.inlineText ? view.size : 0;
}

bool SeenAsStored(EXTAG tag, EVERSION ver, size_t capacity) { return ViewFor(StoredTag(tag), ver, capacity).size == 0; }

std::vector<uint8_t> ToView(EXTAG tag, EVERSION ver, size_t capacity, RecordBytes stored,
                            const std::string& inlineText) {
  const View view = ViewFor(StoredTag(tag), ver, capacity);
  if (view.size == 0) return std::vector<uint8_t>(stored.begin(), stored.end());
  std::vector<uint8_t> padded(stored.begin(), stored.end());
  if (padded.size() < StoredSize(tag)) padded.resize(StoredSize(tag), 0);
  std::vector<uint8_t> out(view.size, 0);
  if (view.prefix) {
    std::copy_n(padded.begin(), std::min(view.size, padded.size()), out.begin());
    return out;
  }
  for (size_t i = 0; i < view.count; ++i) {
    const Stretch& s = view.stretches[i];
    std::memcpy(out.data() + s.viewOffset, padded.data() + s.storedOffset, s.length);
  }
  if (view.inlineText) {
    out.insert(out.end(), inlineText.begin(), inlineText.end());
    out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> FromView(EXTAG tag, EVERSION ver, const uint8_t* bytes, size_t size, std::vector<uint8_t> stored) {
  const View view = ViewFor(StoredTag(tag), ver, size);
  if (view.size == 0) return std::vector<uint8_t>(bytes, bytes + size);
  if (view.readOnly) throw std::logic_error("stand-in: writing this layout of the record is not supported");
  if (stored.size() < StoredSize(tag)) stored.resize(StoredSize(tag), 0);
  const size_t usable = std::min(size, view.size);
  if (view.prefix) {
    std::copy_n(bytes, std::min(usable, stored.size()), stored.begin());
    return stored;
  }
  for (size_t i = 0; i < view.count; ++i) {
    const Stretch& s = view.stretches[i];
    if (s.viewOffset >= usable) continue;
    std::memcpy(stored.data() + s.storedOffset, bytes + s.viewOffset, std::min(s.length, usable - s.viewOffset));
  }
  return stored;
}

}  // namespace finale_standin::detail
