/*
 * Reads and writes Finale's texts through a chain of records: a staff names a text block, and the
 * block names a raw text by number and kind. The getters follow that chain downwards and leave the
 * result in a shared buffer of Host, which the staff-name getters then inspect to decide whether
 * to try the other name. Writing goes the other way, raw text first and then the block that names
 * it. The 16-bit and 8-bit families run side by side, and the 8-bit one converts after loading
 * 16-bit units.
 */
#include "host/host_texts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/caret_strip.h"
#include "host/decoders.h"
#include "host/eu16string.h"
#include "host/fx_records.h"
#include "host/record_keys.h"
#include "host/text_helpers.h"

namespace {

// The raw-text tag a text block names: 'tx' + its kind.
EXTAG RawTextTagOf(const EDTTextBlock2004& block) { return RawTextTagFromKind(block.rawTextKind); }

bool LoadStaffSpec(short staff, EDTStaffSpec2014& spec) {
  return fx_loadother(kTagStaffSpec, staff, 0, &spec, sizeof spec);
}

bool LoadOldStaffSpec(short staff, EDTStaffSpec& spec) {
  spec.rangeStartMeasure = 0;
  spec.rangeStartPosition = 0;
  spec.rangeEndMeasure = 0;
  spec.rangeEndPosition = 0;
  return fx_loadotherwithversion(kTagStaffSpec, staff, 0, &spec, sizeof spec, kVersion2000);
}

// Reads a text block's raw text into rawtxt (8-bit), stripped when asked.
void ReadBlockText8(short rawText, EXTAG tag, bool strip) {
  // The char buffer selects the converting overload, which terminates rawtxt even when the load
  // fails; stripping is then skipped.
  if (fx_getrawtext(rawText, Host.rawtxt, kRawTextBytes, tag, 0, kVersionCurrent) && strip) txt_strip_carets(Host.rawtxt);
}

bool WriteTextBlock(short& block, EDTTextBlock2004& rec, const eu16string& text, uint16_t kind, EVERSION version) {
  // Must come before the write below, because RawTextTagOf derives the tag from this field. A kind
  // already in the record wins over the argument.
  if (rec.rawTextKind == 0) rec.rawTextKind = kind;
  // A copy, so that rec keeps its old raw-text number when the write fails.
  short rawText = rec.rawText;
  // A block must never name a text that was not written.
  if (!fx_putrawtext(rawText, text.c_str(), RawTextTagOf(rec))) return false;
  rec.rawText = rawText;
  int cmper = block;
  int inci = 0;
  bool ok = false;
  if (block == -1) {
    cmper = kNewCmper;
    ok = fx_createotherwithversion(kTagTextBlock, cmper, inci, &rec, sizeof rec, version);
  } else {
    EDataID key = OtherKey(block, 0);
    ok = FX_SaveEData(kTagTextBlock, &key, &rec, sizeof rec, version) != 0;
  }
  // After a create this hands the new block's number to the caller; after a save it is the number
  // that came in.
  block = static_cast<short>(cmper);
  return ok;
}

}  // namespace

// ---- Raw texts -------------------------------------------------------------
bool fx_getrawtext(short no, unsigned short* buf, long units, EXTAG tag, int inci) {
  EDataID key = OtherKey(no, inci);
  // Units become bytes: 1000 units give 2000. The lower bound of 0 stops a negative count from
  // turning into a huge unsigned capacity.
  uint32_t size = static_cast<uint32_t>(std::max(0L, units) * 2);
  return FX_LoadEData(tag, &key, buf, &size, kVersionCurrent) != 0;
}

bool ReadWholeRawText(EXTAG tag, int no, std::u16string& text) {
  text.clear();
  EDataID key = OtherKey(no, 0);
  uint32_t bytes = 0;
  // A load with no buffer and size 0 asks only for the record's size in bytes.
  if (FX_LoadEData(tag, &key, nullptr, &bytes, kVersionCurrent) == 0) return false;
  // The extra unit stays zero as a terminator and also makes room for an odd last byte: 10 bytes
  // give 6 units, 7 bytes give 4.
  std::vector<unsigned short> units(bytes / 2 + 1, 0);
  if (!fx_getrawtext(static_cast<short>(no), units.data(), static_cast<long>(units.size()), tag, 0)) return false;
  text.assign(units.begin(), std::find(units.begin(), units.end(), 0));
  return true;
}

bool fx_getraw8bittext(short no, char* buf, long bytes, EXTAG tag, int inci) {
  EDataID key = OtherKey(no, inci);
  uint32_t size = static_cast<uint32_t>(std::max(0L, bytes));
  return FX_LoadEData(tag, &key, buf, &size, kVersionCurrent) != 0;
}

bool fx_getrawtext(short no, char* buf, long len, EXTAG tag, int inci, EVERSION) {
  unsigned short units[kRawTextUnits] = {};
  const bool loaded = fx_getrawtext(no, units, kRawTextUnits, tag, inci);
  // When no zero is found, the end is the end of the array, so a text filling all units is still
  // bounded.
  const unsigned short* end = std::find(units, units + kRawTextUnits, 0);
  const AnsiString converted = eu16stringToAnsiString(eu16string(eu16string::unit_string(static_cast<const unsigned short*>(units), end)));
  if (buf != nullptr && len > 0) {
    // Bounded copy that always terminates: at most len - 1 bytes.
    const size_t copied = std::min(static_cast<size_t>(converted.Length()), static_cast<size_t>(len - 1));
    // With len 5, "Violin" is stored as "Viol" and one zero. The rest of buf is cleared as well,
    // so nothing of its former content remains.
    std::memcpy(buf, converted.c_str(), copied);
    std::memset(buf + copied, 0, static_cast<size_t>(len) - copied);
  }
  return loaded;
}

bool fx_putrawtext(short& no, const unsigned short* text, EXTAG tag) {
  static const unsigned short kEmpty[1] = {0};
  // A null text is written as an empty one, a single zero unit.
  if (text == nullptr) text = kEmpty;
  // The terminator is part of the record: "abc" is written as 4 units.
  const uint32_t units = static_cast<uint32_t>(fx_strlen(text) + 1);
  EDataID key = OtherKey(no, 0);
  bool ok = false;
  if (no == -1) {
    key.other.cmper = kNewCmper;
    ok = FX_CreateEData(tag, &key, text, units, kVersionCurrent) != 0;
  } else {
    ok = FX_SaveEData(tag, &key, text, units, kVersionCurrent) != 0;
  }
  // The number is read back from the key, which is how a newly created text's number reaches the
  // caller.
  no = static_cast<short>(key.other.cmper);
  return ok;
}

bool fx_putrawtext(short& no, const char* text, EXTAG tag) {
  const eu16string wide(text);
  return fx_putrawtext(no, wide.c_str(), tag);
}

// ---- Text blocks -------------------------------------------------------------
unsigned short* fx_gettextblock2004_utf16(short block, bool strip, EDTTextBlock2004* rec) {
  // Cleared first, so that a block that does not load gives an empty text rather than the previous
  // one.
  Host.urawtxt[0] = 0;
  EDTTextBlock2004 local{};
  if (fx_loadother(kTagTextBlock, block, 0, &local, sizeof local)) {
    const bool read = fx_getrawtext(local.rawText, Host.urawtxt, kRawTextUnits, RawTextTagOf(local), 0);
    // The load adds no terminator, so this must precede the stripper, which is given no length.
    Host.urawtxt[kRawTextUnits - 1] = 0;  // a text that fills the buffer is cut
    if (!read) Host.urawtxt[0] = 0;
    if (read && strip) txt_strip_carets(Host.urawtxt);
  }
  if (rec != nullptr) *rec = local;
  return Host.urawtxt;
}

char* fx_gettextblock2004(short block, bool strip, EDTTextBlock2004* rec) {
  Host.rawtxt[0] = 0;
  EDTTextBlock2004 local{};
  if (fx_loadother(kTagTextBlock, block, 0, &local, sizeof local)) ReadBlockText8(local.rawText, RawTextTagOf(local), strip);
  if (rec != nullptr) *rec = local;
  return Host.rawtxt;
}

char* fx_gettextblock(short block, bool strip, EDTTextBlock* rec) {
  Host.rawtxt[0] = 0;
  EDTTextBlock local{};
  if (fx_loadother(kTagTextBlock, block, 0, &local, sizeof local)) ReadBlockText8(local.rawText, kTagRawTextBlock, strip);
  if (rec != nullptr) *rec = local;
  return Host.rawtxt;
}

bool fx_puttextblock2004(short& block, EDTTextBlock2004& rec, const unsigned short* text, EXTAG tag) {
  // The two overloads differ in more than text width: this one saves the block under
  // kVersionCurrent and gets the kind from ExtractEnigmaTag, the 8-bit one uses kVersion2004 and
  // masks the tag itself.
  return WriteTextBlock(block, rec, eu16string(text), static_cast<uint16_t>(ExtractEnigmaTag(tag)), kVersionCurrent);
}

bool fx_puttextblock2004(short& block, EDTTextBlock2004& rec, const char* text, EXTAG tag) {
  return WriteTextBlock(block, rec, eu16string(text), static_cast<uint16_t>(tag & 0xFFFFu), kVersion2004);
}

// ---- Staff names -------------------------------------------------------------------
unsigned short* fx_getinstname_utf16(short staff) {
  EDTStaffSpec2014 spec{};
  if (!LoadStaffSpec(staff, spec)) {
    Host.urawtxt[0] = 0;
    return Host.urawtxt;
  }
  fx_gettextblock2004_utf16(spec.fullNameBlock, true, nullptr);
  // The test sees the stripped text, so a full name made only of caret commands counts as empty
  // and the abbreviated name replaces it.
  if (Host.urawtxt[0] == 0) fx_gettextblock2004_utf16(spec.abbrNameBlock, true, nullptr);
  return Host.urawtxt;
}

char* fx_getinstname(short staff) {
  EDTStaffSpec2014 spec{};
  if (!LoadStaffSpec(staff, spec)) {
    Host.rawtxt[0] = 0;
    return Host.rawtxt;
  }
  // Goes through the older block layout, so the raw text is looked up under kTagRawTextBlock
  // whatever kind the block names.
  fx_gettextblock(spec.fullNameBlock, true, nullptr);
  if (Host.rawtxt[0] == 0) fx_gettextblock(spec.abbrNameBlock, true, nullptr);
  return Host.rawtxt;
}

char* fx_getabbrevinstname(short staff) {
  EDTStaffSpec spec{};
  if (!LoadOldStaffSpec(staff, spec)) {
    Host.rawtxt[0] = 0;
    return Host.rawtxt;
  }
  fx_gettextblock(spec.abbrNameBlock, true, nullptr);
  if (Host.rawtxt[0] == 0) fx_gettextblock(spec.fullNameBlock, true, nullptr);
  return Host.rawtxt;
}
