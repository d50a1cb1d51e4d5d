// Entry-detail records that belong to single notes (playback data, accidental
// and notehead modifications), lined up with the entry's notes: element i
// belongs to note i (counted from the lowest), so a record can travel with
// its note while a tool rebuilds the notes.
#pragma once

#include <finale_plugin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/fx_records.h"

// Record: a host record whose int16 at byte 0 is the note ID of its note.
template <typename Record, EXTAG Tag, bool ExplicitVersion>
class NoteDetailVector : public std::vector<Record> {
 public:
  // Appends one element per note, zero but for the note ID, and fills those
  // for which Finale holds a record (incis 0 .. 2 x notes - 1, up to the
  // first missing one). A record naming no note of the entry is dropped.
  void Load(const EXENTRY& entry) {
    const int notes = NoteCount(entry);
    const size_t first = this->size();
    for (int n = 0; n < notes; ++n) {
      Record element{};
      std::memcpy(&element, &entry.notes[n].noteID, sizeof(int16_t));
      this->push_back(element);
    }
    for (int inci = 0; inci < 2 * notes; ++inci) {
      Record loaded{};
      if (!LoadOne(entry.entryNumber, inci, loaded)) break;
      const int16_t id = NoteIdOf(loaded);
      const auto match = std::find_if(this->begin() + static_cast<std::ptrdiff_t>(first), this->end(),
                                       [id](const Record& r) { return NoteIdOf(r) == id; });
      if (match != this->end()) *match = loaded;
    }
  }

  // Writes element i as the entry's record at inci i for every note i; true
  // when Finale took every record (and there was at least one to write).
  bool Save(const EXENTRY& entry) const {
    const int notes = std::min<int>(NoteCount(entry), static_cast<int>(this->size()));
    bool saved = notes > 0;
    for (int n = 0; n < notes; ++n) saved = SaveOne(entry.entryNumber, n, (*this)[static_cast<size_t>(n)]) && saved;
    return saved;
  }

 private:
  static_assert(sizeof(Record) >= sizeof(int16_t));
  static int NoteCount(const EXENTRY& entry) { return std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry); }
  static int16_t NoteIdOf(const Record& r) {
    int16_t id = 0;
    std::memcpy(&id, &r, sizeof id);
    return id;
  }
  static bool LoadOne(int32_t entry, int inci, Record& r) {
    if constexpr (ExplicitVersion)
      return fx_loadentrydetailwithversion(Tag, entry, inci, &r, sizeof r, kVersionCurrent);
    else
      return fx_loadentrydetail(Tag, entry, inci, &r, sizeof r);
  }
  static bool SaveOne(int32_t entry, int inci, const Record& r) {
    if constexpr (ExplicitVersion)
      return fx_saveentrydetailwithversion(Tag, entry, inci, &r, sizeof r, kVersionCurrent);
    else
      return fx_saveentrydetail(Tag, entry, inci, &r, sizeof r);
  }
};

using TPerfData = NoteDetailVector<EDTPerformanceData, kTagPerformanceData, false>;
using TAcciMods2012Data = NoteDetailVector<EDTAccidentalMods2012, kTagAccidentalMods, false>;
using TNoteheadMods2012Data = NoteDetailVector<EDTNoteheadMods2012, kTagNoteheadMods, true>;
