// Explode to Layers: the voices that take what is printed once for each
// entry of a measure, and the ends of shapes that name no note.
#include "tools/parts/explode_printed_once.h"

#include <algorithm>

namespace {

bool HoldsNotes(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

}  // namespace

int FirstVoiceHolding(std::span<EXTGF2005a* const> voices, size_t k, const EntryRecords& from, int16_t note) {
  for (size_t v = 0; v < voices.size(); ++v) {
    const EXENTRY& e = voices[v]->entries[k];
    for (int n = 0; HoldsNotes(e) && n < e.noteCount; ++n)
      if (from.SourceOf(e.notes[n]) == note) return static_cast<int>(v);
  }
  return -1;
}

bool PrintedOnceVoices::Fits(int v, size_t k) const {
  const Voices& holding = holding_[k];
  return holding.test(static_cast<size_t>(v)) || (holding.none() && written_.test(static_cast<size_t>(v)));
}

int PrintedOnceVoices::OnceVoice(size_t k) const {
  for (int v = 0; k < holding_.size() && v < voices_; ++v)
    if (holding_[k].test(static_cast<size_t>(v))) return v;
  return 0;
}

int PrintedOnceVoices::Beside(int other, size_t k) const {
  return other >= 0 && Fits(other, k) ? other : OnceVoice(k);
}

void PrintedOnceVoices::Plan(std::span<EXTGF2005a* const> voices, const std::vector<bool>& written,
                             std::span<const EntryRecords> records) {
  voices_ = std::min(static_cast<int>(voices.size()), kExplodeMaxVoices);
  written_.reset();
  for (int v = 0; v < voices_ && static_cast<size_t>(v) < written.size(); ++v)
    written_.set(static_cast<size_t>(v), written[static_cast<size_t>(v)]);
  holding_.assign(records.size(), Voices{});
  ends_.clear();
  for (size_t k = 0; k < records.size(); ++k) {
    for (int v = 0; v < voices_; ++v)
      holding_[k].set(static_cast<size_t>(v), HoldsNotes(voices[static_cast<size_t>(v)]->entries[k]));
    for (const EntryRecords::StandingEnd& e : records[k].StandingEnds())
      ends_.push_back({k, e.shape, e.note, e.note != 0 ? FirstVoiceHolding(voices, k, records[k], e.note) : -1});
  }
  // An end naming a note is placed already (where no voice holds its note it
  // is taken as naming none); the others go beside it, or together.
  std::stable_sort(ends_.begin(), ends_.end(), [](const End& a, const End& b) { return a.shape < b.shape; });
  for (size_t i = 0; i < ends_.size();) {
    size_t j = i + 1;
    while (j < ends_.size() && ends_[j].shape == ends_[i].shape) ++j;
    End& a = ends_[i];
    if (j - i >= 2) {
      // Both ends in the measure.
      End& b = ends_[i + 1];
      if (a.voice >= 0 || b.voice >= 0) {
        if (a.voice < 0) a.voice = Beside(b.voice, a.entry);
        if (b.voice < 0) b.voice = Beside(a.voice, b.entry);
      } else {
        for (int v = 0; v < voices_ && a.voice < 0; ++v)
          if (Fits(v, a.entry) && Fits(v, b.entry)) a.voice = b.voice = v;
        if (a.voice < 0) {
          a.voice = OnceVoice(a.entry);
          b.voice = OnceVoice(b.entry);
        }
      }
    } else if (const auto other = earlier_.find(a.shape); other != earlier_.end()) {
      // Its other end is placed: this one follows where it can.
      if (a.voice < 0) a.voice = Beside(other->second, a.entry);
      earlier_.erase(other);
    } else {
      // Its other end comes later (or stands outside the music exploded).
      if (a.voice < 0) a.voice = OnceVoice(a.entry);
      earlier_[a.shape] = a.voice;
    }
    i = j;
  }
  std::stable_sort(ends_.begin(), ends_.end(), [](const End& a, const End& b) { return a.entry < b.entry; });
}

std::vector<int> PrintedOnceVoices::NoteLessEnds(size_t k, int v) const {
  std::vector<int> shapes;
  const auto first = std::partition_point(ends_.begin(), ends_.end(), [k](const End& e) { return e.entry < k; });
  for (auto e = first; e != ends_.end() && e->entry == k; ++e)
    if (e->note == 0 && e->voice == v) shapes.push_back(e->shape);
  return shapes;
}
