#include "derived_records.h"

#include "entry_cells.h"
#include "score_queries.h"

#include <algorithm>
#include <cstring>

namespace finale_standin::detail {
namespace {

constexpr size_t kFontNameUnits = sizeof(EDTFontName::name) / sizeof(WCHAR);
constexpr size_t kCategoryNameUnits = sizeof(EDTMarkingCategory2012::name) / sizeof(WCHAR);
constexpr int64_t kTextBlockFontItem = 8;
constexpr size_t kShortNameUnits = sizeof(EDTCategoryName::name) / sizeof(WCHAR);
constexpr EXTAG kTagPlaybackPrefs = MakeExtag('p', 'f', 'P', 'L');
constexpr int64_t kPlaybackPrefsItem = 0;

std::optional<RecordStore::Bytes> FontNameRecord(const DocumentData& data, int64_t font) {
  const auto& fonts = data.Fonts();
  if (font < 0 || static_cast<size_t>(font) >= fonts.size()) return std::nullopt;
  EDTFontName record{};
  record.value = static_cast<int16_t>(font);
  const std::u16string& name = fonts[static_cast<size_t>(font)];
  std::copy_n(name.begin(), std::min(name.size(), kFontNameUnits - 1), record.name);
  return BytesOf(record);
}

std::optional<RecordStore::Bytes> MadeCategoryRecord(const DocumentData& data, const StoreKey& key) {
  if (!data.records.Find(kTagCategorySettings, key)) return std::nullopt;
  EDTMarkingCategory2012 record{};
  record.number = static_cast<int16_t>(key.group);
  if (const auto bytes = data.records.Find(kTagCategoryName, key)) {
    const auto name = RecordFromBytes<EDTCategoryName>(*bytes);
    for (size_t i = 0; i < kShortNameUnits && i < kCategoryNameUnits - 1 && name.name[i] != 0; ++i)
      record.name[i] = name.name[i];
  }
  return BytesOf(record);
}

// Finale's own default font of text blocks ('pfdf' item 8), which every
// document has: the font table's Times New Roman, 12 points, plain.
std::optional<RecordStore::Bytes> DefaultTextBlockFont(const DocumentData& data) {
  constexpr int kSize = 12;
  const auto& fonts = data.Fonts();
  const auto times = std::find(fonts.begin(), fonts.end(), u"Times New Roman");
  if (times == fonts.end()) return std::nullopt;
  EDTDefaultFontPref record{};
  record.font = static_cast<int16_t>(times - fonts.begin());
  record.size = kSize;
  return BytesOf(record);
}

// 'SDGF' (staff, measure): the frame holder of a staff measure the document
// has, 12 bytes, with a frame number at bytes 4, 6, 8 and 10 for layers 1 to
// 4 that is non-zero exactly when the layer's cell holds entries.
std::optional<RecordStore::Bytes> FrameHolderRecord(const DocumentData& data, const StoreKey& key) {
  constexpr int kLayers = 4;
  constexpr size_t kFirstFrameWord = 4;
  if (key.sub < 1 || key.sub > MeasureCountOf(data) || !StaffExists(data, static_cast<int16_t>(key.group)))
    return std::nullopt;
  RecordStore::Bytes record(12, 0);
  for (int layer = 0; layer < kLayers; ++layer) {
    const CellKey cell{static_cast<int16_t>(key.group), static_cast<int16_t>(key.sub), static_cast<int16_t>(layer)};
    if (LoadCell(data, cell).empty()) continue;
    const auto frame = static_cast<int16_t>(layer + 1);
    std::memcpy(record.data() + kFirstFrameWord + 2 * static_cast<size_t>(layer), &frame, sizeof frame);
  }
  return record;
}

// Finale's own playback preferences ('pfPL' item 0), which every document
// has: the default tempo, a quarter note (1024 EDU at byte 0) at 96 beats per
// minute (byte 2); 14 bytes, the rest zero.
RecordStore::Bytes DefaultPlaybackPrefs() {
  constexpr int16_t kQuarter = 1024;
  constexpr int16_t kTempo = 96;
  constexpr size_t kSize = 14;
  RecordStore::Bytes bytes(kSize, 0);
  std::memcpy(bytes.data(), &kQuarter, sizeof kQuarter);
  std::memcpy(bytes.data() + sizeof kQuarter, &kTempo, sizeof kTempo);
  return bytes;
}

}  // namespace

std::optional<RecordStore::Bytes> DerivedRecord(const DocumentData& data, EXTAG tag, const StoreKey& key) {
  if (key.index != 0) return std::nullopt;
  if (tag == kTagFontName) return FontNameRecord(data, key.group);
  if (tag == kTagMarkingCategory) return MadeCategoryRecord(data, key);
  if (tag == kTagDefaultFonts && key.group == kTextBlockFontItem) return DefaultTextBlockFont(data);
  if (tag == kTagFrameHolder) return FrameHolderRecord(data, key);
  if (tag == kTagPlaybackPrefs && key.group == kPlaybackPrefsItem) return DefaultPlaybackPrefs();
  return std::nullopt;
}

bool IsFontTableRecord(EXTAG tag) { return tag == kTagFontName; }

int64_t NewCategoryNumber(const RecordStore& records) {
  return std::max(records.NewGroup(kTagCategorySettings), records.NewGroup(kTagMarkingCategory));
}

}  // namespace finale_standin::detail
