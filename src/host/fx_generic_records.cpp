// Generic record access: the caller names the tag, the key fields and the size.
#include <cstring>

#include "host/fx_records.h"
#include "host/record_keys.h"

namespace {

// Compared with the low 16 bits of a cmper, so -1 (0xFFFFFFFF & 0xFFFF = 65535) asks for a new
// number just as 65535 does.
constexpr int kNewCmperRequest = 0xFFFF;  // cmper asking Finale for a new number

// A negative size is refused before Finale sees it.
bool Load(EXTAG tag, EDataID key, void* buffer, int size, EVERSION version) {
  // Cast to uint32_t, a size of -1 would become a capacity of 4294967295 and no longer bound what
  // is written to the buffer.
  if (size < 0) return false;
  auto capacity = static_cast<uint32_t>(size);
  // Key and capacity are local copies, so whatever the call writes to them ends here: callers
  // learn neither a changed key nor the record's size.
  return FX_LoadEData(tag, &key, buffer, &capacity, version) != 0;
}

bool Save(EXTAG tag, EDataID key, const void* buffer, int size, EVERSION version) {
  if (size < 0) return false;
  return FX_SaveEData(tag, &key, buffer, static_cast<uint32_t>(size), version) != 0;
}

// The key comes by reference because Finale puts the numbers it assigned into it; the callers copy
// the fields they report out of it. A negative size leaves the key as the caller built it.
bool Create(EXTAG tag, EDataID& key, const void* buffer, int size, EVERSION version) {
  if (size < 0) return false;
  return FX_CreateEData(tag, &key, buffer, static_cast<uint32_t>(size), version) != 0;
}

bool Delete(EXTAG tag, EDataID key, EVERSION version) { return FX_DeleteEData(tag, &key, version) != 0; }

}  // namespace

// ---- other -----------------------------------------------------------------------
bool fx_loadother(EXTAG tag, int cmper, int inci, void* buffer, int size) {
  return Load(tag, OtherKey(cmper, inci), buffer, size, kVersionCurrent);
}

bool fx_loadotherwithversion(EXTAG tag, int cmper, int inci, void* buffer, int size, EVERSION version) {
  return Load(tag, OtherKey(cmper, inci), buffer, size, version);
}

bool fx_saveother(EXTAG tag, int cmper, int inci, const void* buffer, int size) {
  return Save(tag, OtherKey(cmper, inci), buffer, size, kVersionCurrent);
}

bool fx_deleteother(EXTAG tag, int cmper, int inci) { return Delete(tag, OtherKey(cmper, inci), kVersionCurrent); }

bool fx_createother(EXTAG tag, int& cmper, int& inci, const void* buffer, int size) {
  return fx_createotherwithversion(tag, cmper, inci, buffer, size, kVersionCurrent);
}

bool fx_createotherwithversion(EXTAG tag, int& cmper, int& inci, const void* buffer, int size, EVERSION version) {
  // A new number starts a new list: its first record is inci 0.
  if ((cmper & 0xFFFF) == kNewCmperRequest) inci = 0;
  EDataID key = OtherKey(cmper, inci);
  const bool created = Create(tag, key, buffer, size, version);
  // Copied back on failure too, so a caller must go by the result: a cmper of -1 with a refused
  // size comes back as 65535, with inci 0.
  cmper = key.other.cmper;
  inci = key.other.inci;
  return created;
}

bool fx_nextother(EXTAG tag, int& cmper, int& inci, void* buffer, int size) {
  // Returns before a key is built, so a refused size leaves cmper and inci untouched, unlike in
  // the create functions.
  if (size < 0) return false;
  EDataID key = OtherKey(cmper, inci);
  auto capacity = static_cast<uint32_t>(size);
  const bool stepped = FX_NextEData(tag, &key, buffer, &capacity, kVersionCurrent) != 0;
  // With the key written back, a loop can pass the same two variables again to walk the tag's
  // records, ending at the first false.
  cmper = key.other.cmper;
  inci = key.other.inci;
  return stepped;
}

bool fx_anyrecord(EXTAG tag) {
  EDataID key{};
  uint32_t size = 0;  // no buffer: Finale only tells whether the record is there
  // The exact load comes first because the step below only finds records after its key and would
  // miss a lone one at the all-zero key.
  if (FX_LoadEData(tag, &key, nullptr, &size, kVersionCurrent) != 0) return true;
  // The failed load may have changed key and size, so the step starts from fresh ones.
  key = EDataID{};
  size = 0;
  return FX_NextEData(tag, &key, nullptr, &size, kVersionCurrent) != 0;
}

// ---- detail ----------------------------------------------------------------------
bool fx_loaddetail(EXTAG tag, int cmper1, int cmper2, void* buffer, int size, int inci) {
  // Here inci follows size, while the entry detail functions take it before the buffer; both are
  // int, so a swap compiles silently.
  return Load(tag, DetailKey(cmper1, cmper2, inci), buffer, size, kVersionCurrent);
}

bool fx_savedetail(EXTAG tag, int cmper1, int cmper2, const void* buffer, int size, int inci) {
  return Save(tag, DetailKey(cmper1, cmper2, inci), buffer, size, kVersionCurrent);
}

bool fx_deletedetail(EXTAG tag, int cmper1, int cmper2, int inci) {
  return Delete(tag, DetailKey(cmper1, cmper2, inci), kVersionCurrent);
}

bool fx_createdetail(EXTAG tag, int cmper1, uint32_t& cmper2, const void* buffer, int size, int& inci) {
  EDataID key = DetailKey(cmper1, static_cast<int>(cmper2), inci);
  const bool created = Create(tag, key, buffer, size, kVersionCurrent);
  inci = key.detail.inci;
  cmper2 = key.detail.cmper2;
  return created;
}

// The type of cmper2 alone picks between the two overloads: an int variable lands here, a uint32_t
// one in the function above.
bool fx_createdetail(EXTAG tag, int& cmper1, int& cmper2, const void* buffer, int size, int& inci) {
  EDataID key = DetailKey(cmper1, cmper2, inci);
  const bool created = Create(tag, key, buffer, size, kVersionCurrent);
  inci = key.detail.inci;
  return created;
}

bool fx_createdetailconstcmper(EXTAG tag, int cmper1, uint32_t cmper2, const void* buffer, int size, int& inci) {
  // The parameter cmper2 is itself a uint32_t variable, so this reaches the first overload, and
  // the number written back changes only this copy.
  return fx_createdetail(tag, cmper1, cmper2, buffer, size, inci);
}

// ---- entry detail ----------------------------------------------------------------
bool fx_loadentrydetail(EXTAG tag, int32_t entry, int inci, void* buffer, int size) {
  return Load(tag, EntryDetailKey(entry, inci), buffer, size, kVersionCurrent);
}

bool fx_saveentrydetail(EXTAG tag, int32_t entry, int inci, const void* buffer, int size) {
  return Save(tag, EntryDetailKey(entry, inci), buffer, size, kVersionCurrent);
}

bool fx_loadentrydetailwithversion(EXTAG tag, int32_t entry, int inci, void* buffer, int size, EVERSION version) {
  // The version must belong to the struct behind the buffer: the notehead searches pass
  // kVersion2002 with EDTNoteheadMods2002 and kVersionCurrent with EDTNoteheadMods2012.
  return Load(tag, EntryDetailKey(entry, inci), buffer, size, version);
}

bool fx_saveentrydetailwithversion(EXTAG tag, int32_t entry, int inci, const void* buffer, int size,
                                   EVERSION version) {
  return Save(tag, EntryDetailKey(entry, inci), buffer, size, version);
}

bool fx_loadentrydetailbytes(EXTAG tag, int32_t entry, int inci, std::vector<uint8_t>& bytes) {
  // Most entry details fit the first try; Finale tells the size of one that
  // does not.
  constexpr uint32_t kUsualSize = 64;
  bytes.resize(kUsualSize);
  EDataID key = EntryDetailKey(entry, inci);
  uint32_t size = kUsualSize;
  // Size goes in as the capacity and comes out as the record's length, so a 24-byte record leaves
  // 24 bytes in the vector.
  if (FX_LoadEData(tag, &key, bytes.data(), &size, kVersionCurrent) != 0) {
    bytes.resize(size);
    return true;
  }
  // A failure with a size that would have fitted means there is no record to fetch; only a larger
  // one, say 100, is worth a second try.
  if (size <= kUsualSize) {
    bytes.clear();
    return false;
  }
  bytes.resize(size);
  // Rebuilt because the failed call may have altered the key.
  key = EntryDetailKey(entry, inci);
  // A length beyond the buffer counts as failure; otherwise the resize below would append zeros
  // that pass for record data.
  if (FX_LoadEData(tag, &key, bytes.data(), &size, kVersionCurrent) == 0 || size > bytes.size()) {
    bytes.clear();
    return false;
  }
  bytes.resize(size);
  return true;
}

bool fx_deleteentrydetail(EXTAG tag, int32_t entry, int inci) {
  // fx_deletenoteheadmod repeats this at inci 0 and relies on false to end its loop.
  return Delete(tag, EntryDetailKey(entry, inci), kVersionCurrent);
}

// An int32_t variable would pick the overload below, so AppendNoteRecord casts its entry number to
// uint32_t to get here.
bool fx_createentrydetail(EXTAG tag, uint32_t entry, int& inci, const void* buffer, int size, EVERSION version) {
  EDataID key = EntryDetailKey(static_cast<int32_t>(entry), inci);
  const bool created = Create(tag, key, buffer, size, version);
  inci = key.entryDetail.inci;
  return created;
}

bool fx_createentrydetail(EXTAG tag, int32_t& entry, int& inci, const void* buffer, int size, EVERSION version) {
  EDataID key = EntryDetailKey(entry, inci);
  const bool created = Create(tag, key, buffer, size, version);
  entry = key.entryDetail.entryNumber;
  inci = key.entryDetail.inci;
  return created;
}

// ---- global ------------------------------------------------------------------------
bool fx_loadglobal(EXTAG tag, int item, void* buffer, int size) {
  // Runs before the load so that it cannot wipe delivered data. The test for size > 0 also keeps a
  // negative size from becoming a huge memset length; Load then refuses it.
  if (buffer != nullptr && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
  return Load(tag, GlobalKey(item), buffer, size, kVersionCurrent);
}

bool fx_saveglobal(EXTAG tag, int item, const void* buffer, int size) {
  return Save(tag, GlobalKey(item), buffer, size, kVersionCurrent);
}
