/*
 * Edits and queries entries held in memory, and repairs stored tie and link records through the
 * fx_ record calls. The record functions share one pattern: load, compare or change, then save. A
 * failed load ends the work, except in FreezeTies, which creates the record instead.
 * VerifyEntryLink and VerifyEntries both end in VerifyEntry, the one place where next links are
 * written.
 */
#include "host/entry_frames.h"

#include <algorithm>
#include <cstring>

#include "host/fx_records.h"

namespace {

bool IsPlaceholder(const EXENTRY& entry) { return (entry.flags & kEntryPlaceholder) != 0; }

}  // namespace

bool fx_deleteentries(EXTGF2005a* frame, int first, int count) {
  if (frame == nullptr) return false;
  for (int i = first; i < first + count; ++i) {
    // Indices outside the frame are skipped, so with 5 entries, first 3 and count 4 clear entries
    // 3 and 4.
    if (i < 0 || i >= frame->entryCount) continue;
    EXENTRY& entry = frame->entries[i];
    entry.entryNumber = 0;
    entry.flags = 0;
    entry.flags2 = 0;
  }
  return FX_DeleteEXENTRY_PreservingEnharmonics(frame, first, count);
}

int HasOrIgnoreEntry(const EXTGF2005a* frame, int32_t position, int* index) {
  if (frame == nullptr) return kNoEntryAt;
  for (int i = 0; i < frame->entryCount; ++i) {
    const EXENTRY& entry = frame->entries[i];
    // Stopping here relies on the entries being sorted by position.
    if (entry.position > position) return kNoEntryAt;
    // The sum is taken in 64 bits because a position near the 32-bit maximum plus a duration would
    // overflow.
    if (position < static_cast<int64_t>(entry.position) + entry.actualDuration) {
      if (index != nullptr) *index = i;
      return IsPlaceholder(entry) ? kPlaceholderAt : kEntryAt;
    }
  }
  return kNoEntryAt;
}

bool TiedIdenticalEntries(const EXENTRY& a, const EXENTRY& b) {
  if (a.noteCount != b.noteCount) return false;
  if (((a.flags ^ b.flags) & kEntryHasNotes) != 0) return false;
  // The counts are equal here, so one clamped value bounds the reads of both note arrays.
  const int notes = std::clamp<int>(a.noteCount, 0, kMaxNotesPerEntry);
  for (int n = 0; n < notes; ++n) {
    if (a.notes[n].displacement != b.notes[n].displacement) return false;
    if (a.notes[n].alteration != b.notes[n].alteration) return false;
    // The ties of b are not looked at, so a must be the earlier entry of the pair.
    if ((a.notes[n].flags & kNoteTiedForward) == 0) return false;
  }
  return true;
}

void ClearAllNotes(EXENTRY& entry) {
  std::memset(entry.notes, 0, sizeof entry.notes);
  entry.noteCount = 0;
}

void ClearAllNotesExceptOne(EXENTRY& entry) {
  std::memset(&entry.notes[1], 0, sizeof(EXNOTE) * (kMaxNotesPerEntry - 1));
  // The count becomes 1 whatever it was, so slot 0 must already hold the note to keep.
  entry.noteCount = 1;
}

void ClearOneNote(EXNOTE& note) { note = EXNOTE{}; }

void FreezeTies(EXTAG tag, int32_t entry, int16_t noteID, bool up) {
  EDTTieMods mod{};
  short inci = 0;
  const bool found = fx_loadtiealteration(tag, entry, noteID, mod, inci);
  const uint16_t bits = up ? kTieDirectionFrozen : static_cast<uint16_t>(kTieDirectionFrozen | kTieDirection);
  if (found) {
    // The old direction bit is removed first; otherwise a note once frozen down would stay down
    // when frozen up. Other flags survive.
    mod.flags = static_cast<uint16_t>((mod.flags & ~kTieDirection) | bits);
    fx_savetiealteration(tag, entry, mod, inci);
    return;
  }
  EDTTieMods fresh{};
  fresh.noteID = noteID;
  fresh.flags = bits;
  fx_createtiealteration(tag, entry, fresh);
}

void UnfreezeTies(EXTAG tag, int32_t entry, int16_t noteID) {
  EDTTieMods mod{};
  short inci = 0;
  if (!fx_loadtiealteration(tag, entry, noteID, mod, inci)) return;
  constexpr uint16_t kBoth = kTieDirectionFrozen | kTieDirection;
  if ((mod.flags & kBoth) == 0) return;
  mod.flags = static_cast<uint16_t>(mod.flags & ~kBoth);
  fx_savetiealteration(tag, entry, mod, inci);
}

void VerifyEntry(int32_t a, int32_t next) {
  if (next == 0) return;  // nothing to link to: the record need not be read
  EDTEntry record{};
  if (!fx_loadentry(a, record)) return;
  if (record.next == next) return;
  record.next = next;
  fx_saveentry(a, record);
}

void VerifyEntryLink(int32_t a, int32_t b) {
  EDTEntry record{};
  if (!fx_loadentry(b, record)) return;
  // The back link of b must already name a, so a forward link is never made between entries that b
  // does not confirm.
  if (record.previous == a) VerifyEntry(a, b);
}

void VerifyEntries(const EXTGF2005a* frame, int32_t follower) {
  if (frame == nullptr) return;
  // Read once: the links are records, which the loads and saves below
  // change; the frame stays as it is.
  const EXENTRY* const entries = frame->entries;
  const int count = frame->entryCount;
  bool followerInFrame = false;
  for (int i = 0; i < count; ++i) {
    const int32_t number = entries[i].entryNumber;
    // With entries 10, 11, 12 and follower 11, linking 12 to 11 would close a loop, so a follower
    // found here is not linked below.
    followerInFrame = followerInFrame || number == follower;
    if (i + 1 < count) VerifyEntry(number, entries[i + 1].entryNumber);
  }
  if (follower != 0 && !followerInFrame && count > 0) VerifyEntry(entries[count - 1].entryNumber, follower);
}

void LogLayer(const EXTGF2005a*) {}
void LogLayers(EXTGF2005a* const[4]) {}
