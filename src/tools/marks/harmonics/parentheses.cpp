/*
 * Encloses one note in parentheses by assigning two articulations to its entry, after sizing the
 * notehead when the size is positive. Both definitions depend on the size and on the host's
 * music-font layout, and pass through the caller's cache when there is one. Notehead records are
 * saved or added here, while the entry's flag changes only in the caller's frame.
 */
#include "tools/marks/harmonics/parentheses.h"

#include <cstdint>

#include "host/articulations.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/noteheads_accidentals.h"

namespace {

constexpr uint16_t kParenthesisFlags = 144;
constexpr int kParenthesisSize = 24;       // size at 100 %
constexpr int kLeftOffset = -24;
constexpr int kRightOffset = 19;           // at 100 %
constexpr int kAccidentalRoomStandard = -28;
constexpr int kAccidentalRoom = -33;

// The product is taken in 64 bits and the division truncates toward zero: 75 percent of 19 gives
// 14, of -28 gives -21.
int16_t Percent(int64_t size, int value) { return static_cast<int16_t>(size * value / 100); }

// A parenthesis definition of `size` percent; everything not set is 0.
EDTArticulationDefinition2012 Parenthesis(bool left, int size, bool standard) {
  EDTArticulationDefinition2012 d{};
  d.mainChar = d.altChar = left ? (standard ? 0xE0F5 : '(') : (standard ? 0xE0F6 : ')');
  d.size = d.altSize = Percent(size, kParenthesisSize);
  d.flags = kParenthesisFlags;
  // Only the right offset scales with the size; the left one stays at -24.
  d.mainHOffset = d.altHOffset = left ? static_cast<int16_t>(kLeftOffset) : Percent(size, kRightOffset);
  d.mainVOffset = d.altVOffset = Percent(size, standard ? -1 : -8);
  return d;
}

// The note's notehead, when it has no size yet, midway between `size` and 100.
void SizeNotehead(EXENTRY& entry, int16_t noteID, int size) {
  EDTNoteheadMods2002 mod{};
  short inci = 0;
  const bool found = fx_loadnoteheadmod(entry.entryNumber, noteID, mod, inci, kTagNoteheadMods);
  if (!found) {
    mod = EDTNoteheadMods2002{};
    mod.noteID = noteID;
  }
  // Halfway to 100, so a size of 70 gives 85; a size already in the record stays.
  if (mod.sizePercent == 0) mod.sizePercent = static_cast<int16_t>(100 - (100 - int64_t{size}) / 2);
  // A loaded record goes back to its own inci, since adding it would give the note a second one.
  if (found)
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
  else
    fx_addnoteheadmod(entry.entryNumber, mod, kTagNoteheadMods);
  entry.flags |= kEntryHasNoteDetails;
}

}  // namespace

bool MakeParentheses(int staff, int measure, EXENTRY& entry, int size, int noteIndex, ParenthesisDefinitions* known) {
  if (noteIndex < 0 || noteIndex >= entry.noteCount || noteIndex >= kMaxNotesPerEntry) return true;
  const int16_t noteID = entry.notes[noteIndex].noteID;
  if (noteID == 0) return true;
  if (size > 0) SizeNotehead(entry, noteID, size);

  const bool standard = Host.GUsingStandardMusicFontLayout;
  ParenthesisDefinitions found{size, standard, 0, 0};
  // Cached numbers serve only the same size and layout; otherwise the new pair replaces them.
  if (known != nullptr && known->size == size && known->standard == standard && known->left != 0) found = *known;
  if (found.left == 0) {
    found.left = FindOrCreateArticulation(Parenthesis(true, size, standard));
    found.right = FindOrCreateArticulation(Parenthesis(false, size, standard));
    if (known != nullptr) *known = found;
  }
  const int room = NoteHasAcci(staff, measure, entry.entryNumber, noteIndex)
                       ? Percent(size, standard ? kAccidentalRoomStandard : kAccidentalRoom)
                       : 0;
  AddArticulation(entry, found.left, room, 0);
  AddArticulation(entry, found.right, 0, 0);
  return true;
}
