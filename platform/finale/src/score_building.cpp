// Building and reading a document through the stand-in's own interface:
// measures, staves, staff lists, cells and raw records.
#include "entry_cells.h"
#include "regions_measures.h"
#include "score_queries.h"
#include "standin_state.h"

#include <cstring>
#include <stdexcept>

namespace finale_standin {
namespace {

using detail::BytesOf;
using detail::Current;
using detail::RecordFromBytes;
using detail::RecordStore;
using detail::StoreKey;

// 0x62 << 8 | 0x6C gives 0x626C. WriteNameBlock copies it in memory order, so a little-endian
// machine stores 6C 62.
constexpr uint16_t kRawTextKindBlock = ('b' << 8) | 'l';  // the "bl" of 'txbl'

// Because it does not return, callers may use an optional right after the test that calls it.
[[noreturn]] void Fail(const std::string& what) { throw std::logic_error("stand-in: " + what); }

EDTMeasureSpec2014 LoadMeasure(const detail::DocumentData& data, int16_t measure) {
  auto spec = detail::MeasureSpecOf(data, measure);
  if (!spec) Fail("measure " + std::to_string(measure) + " does not exist");
  return *spec;
}

EDTStaffSpec2014 LoadStaff(const detail::DocumentData& data, int16_t staff) {
  const auto bytes = data.records.Find(kTagStaffSpec, {staff, 0, 0});
  if (!bytes) Fail("staff " + std::to_string(staff) + " does not exist");
  return RecordFromBytes<EDTStaffSpec2014>(*bytes);
}

// Follows two links: the text block gives the number of the raw text, which holds the characters.
// A block number of 0 or less, or a missing record at either link, reads as an empty name.
std::u16string ReadNameBlock(const detail::DocumentData& data, int16_t block) {
  if (block <= 0) return {};
  const auto blockBytes = data.records.Find(kTagTextBlock, {block, 0, 0});
  if (!blockBytes) return {};
  const auto rec = RecordFromBytes<EDTTextBlock>(*blockBytes);
  const auto text = data.records.Find(kTagRawTextBlock, {rec.rawText, 0, 0});
  if (!text) return {};
  // The characters are copied bytewise, as the record is plain bytes; an odd last byte is dropped
  // by the division.
  std::u16string name(text->size() / 2, u'\0');
  std::memcpy(name.data(), text->data(), name.size() * 2);
  // Without a terminator, find answers npos and substr keeps the whole text.
  return name.substr(0, name.find(u'\0'));
}

// Writes a name into its text block and raw text, making them when needed;
// an empty name removes both and answers 0 (no block).
int16_t WriteNameBlock(detail::DocumentData& data, int16_t block, const std::u16string& name) {
  RecordStore& records = data.records;
  // A positive number whose text block is missing counts as no block, so a name then gets a new
  // block under a new number. Callers must therefore store the number returned.
  const auto existing = block > 0 ? records.Find(kTagTextBlock, {block, 0, 0}) : std::nullopt;
  if (name.empty()) {
    if (existing) {
      // The raw text goes first, because its number is known only from the text block erased next.
      records.Erase(kTagRawTextBlock, {RecordFromBytes<EDTTextBlock>(*existing).rawText, 0, 0});
      records.Erase(kTagTextBlock, {block, 0, 0});
    }
    return 0;
  }
  EDTTextBlock rec{};
  if (existing) {
    rec = RecordFromBytes<EDTTextBlock>(*existing);
  } else {
    block = static_cast<int16_t>(records.NewGroup(kTagTextBlock));
    rec.rawText = static_cast<int16_t>(records.NewGroup(kTagRawTextBlock));
    auto bytes = BytesOf(rec);
    // The kind is patched into the bytes at its offset in EDTTextBlock2004, not set through rec.
    // An existing block skips this step and keeps its bytes; just its raw text is replaced.
    std::memcpy(bytes.data() + offsetof(EDTTextBlock2004, rawTextKind), &kRawTextKindBlock, sizeof kRawTextKindBlock);
    records.Put(kTagTextBlock, {block, 0, 0}, std::move(bytes));
  }
  // One extra zero unit ends the text where ReadNameBlock stops: "Flute" takes (5 + 1) * 2 = 12
  // bytes.
  RecordStore::Bytes text((name.size() + 1) * 2, 0);
  std::memcpy(text.data(), name.data(), name.size() * 2);
  records.Put(kTagRawTextBlock, {rec.rawText, 0, 0}, std::move(text));
  return block;
}

void CheckCell(const detail::DocumentData& data, int16_t staff, int16_t measure, int16_t layer) {
  if (!detail::StaffExists(data, staff)) Fail("staff " + std::to_string(staff) + " does not exist");
  // Called for its exception alone; the record it returns is not used.
  LoadMeasure(data, measure);
  if (layer < 0 || layer >= 4) Fail("layer " + std::to_string(layer) + " is not 0..3");
}

// Puts a caller's key into the form the store uses, by the key shape of the tag. Putting, finding
// and deleting raw records go through it, so they agree on what counts as the same key.
StoreKey Normalised(EXTAG tag, const EDataID& key) {
  return detail::DecodeKey(detail::KeyShapeOf(tag), key);
}

}  // namespace

// ---- measures ----
int16_t AddMeasure(const MeasureSpec& spec) {
  // The number is worked out before appending, while the count is still the old one. At 32767
  // measures AppendMeasures throws, so the wrapped number is not returned.
  const auto measure = static_cast<int16_t>(detail::MeasureCountOf(Current().data) + 1);
  AppendMeasures({spec});
  return measure;
}

void AppendMeasures(const std::vector<MeasureSpec>& specs) {
  auto& data = Current().data;
  const int count = detail::MeasureCountOf(data);
  // Tested for the whole batch before the first Put, so a batch that is too long adds nothing.
  // With 32766 measures present, one more passes and two fail.
  if (specs.size() > static_cast<size_t>(INT16_MAX - count)) Fail("more than 32767 measures");
  for (size_t i = 0; i < specs.size(); ++i) {
    const auto measure = static_cast<int16_t>(count + 1 + static_cast<int>(i));
    // SetMeasure changes an existing record and throws without one, so a blank record has to be
    // there first.
    data.records.Put(kTagMeasureSpec, {measure, 0, 0}, BytesOf(EDTMeasureSpec2014{}));
    SetMeasure(measure, specs[i]);
  }
}

void SetMeasure(int16_t measure, const MeasureSpec& spec) {
  auto& data = Current().data;
  // Starting from the stored record keeps the fields a MeasureSpec does not cover. The key
  // signature is not in this record and is set separately below.
  EDTMeasureSpec2014 rec = LoadMeasure(data, measure);
  rec.beats = spec.beats;
  rec.beatDuration = spec.beatDuration;
  rec.width = spec.width;
  data.records.Put(kTagMeasureSpec, {measure, 0, 0}, BytesOf(rec));
  data.SetKey(measure, spec.keySig);
}

MeasureSpec GetMeasure(int16_t measure) {
  const auto& data = Current().data;
  const EDTMeasureSpec2014 rec = LoadMeasure(data, measure);
  // A measure without a stored key reads as key 0, so the caller cannot tell the two apart.
  return {rec.beats, rec.beatDuration, data.Key(measure).value_or(0), rec.width};
}

int16_t MeasureCount() { return detail::MeasureCountOf(Current().data); }

void SetStaffTimeSignature(int16_t staff, int16_t measure, int16_t beats, int16_t beatDuration) {
  auto& data = Current().data;
  // A time signature belongs to a staff and measure, not to a layer; layer 0 merely satisfies the
  // check.
  CheckCell(data, staff, measure, 0);
  data.SetOwnTime({staff, measure}, detail::StaffTime{beats, beatDuration});
}

std::vector<StaffTimeSignature> StaffTimeSignatures() {
  std::vector<StaffTimeSignature> out;
  for (const auto& [at, time] : Current().data.OwnTimes()) out.push_back({at.first, at.second, time.first, time.second});
  return out;
}

// ---- staves ----
int16_t AddStaff(const StaffSpec& spec) {
  auto& data = Current().data;
  const auto staff = static_cast<int16_t>(data.records.NewGroup(kTagStaffSpec));
  // As with measures, the blank record must exist before SetStaff loads it. The staff then joins
  // the end of list 0, the global list, which gives it the last slot there.
  data.records.Put(kTagStaffSpec, {staff, 0, 0}, BytesOf(EDTStaffSpec2014{}));
  SetStaff(staff, spec);
  auto list = detail::StaffListOf(data, 0);
  list.push_back(staff);
  SetStaffList(0, list);
  return staff;
}

void SetStaff(int16_t staff, const StaffSpec& spec) {
  auto& data = Current().data;
  EDTStaffSpec2014 rec = LoadStaff(data, staff);
  rec.clef = spec.clef;
  rec.transposition = spec.transposition;
  rec.notationStyle = spec.notationStyle;
  // The returned number must go back into the record: it is 0 once a name is emptied and a new
  // number when a block was made. The record is put back after both names, so it carries the final
  // numbers.
  rec.fullNameBlock = WriteNameBlock(data, rec.fullNameBlock, spec.fullName);
  rec.abbrNameBlock = WriteNameBlock(data, rec.abbrNameBlock, spec.abbreviation);
  data.records.Put(kTagStaffSpec, {staff, 0, 0}, BytesOf(rec));
}

StaffSpec GetStaff(int16_t staff) {
  const auto& data = Current().data;
  const EDTStaffSpec2014 rec = LoadStaff(data, staff);
  return {ReadNameBlock(data, rec.fullNameBlock), ReadNameBlock(data, rec.abbrNameBlock), rec.clef, rec.transposition,
          rec.notationStyle};
}

// Goes through the staff records themselves, not through staff list 0, so a staff left out of that
// list is still reported.
std::vector<int16_t> Staves() {
  std::vector<int16_t> staves;
  Current().data.records.ForEachOf(kTagStaffSpec, [&](const StoreKey& key, detail::RecordBytes) {
    staves.push_back(static_cast<int16_t>(key.group));
  });
  return staves;
}

// Keeps the other bytes of a list entry whose staff stays at its place.
void SetStaffList(uint16_t list, const std::vector<int16_t>& staves) {
  auto& records = Current().data.records;
  // The entries are copied out before they are erased. Erasing the old ones first means a shorter
  // new list leaves no tail behind; the loop ends at the first missing index.
  std::vector<RecordStore::Bytes> old;
  for (int64_t inci = 0;; ++inci) {
    const auto bytes = records.Find(kTagInstrumentUsed, {list, 0, inci});
    if (!bytes) break;
    old.emplace_back(bytes->begin(), bytes->end());
    records.Erase(kTagInstrumentUsed, {list, 0, inci});
  }
  for (size_t i = 0; i < staves.size(); ++i) {
    EDTInstrumentUsed rec{};
    // Old and new are compared index by index. Going from staves 1, 2, 3 to 1, 3 keeps the bytes
    // of entry 0, while entry 1 held staff 2 and so starts from zeros with staff 3.
    if (i < old.size() && RecordFromBytes<EDTInstrumentUsed>(old[i]).staff == staves[i])
      rec = RecordFromBytes<EDTInstrumentUsed>(old[i]);
    rec.staff = staves[i];
    records.Put(kTagInstrumentUsed, {list, 0, static_cast<int64_t>(i)}, BytesOf(rec));
  }
}

std::vector<int16_t> GetStaffList(uint16_t list) { return detail::StaffListOf(Current().data, list); }

// ---- music ----
std::vector<EXENTRY> SetCell(int16_t staff, int16_t measure, int16_t layer, const std::vector<EXENTRY>& entries) {
  auto& data = Current().data;
  CheckCell(data, staff, measure, layer);
  // StoreCell works on this copy, so the caller's vector stays as it was. Callers should go on
  // with the returned entries, which show what StoreCell made of them.
  std::vector<EXENTRY> stored = entries;
  if (!detail::StoreCell(data, {staff, measure, layer}, stored, detail::GivenNumbers::Keep)) Fail("an entry with more than 12 notes");
  return stored;
}

// Unlike SetCell, this does not check first that the staff, measure and layer exist.
std::vector<EXENTRY> GetCell(int16_t staff, int16_t measure, int16_t layer) {
  return detail::LoadCell(Current().data, {staff, measure, layer});
}

std::optional<CellAddress> FindEntry(int32_t entryNumber) {
  const std::optional<detail::HeldEntry> held = Current().data.pool.Find(entryNumber);
  if (!held) return std::nullopt;
  return CellAddress{held->cell.staff, held->cell.measure, held->cell.layer};
}

int32_t MusicOf(int32_t entryNumber) { return Current().data.OriginOf(entryNumber); }

uint32_t ShapeIdentity(int number) {
  const detail::RecordStore& records = Current().data.records;
  // The shape's record is looked up first, so a number without one answers 0.
  return records.Find(kTagSmartShape, {number, 0, 0}) ? records.ShapeIdentity(number) : 0;
}

std::vector<int32_t> EntriesCarrying(int32_t origin, uint32_t identity) {
  const detail::DocumentData& data = Current().data;
  std::vector<int32_t> entries;
  data.AnyCopyOf(origin, [&](int32_t entry, const detail::PastedCopy& copy) {
    // Copies whose entry the pool places in no cell are left out. The callback answers false even
    // on a match, so that the search goes on and can gather several entries.
    if (copy.StandsFor(identity) && data.pool.CellOf(entry)) entries.push_back(entry);
    return false;
  });
  return entries;
}

size_t PackedEntryBytes() { return Current().data.pool.PackedBytes(); }

EXNOTE MakeNote(int16_t displacement, int16_t alteration, uint32_t flags) {
  EXNOTE note{};
  note.displacement = displacement;
  note.alteration = alteration;
  note.flags = flags;
  return note;
}

EXENTRY MakeEntry(int16_t duration, const std::vector<EXNOTE>& notes, uint32_t extraFlags) {
  // The limit is tested before the copy loop, which writes into the entry's fixed array of notes.
  if (notes.size() > kMaxNotesPerEntry) Fail("an entry with more than 12 notes");
  // An entry without notes becomes a rest, with kEntryNewRest in place of kEntryLegal and
  // kEntryHasNotes. The extra flags are added in both cases.
  if (notes.empty()) return MakeRest(duration, extraFlags);
  EXENTRY e{};
  e.duration = duration;
  e.actualDuration = duration;
  e.flags = kEntryLegal | kEntryHasNotes | extraFlags;
  e.noteCount = static_cast<int16_t>(notes.size());
  for (size_t i = 0; i < notes.size(); ++i) e.notes[i] = notes[i];
  return e;
}

EXENTRY MakeRest(int16_t duration, uint32_t extraFlags) {
  EXENTRY e{};
  e.duration = duration;
  e.actualDuration = duration;
  e.flags = kEntryNewRest | extraFlags;
  return e;
}

// ---- raw records ----
void PutRecord(EXTAG tag, const EDataID& key, std::vector<uint8_t> bytes) {
  // Both refusals come before the Put, so a refused record leaves the document unchanged.
  if (tag == kTagStaffSpecAt) Fail("'SOSC' records are the staves' 'SOIS' records");
  if (tag == kTagFontName) Fail("'SOFN' records are the font table (SetFontTable)");
  Current().data.records.Put(tag, Normalised(tag, key), std::move(bytes));
}

std::optional<std::vector<uint8_t>> GetRecord(EXTAG tag, const EDataID& key) {
  const auto bytes = Current().data.records.Find(tag, Normalised(tag, key));
  if (!bytes) return std::nullopt;
  // The bytes are copied into a vector of the caller's own, so later changes to the document do
  // not reach them.
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

bool DeleteRecord(EXTAG tag, const EDataID& key) { return Current().data.records.Erase(tag, Normalised(tag, key)); }

std::vector<Record> AllRecords() {
  std::vector<Record> out;
  Current().data.records.ForEach([&](EXTAG tag, const StoreKey& key, detail::RecordBytes bytes) {
    // Keys are encoded back from the store's form, so a listed tag and key can be given to
    // GetRecord or DeleteRecord as they are.
    out.push_back({tag, detail::EncodeKey(detail::KeyShapeOf(tag), key), {bytes.begin(), bytes.end()}});
  });
  return out;
}

// This and the key builders below each fill the fields of one key shape and leave the rest zero.
// The key must be used with a tag of that same shape, because Normalised decodes it by the tag
// alone.
EDataID OtherKey(uint16_t cmper, int16_t inci) {
  EDataID key{};
  key.other.cmper = cmper;
  key.other.inci = inci;
  return key;
}

EDataID DetailKey(uint16_t cmper1, uint16_t cmper2, int16_t inci) {
  EDataID key{};
  key.detail.cmper1 = cmper1;
  key.detail.cmper2 = cmper2;
  key.detail.inci = inci;
  return key;
}

EDataID EntryDetailKey(int32_t entryNumber, int16_t inci) {
  EDataID key{};
  key.entryDetail.entryNumber = entryNumber;
  key.entryDetail.inci = inci;
  return key;
}

EDataID GlobalKey(uint16_t item) {
  EDataID key{};
  key.global.item = item;
  return key;
}

EDataID EntryKey(int32_t entryNumber) {
  EDataID key{};
  key.entry.entryNumber = entryNumber;
  return key;
}

// The position within the measure is part of this key, so one staff and measure can have several
// such keys.
EDataID StaffSpecAtKey(int16_t staff, int16_t measure, int32_t position) {
  EDataID key{};
  key.staffSpecAt.staff = staff;
  key.staffSpecAt.measure = measure;
  key.staffSpecAt.position = position;
  return key;
}

// ---- selection and view ----
void SetSelection(const EREGION& region) { Current().selection = region; }
void ClearSelection() { Current().selection = EREGION{}; }
EREGION Selection() { return Current().selection; }
// Worked out anew on each call, so it follows added measures and a change of the shown staff list.
EREGION DocumentRegion() { return detail::DocumentRegionOf(Current().data, Current().shownStaffList); }
void SetShownStaffList(int16_t list) { Current().shownStaffList = list; }
void SetCurrentPartID(int16_t part) { Current().partID = part; }

void SetShowLayer(int16_t layer, bool shown) {
  // Refused with an exception here, whereas GetShowLayer answers 0 for the same numbers.
  if (layer < 0 || layer >= 4) Fail("layer " + std::to_string(layer) + " is not 0..3");
  Current().shownLayers[static_cast<size_t>(layer)] = shown;
}

void SetPageView(bool pageView, int16_t currentPage) {
  Current().pageView = pageView;
  Current().currentPage = currentPage;
}

}  // namespace finale_standin
