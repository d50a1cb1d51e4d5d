// Noteheads of single notes, whether notes show accidentals, and the
// comparison of chord suffix records.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// Gives note `index` of the entry the notehead character (creating its
// notehead record when it has none) and marks the entry as having note
// details. Returns the entry; the caller saves the frame.
EXENTRY ChangeNotehead(EXENTRY& entry, int index, uint32_t character);

// Whether note `index` of the entry shows an accidental, as Finale lays it
// out; false when Finale cannot measure the entry.
bool NoteHasAcci(int staff, int measure, int32_t entryNumber, int index);
// Whether any of its first `noteCount` notes does.
bool AnyNoteHasAcci(int staff, int measure, int32_t entryNumber, int noteCount);

// Equal in character and in the fields at bytes 6..14, and, unless
// `ignoreHOffset`, in the field at byte 4.
bool ChordSuffixEqual(EDTChordSuffix2012 a, EDTChordSuffix2012 b, bool ignoreHOffset);
