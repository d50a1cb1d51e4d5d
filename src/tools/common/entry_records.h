// The records Finale keeps under an entry's number, and those of one of its
// notes (under the entry's number, naming the note by its ID at byte 0): every
// kind in one table with where it goes when a tool gives an entry's notes to
// other entries (Explode to Layers, Smart Split Point), a copy of one entry's
// records read before the tool takes the entry apart, and their writing onto
// the entries that take its notes. Where each kind goes:
//   - a note's own (noteheads, accidental changes, ties, playback data,
//     cross-staff details): with each copy of its note, under the copy's ID;
//   - the entry's as a whole (articulations, its size, secondary beam breaks,
//     beam extensions): with each entry that takes notes of it; a rest's with
//     the entry that takes its place first, and a rest's articulations with
//     each note that comes to sound in its time (one note may fill several
//     rests); an entry shows an articulation once, and what a note brings
//     stands before what the rest it fills held;
//   - its rhythm (tuplets): with every entry made of it;
//   - what is printed once for the entry (lyrics with their layout, chord
//     symbols): with the one entry that takes its place, so that a syllable
//     is never doubled;
//   - a smart shape attached to the entry (its entry mark and the end of the
//     shape there): the end follows the note it names, or, naming none, the
//     entry that takes the place (or the one the tool chooses so that the
//     shape's two ends stay together), so that a slur is never doubled;
//   - stems and beams (stem and beam details, beam adjustments): nowhere, the
//     entry that gets the notes decides them anew.
// A flag of the entry that announces a kind is set on an entry only where
// records of that kind are (for the ties' records, the tie alterations' flag
// the tools that reset ties read, though Finale shows them without it); a
// record whose flag is clear on its entry is one Finale does not show, and no
// copy of it is made (an entry mark is shown by its shape, which names the
// entry).
//
// A tool that takes notes out of a chord drops the records of the notes gone
// (DropRecordsOfNotesGone); one whose entry takes another's note over in
// place of its own hands the note's records over (HandOverNote).
//
// Finale keeps expressions by measure and position, not by entry: they stand
// where they are whatever the entries do.
#pragma once

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Where a kind of record goes when an entry's notes go to other entries.
enum class RecordGoes : uint8_t {
  WithTheNote,    // onto each copy of its note, under the copy's ID
  WithTheEntry,   // onto each entry that takes notes of it
  WithTheRhythm,  // onto every entry made of it
  Once,           // onto the entry that takes its place
  WithTheShape,   // an entry mark: with the end of its shape (see above)
  Nowhere,        // decided anew by the entry that gets the notes
};

// How a kind is keyed: under the entry's number and an inci, or as the
// lyric detail of the entry ('dtLE': detail 0, entry number, inci 0).
enum class RecordKeyedBy : uint8_t { EntryAndInci, LyricDetail };

struct EntryRecordKind {
  EXTAG tag;
  RecordKeyedBy key;
  uint32_t flag;   // the entry flag that announces it; 0: always shown
  uint16_t flag2;  // the same in the second flag word
  RecordGoes goes;
};

// Every kind Finale keys by an entry's number, in one table.
std::span<const EntryRecordKind> EntryRecordKinds();
// Clears every flag of the entry that announces a kind of the table: an
// entry made of another that took none of its records.
void ClearAnnouncingFlags(EXENTRY& entry);
// Sets on `to` each flag of `flags` and `flags2` (an entry's two flag words)
// that announces a kind of the table: an entry that takes another's number,
// and so every record the document keeps under it.
void CopyAnnouncingFlags(uint32_t flags, uint16_t flags2, EXENTRY& to);

// Which kinds the document holds any record of; asked once a run, so that a
// document without a kind is never searched for it entry by entry.
class EntryRecordKindsHeld {
 public:
  static EntryRecordKindsHeld Ask();
  bool Holds(size_t kind) const { return kind < held_.size() && held_[kind]; }
  bool Any() const { return any_; }
  // Whether it holds a note's own records or the marks of smart shapes, which
  // may name notes.
  bool AnyNamingNotes() const { return namingNotes_; }

 private:
  std::vector<bool> held_;
  bool any_ = false;
  bool namingNotes_ = false;
};

// A note of an entry that takes notes of another: its own ID, and the ID of
// the note it copies there.
struct NoteCopy {
  int16_t copy = 0;
  int16_t source = 0;
};

// What one entry takes of the records of an entry whose notes it gets.
struct EntryShare {
  bool rhythm = false;      // the tuplets
  bool wholeEntry = false;  // what belongs to the entry as a whole
  bool once = false;        // what is printed once, and the ends of shapes that name no note
  // Of what belongs to the entry as a whole, the articulations alone: what a
  // note shows of a rest it fills besides the one whose place it takes.
  bool articulations = false;
  // The entry was a rest that the notes fill: its syllables of a line the
  // entry's syllables are on give way to those (with `once`).
  bool overRest = false;
  // The notes (by their IDs in the source) whose shape ends it takes.
  std::vector<int16_t> shapeNotes;
  // Set where the tool places the ends that name no note shape by shape (so
  // that the two ends of a shape stay together): the shapes whose such ends
  // it takes; `once` then speaks for what is printed once alone.
  std::optional<std::vector<int>> noteLessEnds;
};

// The records of one entry, read while it stands.
class EntryRecords {
 public:
  // Reads every record of the kinds the document holds under the entry,
  // those its flags leave unshown too (they are never copied, only erased),
  // and the ends of the shapes its entry marks name that stand on it.
  void Read(const EXENTRY& entry, const EntryRecordKindsHeld& held);
  void Clear();
  bool Empty() const { return records_.empty(); }
  int32_t Entry() const { return entry_; }

  // The note of the entry a copy copies: the one of the same ID, else the one
  // of the same pitch; 0 when none.
  int16_t SourceOf(const EXNOTE& copy) const;
  // Whether a shape standing on the entry names one of its notes.
  bool ShapesNameNotes() const;
  // The notes the shapes on the entry name, each once.
  std::vector<int16_t> NotesNamedByShapes() const;
  // An end of a shape standing on the entry: the shape, and the note of the
  // entry it names (0 where it names none the entry holds).
  struct StandingEnd {
    int shape = 0;
    int16_t note = 0;
  };
  // Every end of a shape standing on the entry, both of one that starts and
  // ends there.
  std::vector<StandingEnd> StandingEnds() const;
  // Whether the lyrics the entry holds would find their lines free on the
  // entry `target`: it holds no syllable of the same kind and text.
  bool LyricsFit(int32_t target) const;

  // The flags of `target` for what it takes, its notes copying `notesHeld`
  // (IDs in the source): each flag that announces what it takes is set;
  // with `onlyWhatItTakes` every other announcing flag is cleared.
  void Announce(EXENTRY& target, const EntryShare& share, std::span<const int16_t> notesHeld,
                bool onlyWhatItTakes) const;
  // Writes onto `target` (saved: it has its number and its notes their IDs),
  // which stands in `staff` and `measure`, what `share` gives it; `copies`
  // names the notes that copy the entry's. A record of the entry as a whole
  // or printed once that `target` already holds is not written again, nor an
  // articulation of a definition it holds, wherever placed; with `overRest`,
  // a syllable `target` holds of a line the entry's syllables are on goes
  // first, and the records of the entry as a whole it held as a rest follow
  // those it takes (the note's own articulations stand nearest to it).
  void Write(const EXENTRY& target, int staff, int measure, const EntryShare& share,
             std::span<const NoteCopy> copies) const;

  // Erases every record read, from the entry: it goes.
  void EraseAll() const;
  // Erases from the entry what left it: the records of the notes `notesLeft`
  // (and the ends of shapes that name them), and what `left` says of the
  // rest. A shape's entry mark goes when none of its ends stays.
  void Erase(const EntryShare& left, std::span<const int16_t> notesLeft) const;
  // Clears each announcing flag of `entry` whose records all left it so.
  void KeepFlagsOfWhatStays(EXENTRY& entry, const EntryShare& left, std::span<const int16_t> notesLeft) const;

 private:
  struct Record {
    uint8_t kind = 0;
    bool shown = false;  // the entry's flags announce it
    int16_t note = 0;    // a note's own record: the note it names
    int shapeEnd = -1;   // an entry mark with a shape standing on the entry: its index in shapes_
    std::vector<uint8_t> bytes;
  };
  struct ShapeEnd {
    int shape = 0;
    bool start = false;  // which of its ends stand on the entry
    bool end = false;
    int16_t startNote = 0;  // the notes they name there, 0 for none
    int16_t endNote = 0;
  };
  struct SourceNote {
    int16_t id = 0;
    int16_t displacement = 0;
    int16_t alteration = 0;
  };

  bool Holds(int16_t note) const;
  // Erases from `target` its syllables of each line the entry's shown
  // syllables are on.
  void GiveWayToLines(int32_t target) const;
  // How many records of each kind of the entry as a whole that goes with
  // `share` `target` holds (-1 for the others).
  std::vector<int> HeldOfWhatGoes(int32_t target, const EntryShare& share) const;
  // Whether the end of `shape` naming `note` goes with `share`.
  bool TakesEnd(const EntryShare& share, int shape, int16_t note) const;
  bool Goes(const Record& r, const EntryShare& share, std::span<const int16_t> notes) const;
  // Whether the record leaves the entry when `left` and the notes `notesLeft`
  // go: an entry mark only when none of its shape's ends stays.
  bool Leaves(const Record& r, const EntryShare& left, std::span<const int16_t> notesLeft) const;
  void WriteShapeEnd(const ShapeEnd& e, const Record& mark, const EXENTRY& target, int staff, int measure,
                     const EntryShare& share, std::span<const NoteCopy> copies) const;

  int32_t entry_ = 0;
  uint32_t flags_ = 0;
  uint16_t flags2_ = 0;
  std::vector<SourceNote> notes_;
  std::vector<Record> records_;
  std::vector<ShapeEnd> shapes_;
};

// Whether the notes of the entry may carry records of their own: its flags
// announce noteheads, accidental changes, playback data or tie alterations,
// or cross it to another staff. A tool that takes notes out of many
// entries asks it before, and drops the records of the notes gone only where
// it says so, or where the document holds shapes attached to entries (they
// may name the notes).
// The flags that say so, for a look at the flags of many entries or'ed.
inline constexpr uint32_t kEntryNoteRecordFlags =
    kEntryHasNoteDetails | kEntryHasPerformanceData | kEntryHasTieAlterations | kEntryCrossStaffA;
inline bool MayHoldNoteRecords(const EXENTRY& entry) { return (entry.flags & kEntryNoteRecordFlags) != 0; }
// The records of notes an entry no longer holds (a rest holds none) leave
// with them, and the ends of shapes that named them name none (the shape
// stays on the entry itself): a tool that takes notes out of a chord calls
// it on the entry as it stands, so that no record of a note that went, and
// no shape, lands on another note. An entry left holding no note keeps no
// flag that announces notes' own records (note details, but where a changed
// size of the entry stays; performance data; tie alterations). With
// `kindsHeld` (asked once a run), only the kinds the document holds are
// looked for.
void DropRecordsOfNotesGone(EXENTRY& entry, const EntryRecordKindsHeld* kindsHeld = nullptr);
// An entry takes over a note of another entry in its place (`to` stands in
// the staff and measure of `from`), and holds it as its note `toNote` instead
// of every note it held: the own records of the notes it held go, and the
// ends of shapes that named them name none; the note's own records (those
// the flags of `from` show) and the ends of shapes that name it leave `from`
// for `toNote`, and `to` gets the flags that announce them. With `fromNote`
// 0 (a rest takes the place) nothing comes over. Both entries have their
// numbers; `to` is saved afterwards.
void HandOverNote(const EXENTRY& from, int16_t fromNote, EXENTRY& to, int16_t toNote);
