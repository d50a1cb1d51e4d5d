#include "derived_floor.h"

#include <finale_plugin.h>
#include <finale_standin.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "against_the_floor.h"

namespace qdbench {
namespace {

using Cell = std::tuple<int16_t, int16_t, int16_t>;
using RecordId = std::pair<EXTAG, std::string>;
using Store = std::map<RecordId, std::vector<uint8_t>>;

RecordId IdOf(EXTAG tag, const EDataID& key) {
  return {tag, std::string(reinterpret_cast<const char*>(&key), sizeof key)};
}

EDataID KeyOf(const RecordId& id) {
  EDataID key{};
  std::memcpy(&key, id.second.data(), sizeof key);
  return key;
}

// Every record of the document as stored (untimed: it copies the store).
Store AllRecordsNow() {
  Store records;
  for (finale_standin::Record& record : finale_standin::AllRecords())
    records.emplace(IdOf(record.tag, record.key), std::move(record.bytes));
  return records;
}

// A fingerprint of a cell's entries, their numbers included (FNV-1a over
// their bytes).
uint64_t Fingerprint(const std::vector<EXENTRY>& entries) {
  uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
  for (size_t i = 0; i < entries.size() * sizeof(EXENTRY); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash ^ entries.size();
}

// Every cell of the document, staff by staff, measure by measure, layer by
// layer.
template <typename Visit>
void EveryCell(Visit visit) {
  const int16_t measures = finale_standin::MeasureCount();
  for (const int16_t staff : finale_standin::Staves())
    for (int16_t m = 1; m <= measures; ++m)
      for (int16_t layer = 0; layer < 4; ++layer) visit(Cell{staff, m, layer}, finale_standin::GetCell(staff, m, layer));
}

std::map<Cell, uint64_t> CellPrints() {
  std::map<Cell, uint64_t> prints;
  EveryCell([&prints](const Cell& cell, const std::vector<EXENTRY>& entries) {
    prints.emplace(cell, Fingerprint(entries));
  });
  return prints;
}

// An entry packed without the note slots it leaves empty beyond its notes:
// the slots it keeps, its fields before the notes and those slots, its
// fields after them.
constexpr size_t kEntryHead = offsetof(EXENTRY, notes);
constexpr size_t kEntryTail = sizeof(EXENTRY) - offsetof(EXENTRY, position);
// A packed entry whose slots must be emptied first: the frame holds an entry
// there that keeps more of them.
constexpr uint8_t kEmptySlotsFirst = 0x80;

uint8_t SlotsKept(const EXENTRY& entry) {
  static constexpr uint8_t kNoNotes[sizeof(EXNOTE) * kMaxNotesPerEntry] = {};
  if (entry.noteCount < 0 || entry.noteCount > kMaxNotesPerEntry) return kMaxNotesPerEntry;
  const size_t used = sizeof(EXNOTE) * static_cast<size_t>(entry.noteCount);
  const bool restEmpty =
      std::memcmp(reinterpret_cast<const uint8_t*>(&entry) + kEntryHead + used, kNoNotes, sizeof kNoNotes - used) == 0;
  return static_cast<uint8_t>(restEmpty ? entry.noteCount : kMaxNotesPerEntry);
}

void Pack(const EXENTRY& entry, uint8_t slotsThere, std::vector<uint8_t>& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&entry);
  const uint8_t slots = SlotsKept(entry);
  out.push_back(slotsThere > slots ? slots | kEmptySlotsFirst : slots);
  out.insert(out.end(), bytes, bytes + kEntryHead + slots * sizeof(EXNOTE));
  out.insert(out.end(), bytes + offsetof(EXENTRY, position), bytes + sizeof(EXENTRY));
}

void Unpack(const uint8_t* at, int16_t count, EXENTRY* entries) {
  for (int16_t i = 0; i < count; ++i) {
    auto* entry = reinterpret_cast<uint8_t*>(&entries[i]);
    const uint8_t mark = *at++;
    const size_t slots = mark & ~kEmptySlotsFirst;
    if ((mark & kEmptySlotsFirst) != 0) std::memset(entry + kEntryHead, 0, sizeof(EXNOTE) * kMaxNotesPerEntry);
    const size_t kept = kEntryHead + slots * sizeof(EXNOTE);
    std::memcpy(entry, at, kept);
    at += kept;
    std::memcpy(entry + offsetof(EXENTRY, position), at, kEntryTail);
    at += kEntryTail;
  }
}

// The stretches of the places `marked` picks out, first first.
std::vector<std::pair<int16_t, int16_t>> Stretches(const std::vector<bool>& marked) {
  std::vector<std::pair<int16_t, int16_t>> stretches;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (!marked[i]) continue;
    if (!stretches.empty() && static_cast<size_t>(stretches.back().first + stretches.back().second) == i)
      ++stretches.back().second;
    else
      stretches.emplace_back(static_cast<int16_t>(i), 1);
  }
  return stretches;
}

// The entry numbers and kept note slots of a cell before the run.
struct CellBefore {
  uint64_t print = 0;
  std::vector<int32_t> numbers;
  std::vector<uint8_t> slots;
};

// The slot of a staff in the global staff list (1 up), for a cell the run
// changed without loading it.
int16_t SlotOf(int16_t staff) {
  const std::vector<int16_t> list = finale_standin::GetStaffList(0);
  const auto at = std::find(list.begin(), list.end(), staff);
  if (at == list.end()) throw std::logic_error("DerivedFloor: a changed cell of a staff outside the score's list");
  return static_cast<int16_t>(at - list.begin() + 1);
}

}  // namespace

// Finale's functions as the plug-in finds them by name, called directly: the
// floor makes the host's calls, not the plug-in's call layer around them
// (which shapes a frame before it is stored: that is the tool's work).
struct DerivedFloor::Host {
  template <typename Pointer>
  static Pointer Find(const char* name) {
    auto* fn = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name)));
    if (fn == nullptr) throw std::logic_error(std::string("DerivedFloor: Finale does not publish ") + name);
    return fn;
  }
  PFX_LoadTGF loadTGF = Find<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF saveTGF = Find<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF freeTGF = Find<PFX_FreeTGF>("FX_FreeTGF");
  PFX_InsertEXENTRY insertEntries = Find<PFX_InsertEXENTRY>("FX_InsertEXENTRY");
  PFX_DeleteEXENTRY deleteEntries = Find<PFX_DeleteEXENTRY>("FX_DeleteEXENTRY");
  PFX_LoadEData loadData = Find<PFX_LoadEData>("FX_LoadEData");
  PFX_NextEData nextData = Find<PFX_NextEData>("FX_NextEData");
  PFX_SaveEData saveData = Find<PFX_SaveEData>("FX_SaveEData");
  PFX_CreateEData createData = Find<PFX_CreateEData>("FX_CreateEData");
  PFX_DeleteEData deleteData = Find<PFX_DeleteEData>("FX_DeleteEData");
  PFX_StartFinaleEdit_UTF16 startEdit = Find<PFX_StartFinaleEdit_UTF16>("FX_StartFinaleEdit_UTF16");
  PFX_EndFinaleEdit endEdit = Find<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
};

// The document as a piece of the run finds or leaves it: every cell's
// entries (their numbers, kept note slots and fingerprint) and every record.
struct DerivedFloor::Document {
  std::map<Cell, CellBefore> cells;
  std::set<int32_t> numbers;  // every entry number in the cells
  Store records;

  static Document Now() {
    Document doc;
    EveryCell([&doc](const Cell& cell, const std::vector<EXENTRY>& entries) {
      CellBefore& now = doc.cells[cell];
      now.print = Fingerprint(entries);
      for (const EXENTRY& entry : entries) {
        const int32_t number = entry.entryNumber;  // copied out: the field may be misaligned
        now.numbers.push_back(number);
        now.slots.push_back(SlotsKept(entry));
      }
    });
    for (const auto& [cell, now] : doc.cells) doc.numbers.insert(now.numbers.begin(), now.numbers.end());
    doc.records = AllRecordsNow();
    return doc;
  }
};

DerivedFloor::~DerivedFloor() = default;

DerivedFloor::DerivedFloor(const std::function<void()>& run, const std::function<void()>& setUp) {
  // The document before the run.
  const Document start = Document::Now();
  if (setUp) setUp();
  host_ = std::make_unique<Host>();
  std::vector<Document> ends;  // the document each piece leaves
  const auto derive = [&](finale_standin::RunRecording piece) {
    Derive(std::move(piece), ends.empty() ? start : ends.back(), ends);
  };
  finale_standin::StartRecordingRun(derive);
  run();
  derive(finale_standin::StopRecordingRun());
  UndoAndForget();

  // The records the frame saves alone leave as the run left them (entry
  // links, the details of entries removed) are theirs: the floor does not
  // write them again. Piece by piece, each from the document the floor's
  // pieces before it leave.
  host_->startEdit(u"Floor frames", kVersionCurrent);
  for (size_t k = 0; k < pieces_.size(); ++k) {
    Piece& piece = pieces_[k];
    const Store& recordsAfter = ends[k].records;
    Records(piece.timingRecords, piece.timingDeletions);
    Frames(piece);
    const Store framesOnly = AllRecordsNow();
    std::erase_if(piece.records, [&](const RecordOutput& r) {
      const auto there = framesOnly.find(IdOf(r.tag, r.key));
      return there != framesOnly.end() && there->second == recordsAfter.at(IdOf(r.tag, r.key));
    });
    std::erase_if(piece.deletions, [&](const RecordKey& r) { return framesOnly.count(IdOf(r.tag, r.key)) == 0; });
    if (k + 1 < pieces_.size()) Records(piece.records, piece.deletions);
  }
  host_->endEdit(kVersionCurrent);
  UndoAndForget();

  size_t capacity = 0;
  for (const Piece& piece : pieces_)
    for (const finale_standin::RecordRead& r : piece.recording.records)
      capacity = std::max<size_t>(capacity, r.capacity);
  buffer_.assign(std::max<size_t>(capacity, 1), 0);

  // The check: one run of the floor leaves the document as the tool's run,
  // at the end of every piece.
  RunPieces(nullptr, Besides::BeforeRecords, [&](size_t k) {
    const Store& recordsAfter = ends[k].records;
    const Store floorRecords = AllRecordsNow();
    for (const auto& [id, bytes] : recordsAfter) {
      const auto there = floorRecords.find(id);
      if (there == floorRecords.end() || there->second != bytes) ++unlike_;
    }
    for (const auto& [id, bytes] : floorRecords)
      if (recordsAfter.count(id) == 0) ++unlike_;
    const std::map<Cell, uint64_t> floorCells = CellPrints();
    for (const auto& [cell, after] : ends[k].cells) {
      const auto there = floorCells.find(cell);
      if (there == floorCells.end() || there->second != after.print) ++unlike_;
    }
  });
  UndoAndForget();
}

void DerivedFloor::Derive(finale_standin::RunRecording recording, const Document& at, std::vector<Document>& ends) {
  Piece piece;
  piece.recording = std::move(recording);
  Document now = Document::Now();

  // The frames: what each cell the piece changed holds now, and the calls
  // that make a frame holding what it held before hold that.
  std::map<Cell, int> changedCells;
  EveryCell([&](const Cell& cell, std::vector<EXENTRY> entries) {
    const CellBefore& before = at.cells.at(cell);
    if (before.print == now.cells.at(cell).print) return;
    FrameOutput out;
    out.countBefore = static_cast<uint32_t>(before.numbers.size());
    std::vector<bool> inserted(entries.size(), false);
    std::vector<bool> deleted(before.numbers.size(), true);
    for (size_t i = 0; i < entries.size(); ++i) {
      const int32_t number = entries[i].entryNumber;  // copied out: the field may be misaligned
      const auto kept = std::find(before.numbers.begin(), before.numbers.end(), number);
      if (kept != before.numbers.end()) {
        deleted[static_cast<size_t>(kept - before.numbers.begin())] = false;
        continue;
      }
      // A new entry, or one brought from another cell: inserted, new ones
      // unnumbered (the store numbers them when the frame is saved), brought
      // ones with their number (the store moves them here).
      inserted[i] = true;
      if (at.numbers.count(number) == 0) entries[i].entryNumber = 0;
      ++piece.inserted;
    }
    piece.deleted += static_cast<int>(std::count(deleted.begin(), deleted.end(), true));
    out.deletions = Stretches(deleted);
    std::reverse(out.deletions.begin(), out.deletions.end());
    out.insertions = Stretches(inserted);
    size_t stays = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      uint8_t slotsThere = 0;  // an inserted entry is empty
      if (!inserted[i]) {
        while (deleted[stays]) ++stays;
        slotsThere = before.slots[stays++];
      }
      Pack(entries[i], slotsThere, out.packed);
    }
    changedCells.emplace(cell, static_cast<int>(piece.cells.size()));
    piece.cells.push_back(std::move(out));
  });
  // The frames the piece only read, in the order it first loaded them; then
  // those it changed, in the order it first saved them (the store numbers
  // new entries as frames are saved, so the floor's get the run's numbers),
  // those it changed without saving them last.
  std::map<Cell, finale_standin::FrameRead> loaded;
  for (const finale_standin::FrameRead& f : piece.recording.frames) {
    const Cell cell{f.staff, f.measure, f.layer};
    loaded.emplace(cell, f);
    if (changedCells.count(cell) != 0) continue;
    piece.frames.push_back(f);
    piece.output.push_back(-1);
  }
  std::set<Cell> placed;
  const auto place = [&](const Cell& cell) {
    const auto out = changedCells.find(cell);
    if (out == changedCells.end() || !placed.insert(cell).second) return;
    const auto read = loaded.find(cell);
    const auto [staff, m, layer] = cell;
    piece.frames.push_back(read != loaded.end() ? read->second
                                                : finale_standin::FrameRead{0, SlotOf(staff), staff, m, layer, 1});
    piece.output.push_back(out->second);
  };
  for (const finale_standin::CellSaved& c : piece.recording.savedCells) place({c.staff, c.measure, c.layer});
  for (const auto& [cell, index] : changedCells) place(cell);

  // The records the piece made, changed and removed, the made and changed
  // ones in the layout a plug-in reads.
  for (const auto& [id, bytes] : now.records) {
    const auto old = at.records.find(id);
    if (old != at.records.end() && old->second == bytes) continue;
    EDataID key = KeyOf(id);
    uint32_t size = 0;
    if (host_->loadData(id.first, &key, nullptr, &size, kVersionCurrent) == 0)
      throw std::logic_error("DerivedFloor: a record the run left that cannot be read");
    std::vector<uint8_t> body(size);
    if (size > 0 && host_->loadData(id.first, &key, body.data(), &size, kVersionCurrent) == 0)
      throw std::logic_error("DerivedFloor: a record the run left that cannot be read");
    body.resize(size);
    piece.records.push_back({id.first, KeyOf(id), old == at.records.end(), std::move(body)});
  }
  for (auto old = at.records.rbegin(); old != at.records.rend(); ++old)
    if (now.records.count(old->first) == 0) piece.deletions.push_back({old->first.first, KeyOf(old->first)});
  // Finale times a frame's entries by their tuplets when it stores the
  // frame: the tuplets of the entries the piece found and kept are written
  // before the frames.
  const auto timing = [&](EXTAG tag, const EDataID& key) {
    const int32_t number = key.entryDetail.entryNumber;
    return tag == kTagTuplet && at.numbers.count(number) != 0 && now.numbers.count(number) != 0;
  };
  for (auto r = piece.records.begin(); r != piece.records.end();) {
    if (!timing(r->tag, r->key)) {
      ++r;
      continue;
    }
    piece.timingRecords.push_back(std::move(*r));
    r = piece.records.erase(r);
  }
  for (auto r = piece.deletions.begin(); r != piece.deletions.end();) {
    if (!timing(r->tag, r->key)) {
      ++r;
      continue;
    }
    piece.timingDeletions.push_back(*r);
    r = piece.deletions.erase(r);
  }

  pieces_.push_back(std::move(piece));
  ends.push_back(std::move(now));  // `at` may be one of them: not used after this
}

void DerivedFloor::Reads(const Piece& piece) const {
  for (const finale_standin::RecordRead& r : piece.recording.records) {
    EDataID key = r.key;
    uint32_t size = r.capacity;
    void* buffer = r.capacity > 0 ? buffer_.data() : nullptr;
    if (r.missed)
      benchmark::DoNotOptimize(host_->nextData(r.tag, &key, buffer, &size, r.version));
    else
      benchmark::DoNotOptimize(host_->loadData(r.tag, &key, buffer, &size, r.version));
  }
}

void DerivedFloor::Frames(const Piece& piece) const {
  for (size_t i = 0; i < piece.frames.size(); ++i) {
    const finale_standin::FrameRead& f = piece.frames[i];
    EXTGF2005a* frame = host_->loadTGF(f.staffList, f.slot, f.measure, f.layer, f.loadOption, kVersionCurrent);
    if (frame == nullptr) continue;
    benchmark::DoNotOptimize(frame->entryCount);
    if (piece.output[i] >= 0) {
      const FrameOutput& out = piece.cells[static_cast<size_t>(piece.output[i])];
      if (static_cast<uint32_t>(frame->entryCount) != out.countBefore)
        throw std::logic_error("DerivedFloor: a frame of another length");
      for (const auto& [first, count] : out.deletions)
        if (host_->deleteEntries(frame, first, count, kVersionCurrent) == 0)
          throw std::logic_error("DerivedFloor: the host refused a deletion");
      for (const auto& [first, count] : out.insertions)
        if (host_->insertEntries(frame, first, count, kVersionCurrent) == 0)
          throw std::logic_error("DerivedFloor: the host refused an insertion");
      Unpack(out.packed.data(), frame->entryCount, frame->entries);
      host_->saveTGF(frame, kVersionCurrent);
    }
    host_->freeTGF(frame, kVersionCurrent);
  }
}

void DerivedFloor::Records(const std::vector<RecordOutput>& records, const std::vector<RecordKey>& deletions) const {
  for (const RecordOutput& r : records) {
    EDataID key = r.key;
    const auto size = static_cast<uint32_t>(r.bytes.size());
    if (r.made)
      benchmark::DoNotOptimize(host_->createData(r.tag, &key, r.bytes.data(), size, kVersionCurrent));
    else
      benchmark::DoNotOptimize(host_->saveData(r.tag, &key, r.bytes.data(), size, kVersionCurrent));
  }
  for (const RecordKey& r : deletions) benchmark::DoNotOptimize(host_->deleteData(r.tag, &r.key, kVersionCurrent));
}

void DerivedFloor::RunPieces(const std::function<void()>& besides, Besides at,
                             const std::function<void(size_t)>& afterPiece) const {
  host_->startEdit(u"Floor", kVersionCurrent);
  for (size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& piece = pieces_[k];
    Reads(piece);
    Records(piece.timingRecords, piece.timingDeletions);
    Frames(piece);
    const bool last = k + 1 == pieces_.size();
    if (besides && last && at == Besides::BeforeRecords) besides();
    Records(piece.records, piece.deletions);
    if (besides && last && at == Besides::Last) besides();
    if (afterPiece) afterPiece(k);
  }
  host_->endEdit(kVersionCurrent);
}

void DerivedFloor::Run(const std::function<void()>& besides, Besides at) const { RunPieces(besides, at, nullptr); }

namespace {

template <typename Of>
int Sum(const auto& pieces, Of of) {
  int sum = 0;
  for (const auto& piece : pieces) sum += of(piece);
  return sum;
}

}  // namespace

int DerivedFloor::FramesRead() const {
  return Sum(pieces_, [](const Piece& p) { return static_cast<int>(p.recording.frames.size()); });
}
int DerivedFloor::RecordsRead() const {
  return Sum(pieces_, [](const Piece& p) { return static_cast<int>(p.recording.records.size()); });
}
int DerivedFloor::FramesWritten() const {
  return Sum(pieces_, [](const Piece& p) { return static_cast<int>(p.cells.size()); });
}
int DerivedFloor::EntriesInserted() const {
  return Sum(pieces_, [](const Piece& p) { return p.inserted; });
}
int DerivedFloor::EntriesDeleted() const {
  return Sum(pieces_, [](const Piece& p) { return p.deleted; });
}
int DerivedFloor::RecordsSaved() const {
  return Sum(pieces_, [](const Piece& p) {
    const auto saved = [](const RecordOutput& r) { return !r.made; };
    return static_cast<int>(std::count_if(p.records.begin(), p.records.end(), saved) +
                            std::count_if(p.timingRecords.begin(), p.timingRecords.end(), saved));
  });
}
int DerivedFloor::RecordsMade() const {
  return Sum(pieces_, [](const Piece& p) {
    const auto made = [](const RecordOutput& r) { return r.made; };
    return static_cast<int>(std::count_if(p.records.begin(), p.records.end(), made) +
                            std::count_if(p.timingRecords.begin(), p.timingRecords.end(), made));
  });
}
int DerivedFloor::RecordsDeleted() const {
  return Sum(pieces_, [](const Piece& p) { return static_cast<int>(p.deletions.size() + p.timingDeletions.size()); });
}

void DerivedFloor::Count(benchmark::State& state) const {
  state.counters["frames_read"] = FramesRead();
  state.counters["records_read"] = RecordsRead();
  state.counters["frames_written"] = FramesWritten();
  state.counters["records_written"] = RecordsSaved() + RecordsMade() + RecordsDeleted();
  state.counters["entries_inserted"] = EntriesInserted();
  state.counters["entries_deleted"] = EntriesDeleted();
  state.counters["floor_unlike_tool"] = Unlike();
  long loads = 0, saves = 0, reads = 0, writes = 0;
  for (const Piece& piece : pieces_) {
    loads += piece.recording.frameLoads;
    saves += piece.recording.frameSaves;
    reads += piece.recording.recordReads;
    writes += piece.recording.recordWrites;
  }
  state.counters["tool_frame_loads"] = static_cast<double>(loads);
  state.counters["tool_frame_saves"] = static_cast<double>(saves);
  state.counters["tool_record_reads"] = static_cast<double>(reads);
  state.counters["tool_record_writes"] = static_cast<double>(writes);
  if (Pieces() > 1) state.counters["floor_pieces"] = Pieces();
}

}  // namespace qdbench
