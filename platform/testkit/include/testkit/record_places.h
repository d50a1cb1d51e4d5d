// Where the records Finale keeps under entry numbers stand in the current
// document of the stand-in Finale, as a reader of the music finds them: the
// cell, the entry's place in it and, for a note's own record, the note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// "staff S layer L m M entry I": the cell that holds the entry and its index
// there (from 0); "no entry" for a number no cell holds.
std::string EntryPlace(int32_t entry);
// The pitch of the entry's note with this ID ("c4"), as the measure's key
// writes it; "no note" when the entry holds none of that ID (a rest holds
// none).
std::string NoteOf(int32_t entry, int16_t id);
// Every record of an entry-keyed tag, one line each, sorted: its entry's
// place, the note it names by the ID at byte 0 when `namesNote`, then " =" and
// the byte at `shown` in hex, which tells the records of a tag apart
// ("staff 1 layer 2 m1 entry 0 c4 =cf").
std::vector<std::string> RecordPlaces(uint32_t tag, bool namesNote, size_t shown);
// The ends of an entry-attached smart shape: each end's entry place, and the
// note it names when it names one ("staff 1 layer 1 m1 entry 0 c4 .. staff 1
// layer 1 m2 entry 0"; "no note" for an ID its entry holds no note of); "no
// shape" for a number no shape holds.
std::string ShapeEnds(int number);
// Every smart shape of the current document, in number order: its type and
// where it stands, as ShapeEnds for a shape attached to entries ("slur staff
// 3 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1"), by staff, measure
// and position otherwise ("crescendo staff 2 m1 0 .. staff 2 m2 2048").
std::vector<std::string> ShapePlaces();
// The same, each with the height of its start where it has one ("slur staff
// 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1 height -40"): two
// shapes of a kind on the same notes are told apart.
std::vector<std::string> ShapePlacesAndHeights();
// Every way the shapes attached to entries and the entries' marks of them
// ('edEx') disagree, one line each: a shape naming an entry no cell holds, an
// end whose entry holds no mark of its shape, a mark naming no shape that
// stands on its entry. Empty when they agree.
std::vector<std::string> ShapeFaults();

}  // namespace testkit
