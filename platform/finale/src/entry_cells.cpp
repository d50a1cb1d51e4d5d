#include "entry_cells.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace finale_standin::detail {
namespace {

int32_t TimeTaken(const EXENTRY& e) { return e.actualDuration > 0 ? e.actualDuration : 0; }

EDTEntry LoadEntryRecord(const RecordStore& records, int32_t number) {
  EDTEntry rec{};
  if (const auto* bytes = records.Find(kTagEntry, {number, 0, 0}))
    std::memcpy(&rec, bytes->data(), std::min(bytes->size(), sizeof rec));
  return rec;
}

void SaveEntryRecord(RecordStore& records, int32_t number, const EDTEntry& rec) {
  const auto* p = reinterpret_cast<const uint8_t*>(&rec);
  records.Put(kTagEntry, {number, 0, 0}, RecordStore::Bytes(p, p + sizeof rec));
}

// Writes the previous/next links of every entry of a cell.
void Relink(DocumentData& data, const CellKey& cell) {
  auto it = data.pool.cells.find(cell);
  if (it == data.pool.cells.end()) return;
  const std::vector<int32_t>& numbers = it->second;
  for (size_t i = 0; i < numbers.size(); ++i) {
    EDTEntry rec = LoadEntryRecord(data.records, numbers[i]);
    rec.previous = i > 0 ? numbers[i - 1] : 0;
    rec.next = i + 1 < numbers.size() ? numbers[i + 1] : 0;
    SaveEntryRecord(data.records, numbers[i], rec);
  }
}

void NumberNotes(EXENTRY& e) {
  int16_t highest = 0;
  for (int n = 0; n < e.noteCount; ++n) {
    const int16_t id = e.notes[n].noteID;
    highest = std::max(highest, id);
  }
  std::set<int16_t> seen;
  for (int n = 0; n < e.noteCount; ++n) {
    int16_t id = e.notes[n].noteID;
    if (id <= 0 || !seen.insert(id).second) id = ++highest;
    seen.insert(id);
    e.notes[n].noteID = id;
  }
}

}  // namespace

void ComputePositions(std::vector<EXENTRY>& entries) {
  int32_t voiceOne = 0;
  int32_t voiceTwo = 0;
  for (EXENTRY& e : entries) {
    if (e.flags & kEntryVoice2) {
      e.position = voiceTwo;
      voiceTwo += TimeTaken(e);
    } else {
      e.position = voiceOne;
      voiceTwo = voiceOne;
      voiceOne += TimeTaken(e);
    }
  }
}

int32_t VoiceOneDuration(const EXENTRY* entries, int count) {
  int32_t total = 0;
  for (int i = 0; i < count; ++i)
    if (!(entries[i].flags & kEntryVoice2)) total += TimeTaken(entries[i]);
  return total;
}

bool StoreCell(DocumentData& data, const CellKey& cell, std::vector<EXENTRY>& entries, GivenNumbers given) {
  for (const EXENTRY& e : entries)
    if (e.noteCount < 0 || e.noteCount > kMaxNotesPerEntry) return false;

  EntryPool& pool = data.pool;
  std::set<CellKey> touched;
  std::set<int32_t> kept;
  for (EXENTRY& e : entries) {
    // Fields of packed host records are copied out before use: a reference to
    // one may be misaligned.
    int32_t number = e.entryNumber;
    // 0, a number seen earlier in this frame, or (when saving a frame) one never
    // handed out: a new entry.
    if (number > 0 && number >= pool.nextNumber && given == GivenNumbers::Keep && !kept.count(number))
      pool.nextNumber = number + 1;
    if (number <= 0 || number >= pool.nextNumber || kept.count(number)) number = pool.nextNumber++;
    e.entryNumber = number;
    kept.insert(number);
    NumberNotes(e);
    // An entry that lived in another cell moves here.
    auto where = pool.where.find(number);
    if (where != pool.where.end() && where->second != cell) {
      auto& other = pool.cells[where->second];
      other.erase(std::remove(other.begin(), other.end(), number), other.end());
      touched.insert(where->second);
    }
  }
  ComputePositions(entries);

  // Entries that leave the document go with their records.
  for (int32_t number : pool.cells[cell]) {
    if (kept.count(number)) continue;
    pool.entries.erase(number);
    pool.where.erase(number);
    data.records.Erase(kTagEntry, {number, 0, 0});
    data.records.EraseEntryDetails(number);
  }

  std::vector<int32_t> numbers;
  for (const EXENTRY& e : entries) {
    const int32_t number = e.entryNumber;
    pool.entries[number] = e;
    pool.where[number] = cell;
    numbers.push_back(number);
  }
  pool.cells[cell] = std::move(numbers);
  Relink(data, cell);
  for (const CellKey& other : touched) Relink(data, other);
  return true;
}

std::vector<EXENTRY> LoadCell(const DocumentData& data, const CellKey& cell) {
  std::vector<EXENTRY> out;
  auto it = data.pool.cells.find(cell);
  if (it == data.pool.cells.end()) return out;
  for (int32_t number : it->second) out.push_back(data.pool.entries.at(number));
  return out;
}

}  // namespace finale_standin::detail
