// The entries of a document's cells (staff, measure, layer): storing a cell
// numbers new entries and notes, computes positions and keeps the 'eteE' links.
#pragma once

#include "standin_state.h"

#include <cstdint>
#include <map>
#include <vector>

namespace finale_standin::detail {

// Stores `entries` (changed in place: numbers, note IDs, each entry's notes
// lowest first, positions) as the cell's music. A new note (ID 0 or a
// repeated ID) gets one past the highest ID of its entry's notes and, in a
// saved frame, of the IDs the entry's note-detail records name. Returns
// false, storing nothing, when an entry is malformed (note count outside
// 0..12).
// How a positive entry number nobody holds yet is treated: a document being
// built keeps it (numbers above it come next); a frame saved by the plug-in
// gets a fresh number instead, as only numbers the host handed out are its.
enum class GivenNumbers { Keep, Renumber };
// An entry of the cell that is no longer among `entries` leaves the document
// with its 'eteE' record, the smart shapes attached to it (when the edit
// ends: entry_shapes.h) and the detail records its flags announce
// (AnnouncedDetails): the flags it had when it left the frame (`deleted`, by
// number), else the flags stored.
// Each entry's notes are put lowest first (as Finale keeps them), but for a
// cell whose chords are in that order already: the music of a score document
// being opened, which its reader ordered by the same rule (chord_order.h).
enum class ChordOrder { PutLowestFirst, LowestFirstAlready };
bool StoreCell(DocumentData& data, const CellKey& cell, std::vector<EXENTRY>& entries, GivenNumbers given,
               const std::map<int32_t, EXENTRY>* deleted = nullptr,
               ChordOrder chords = ChordOrder::PutLowestFirst);
// Whether a detail record of `tag` leaves the document with an entry of
// these flags: a tag that some flag announces only when that flag is set;
// every other entry-detail tag always.
bool AnnouncedDetail(EXTAG tag, uint32_t flags, uint16_t flags2);
std::vector<EXENTRY> LoadCell(const DocumentData& data, const CellKey& cell);

// The detail records of one note of an entry, kept under the entry's number,
// which name the note by its ID (the 16-bit word at byte 0): noteheads,
// accidental changes, tie starts and ends, playback data, cross-staff details.
inline constexpr EXTAG kNoteDetailTags[] = {kTagNoteheadMods,    kTagAccidentalMods, kTagTieStart,
                                            kTagTieEnd,          kTagPerformanceData, kTagCrossStaffDetail};
bool IsNoteDetailTag(EXTAG tag);

// The tuplets that start on an entry, as Finale nests them: its 'E\x03TP'
// records (incis 0, 1 ... up to the first one missing) whose count, unit,
// inTheTimeOf and referenceUnit are all positive, the outermost first
// (NestOutermostFirst, voice_clock.h). Into `out`, its storage reused.
void EntryTuplets(const RecordStore& records, int32_t entryNumber, std::vector<EDTTuplet2005>& out);

// Times the cell's entries again (actual durations by the timing rule, then
// positions) from the tuplets that stand on them now: for detail records put
// after the cell was stored, as a paste puts those of the entries it numbers.
void RetimeCell(DocumentData& data, const CellKey& cell);

// Positions from the frame order: voice-1 entries follow each other, the
// voice-2 entries after a launching entry start at its position; grace notes
// (actual duration < 1) take no time.
void ComputePositions(std::vector<EXENTRY>& entries);

// The time the voice-1 entries of a frame take.
int32_t VoiceOneDuration(const EXENTRY* entries, int count);

}  // namespace finale_standin::detail
