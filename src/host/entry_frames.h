// Small operations on loaded entry frames and single entries: deleting runs,
// asking which entry covers a position, clearing notes, comparing tied
// entries, freezing tie directions and repairing the links of stored entry
// records. Nothing here loads, saves or frees a frame.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "host/fx_delete_entries.h"

// Answers of HasOrIgnoreEntry.
constexpr int kNoEntryAt = 0;
constexpr int kEntryAt = 1;                // an ordinary entry covers the position
constexpr int kPlaceholderAt = 0x8001;     // a placeholder entry covers it

// The latest position an entry can have ("no such entry" in searches).
constexpr int32_t kNoPosition = 2147483647;

// Rest flags of every rest the program creates in a frame.
constexpr uint32_t kCreatedRestFlags = kEntryLegal | kEntryFloatingRest;

// Clears the entry number, the entry flags and the second flag word of
// entries first..first+count-1, then deletes them keeping enharmonics.
bool fx_deleteentries(EXTGF2005a* frame, int first, int count);

// Which entry covers `position` (position <= p < position + actual duration,
// zero-length entries never cover). Walks in frame order and gives up at the
// first entry that starts after p. Stores the covering entry's index in
// *index when asked.
int HasOrIgnoreEntry(const EXTGF2005a* frame, int32_t position, int* index = nullptr);

// True when both entries hold the same notes (levels and alterations), both
// or neither have notes, and every note of `a` is tied forward. Two rests
// are identical.
bool TiedIdenticalEntries(const EXENTRY& a, const EXENTRY& b);

void ClearAllNotes(EXENTRY& entry);           // every slot zero, count 0
void ClearAllNotesExceptOne(EXENTRY& entry);  // slots 2..12 zero, count 1
void ClearOneNote(EXNOTE& note);

// Freezes the tie direction of a note's tie start or end ('E\x03Ts' or
// 'E\x03Te'): up clears kTieDirection, down sets it; both set
// kTieDirectionFrozen. Creates the record when the note has none.
void FreezeTies(EXTAG tag, int32_t entry, int16_t noteID, bool up);
// Clears both bits when the note's record exists and holds either.
void UnfreezeTies(EXTAG tag, int32_t entry, int16_t noteID);

// Sets entry a's next-entry link to `next` (not 0) when it differs.
void VerifyEntry(int32_t a, int32_t next);
// VerifyEntry(a, b) when b's previous-entry link is a.
void VerifyEntryLink(int32_t a, int32_t b);
// Links every entry of the frame to its successor; a non-zero `follower`
// that is not in the frame is linked after the frame's last entry.
void VerifyEntries(const EXTGF2005a* frame, int32_t follower);

// Diagnostic hooks; they do nothing.
void LogLayer(const EXTGF2005a* frame);
void LogLayers(EXTGF2005a* const frames[4]);
