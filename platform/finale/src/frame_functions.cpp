// FX_LoadTGF, FX_SaveTGF, FX_FreeTGF, FX_InsertEXENTRY, FX_DeleteEXENTRY,
// FX_GetTGFDuration: frames are independent copies of a cell's entries.
#include "entry_cells.h"
#include "fx_impl.h"
#include "pitch_rules.h"
#include "run_recording.h"
#include "score_queries.h"

#include <stdexcept>

namespace finale_standin::fx {
namespace {

detail::FrameBox& BoxOf(EXTGF2005a* frame) {
  auto it = detail::S().frames.find(frame);
  if (!frame || it == detail::S().frames.end())
    throw std::logic_error("stand-in: a frame that FX_LoadTGF did not hand out (or that was freed)");
  return *it->second;
}

void SyncHeader(detail::FrameBox& box) {
  box.header.entries = box.entries.empty() ? nullptr : box.entries.data();
  box.header.entryCount = static_cast<int16_t>(box.entries.size());
}

// The caller may have lowered the count (0 empties the layer); a count above
// the array is a fault of the caller.
bool TrimToHeaderCount(detail::FrameBox& box) {
  const int16_t count = box.header.entryCount;
  if (count < 0 || static_cast<size_t>(count) > box.entries.size()) return false;
  box.entries.resize(static_cast<size_t>(count));
  return true;
}

// Finale may respell the notes that follow a deletion. The stand-in does so by
// one rule: every note raised by the alteration +1 is written on the next
// letter up at the same pitch (C sharp becomes D flat, E sharp F natural).
void RespellRaisedNotes(detail::FrameBox& box, size_t from) {
  const uint16_t key = GetKeySig(box.header.measure, box.header.staff, 0, 0, kVersionCurrent);
  for (size_t i = from; i < box.entries.size(); ++i) {
    EXENTRY& entry = box.entries[i];
    const int notes = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
    for (int n = 0; n < notes; ++n) {
      EXNOTE& note = entry.notes[n];
      if (note.alteration != 1) continue;
      const int displacement = note.displacement;
      const int pitch = detail::MidiOf(displacement, 1, key);
      note.displacement = static_cast<int16_t>(displacement + 1);
      note.alteration = static_cast<int16_t>(pitch - detail::MidiOf(displacement + 1, 0, key));
    }
  }
}

// A rest that the reduction may merge: a plain value (a power of two up to a
// half) that is its own actual duration, neither grace note, hidden nor the
// start of a tuplet.
bool MergeableRest(const EXENTRY& e) {
  constexpr int32_t kLongestMerged = 2048;
  const uint32_t excluded = kEntryHasNotes | kEntryGraceNote | kEntryHidden | kEntryHasTuplets;
  return (e.flags & excluded) == 0 && e.duration > 0 && e.duration <= kLongestMerged &&
         (e.duration & (e.duration - 1)) == 0 && e.actualDuration == e.duration;
}

}  // namespace

EXTGF2005a* LoadTGF(uint16_t staffList, int16_t slot, int16_t measure, int16_t layer, int16_t loadOption, EVERSION) {
  int& failIn = detail::S().failFrameLoadIn;
  if (failIn > 0 && --failIn == 0) return nullptr;
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || layer < 0 || layer >= 4) return nullptr;
  const int16_t staff = detail::StaffAtSlot(doc->data, staffList, slot);
  if (!detail::StaffExists(doc->data, staff) || !detail::MeasureSpecOf(doc->data, measure)) return nullptr;
  auto box = std::make_unique<detail::FrameBox>();
  box->doc = doc->id;
  box->entries = detail::LoadCell(doc->data, {staff, measure, layer});
  box->header.staffList = staffList;
  box->header.slot = slot;
  box->header.staff = staff;
  box->header.measure = measure;
  box->header.layer = layer;
  box->header.loadOption = loadOption;
  SyncHeader(*box);
  EXTGF2005a* frame = &box->header;
  detail::S().frames.emplace(frame, std::move(box));
  if (detail::RunRecorder* recorder = detail::S().recording.get()) recorder->FrameLoaded(*frame);
  return frame;
}

FXBOOL SaveTGF(EXTGF2005a* frame, EVERSION) {
  detail::FrameBox& box = BoxOf(frame);
  detail::Document* doc = detail::FindDocument(box.doc);
  if (!doc || !TrimToHeaderCount(box)) return 0;
  if (detail::RunRecorder* recorder = detail::S().recording.get()) recorder->CellSaved(box.header);
  // The copy gets the numbers and positions given (a malformed frame is
  // refused before anything changes).
  if (!detail::StoreCell(doc->data, {box.header.staff, box.header.measure, box.header.layer}, box.entries,
                         detail::GivenNumbers::Renumber, &box.deleted))
    return 0;
  box.deleted.clear();
  SyncHeader(box);
  return 1;
}

void FreeTGF(EXTGF2005a* frame, EVERSION) {
  if (detail::S().frames.erase(frame) == 0)
    throw std::logic_error("stand-in: a frame that FX_LoadTGF did not hand out (or that was freed)");
}

FXBOOL InsertEXENTRY(EXTGF2005a* frame, int16_t index, int16_t count, EVERSION) {
  detail::FrameBox& box = BoxOf(frame);
  if (!TrimToHeaderCount(box)) return 0;
  if (index < 0 || static_cast<size_t>(index) > box.entries.size() || count < 0 ||
      box.entries.size() + static_cast<size_t>(count) > INT16_MAX)
    return 0;
  box.entries.insert(box.entries.begin() + index, static_cast<size_t>(count), EXENTRY{});
  SyncHeader(box);
  return 1;
}

FXBOOL DeleteEXENTRY(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION) {
  detail::FrameBox& box = BoxOf(frame);
  if (!TrimToHeaderCount(box)) return 0;
  if (first < 0 || count < 0 || static_cast<size_t>(first) + static_cast<size_t>(count) > box.entries.size()) return 0;
  for (int16_t i = first; i < first + count; ++i) {
    const EXENTRY& leaving = box.entries[static_cast<size_t>(i)];
    const int32_t number = leaving.entryNumber;  // copied out: the field may be misaligned
    box.deleted[number] = leaving;
  }
  box.entries.erase(box.entries.begin() + first, box.entries.begin() + first + count);
  RespellRaisedNotes(box, static_cast<size_t>(first));
  SyncHeader(box);
  return 1;
}

// Finale's own simplification of a frame's rhythm, by one rule: two
// neighbouring rests of the same voice and the same plain value become one
// rest of twice the value (the first keeps its number), again and again from
// the frame's start until no such pair is left. Every call is logged.
FXBOOL ReduceEntries(EXTGF2005a* frame, int16_t, EVERSION) {
  detail::FrameBox& box = BoxOf(frame);
  if (!TrimToHeaderCount(box)) return 0;
  const int before = static_cast<int>(box.entries.size());
  for (size_t i = 0; i + 1 < box.entries.size();) {
    EXENTRY& first = box.entries[i];
    const EXENTRY& second = box.entries[i + 1];
    if (MergeableRest(first) && MergeableRest(second) && first.duration == second.duration &&
        (first.flags & kEntryVoice2) == (second.flags & kEntryVoice2)) {
      first.duration = static_cast<int16_t>(first.duration * 2);
      first.actualDuration = first.duration;
      box.entries.erase(box.entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      // Pairs before i - 1 were not mergeable and did not change.
      i = i > 0 ? i - 1 : 0;
    } else {
      ++i;
    }
  }
  SyncHeader(box);
  detail::S().reducedFrames.push_back(
      {box.header.staff, box.header.measure, box.header.layer, before, static_cast<int>(box.entries.size())});
  return 1;
}

// Recorded only: the callers have cut their music at the barlines.
FXBOOL RebarRegion(const EREGION* region, int32_t option1, int16_t option2, int16_t option3, int16_t option4,
                   EVERSION) {
  if (region == nullptr || detail::CurrentOrNull() == nullptr) return 0;
  detail::S().rebarCalls.push_back({*region, option1, option2, option3, option4});
  return 1;
}

int32_t GetTGFDuration(EXTGF2005a* frame, EVERSION) {
  detail::FrameBox& box = BoxOf(frame);
  const int16_t count = box.header.entryCount;
  if (count < 0 || static_cast<size_t>(count) > box.entries.size()) return 0;
  return detail::VoiceOneDuration(box.entries.data(), count);
}

}  // namespace finale_standin::fx

namespace finale_standin {

void FailFrameLoadAtCall(int k) { detail::S().failFrameLoadIn = k > 0 ? k : 0; }

}  // namespace finale_standin
