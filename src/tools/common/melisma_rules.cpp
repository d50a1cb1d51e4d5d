// The melisma rules: whether a syllable starts a melisma, and what becomes
// of it then.
#include "tools/common/melisma_rules.h"

#include <algorithm>

#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"

namespace {

constexpr int kSyllableBytes = 1000;
// A next syllable of fewer characters than this, all tolerated, keeps the melisma.
constexpr int32_t kToleratedLength = 4;
// 'edLE': justification and alignment both 2 (left).
constexpr uint16_t kLayoutKeptBits = 0xFCFC;
constexpr uint16_t kLayoutLeftLeft = 0x0202;

struct SyllableInfo {
  std::string text;
  int32_t length = 0;
  int16_t hyphen = 0;
  int32_t width = 0;
};

bool ReadSyllableInfo(EXTAG tag, const EDTLyricAssign& record, SyllableInfo& info) {
  char buffer[kSyllableBytes] = {};
  ETextStyle style{};
  if (FX_SyllableInfo(tag, record.lyric, record.syllable, buffer, kSyllableBytes, &info.length, &style,
                      &info.hyphen, &info.width, kVersionCurrent) == 0)
    return false;
  info.length = std::clamp<int32_t>(info.length, 0, kSyllableBytes - 1);
  info.text.assign(buffer, static_cast<size_t>(info.length));
  return true;
}

// The first assignment of the kind on `next` with the text number `lyric`.
bool FindSameText(const EXENTRY& next, EXTAG tag, int16_t lyric, EDTLyricAssign& found) {
  for (int index = 0;; ++index) {
    EDTLyricAssign record{};
    if (!LoadAssignment(next.entryNumber, tag, index, record)) return false;
    if (record.lyric == lyric) {
      found = record;
      return true;
    }
  }
}

// A next syllable that keeps the melisma: short and of tolerated characters only.
bool Tolerated(const TMelismaRules& rules, const SyllableInfo& next) {
  if (next.length >= kToleratedLength) return false;
  return std::all_of(next.text.begin(), next.text.end(),
                     [&](char c) { return rules.tolerated.find(c) != std::string::npos; });
}

// The syllable's move once it starts a melisma.
void MoveSyllable(const TMelismaRules& rules, int32_t entryNumber, const LyricKind& kind, int index,
                  EDTLyricAssign& record) {
  if (record.hOffset != 0 && !rules.ignorePrevious) return;
  const int width = GetSyllableWidth(record, kind.text, rules.texts);
  if (width < rules.minimumWidth) return;
  if (rules.leftAlign) {
    EDTLyricEntryDetail layout{};
    if (!fx_loadentrydetail(kTagLyricEntryDetail, entryNumber, index, &layout, sizeof layout))
      layout = EDTLyricEntryDetail{};
    layout.layout = static_cast<uint16_t>((layout.layout & kLayoutKeptBits) | kLayoutLeftLeft);
    fx_saveentrydetail(kTagLyricEntryDetail, entryNumber, index, &layout, sizeof layout);
    record.hOffset = static_cast<int16_t>(rules.displacement);
  } else {
    record.hOffset = OffsetForWidth(width, rules.minimumWidth, rules.displacement);
  }
  SaveAssignment(entryNumber, kind.assignment, index, record);
}

// The entry the melisma rules compare with: the next one in the frame that
// is shown and takes time or has lyrics (else the frame's last), or at the
// frame's end the first of the next measure (its second when the first is
// hidden). Null when there is none.
const EXENTRY* NextEntry(const EXTGF2005a& frame, int index, const LoadedFrame& nextMeasure) {
  if (index + 1 < frame.entryCount) {
    for (int i = index + 1; i < frame.entryCount; ++i) {
      const EXENTRY& e = frame.entries[i];
      if ((e.flags & kEntryHidden) == 0 && (e.actualDuration != 0 || (e.flags & kEntryHasLyrics) != 0)) return &e;
    }
    return &frame.entries[frame.entryCount - 1];
  }
  const EXTGF2005a* next = nextMeasure.get();
  if (next == nullptr || next->entryCount < 1) return nullptr;
  if ((next->entries[0].flags & kEntryHidden) != 0 && next->entryCount > 1) return &next->entries[1];
  return &next->entries[0];
}

}  // namespace

void HandleSyllables(const TMelismaRules& rules, EXENTRY& entry, const EXENTRY& next, const LyricKind& kind,
                     TNSPchanges& change, bool melisma) {
  const bool newSpacing = rules.utility == kUtilityNewSpacing;
  for (int index = 0;; ++index) {
    EDTLyricAssign record{};
    if (!LoadAssignment(entry.entryNumber, kind.assignment, index, record)) return;
    SyllableInfo info;
    if (!ReadSyllableInfo(kind.assignment, record, info)) continue;
    bool skip = false;
    if (newSpacing) {
      if (info.hyphen != 0 && info.length == 1 && IsOptSpace(info.text[0])) skip = true;
      if (rules.softHyphenSkips && info.length > 1 && IsSoftHyphen(info.text[0])) skip = true;
    }
    bool handle = skip || melisma;
    if (!skip && (next.flags & kEntryHasLyrics) != 0) {
      EDTLyricAssign same{};
      if (FindSameText(next, kind.assignment, record.lyric, same)) {
        SyllableInfo nextInfo;
        const bool kept = rules.utility == kUtilityLeftAlignMelismas &&
                          ReadSyllableInfo(kind.assignment, same, nextInfo) && Tolerated(rules, nextInfo);
        if (!kept) handle = false;
      }
    }
    if (newSpacing && handle && !info.text.empty() && rules.melismaEnds.find(info.text.back()) != std::string::npos)
      handle = false;
    if (!handle) continue;
    if (newSpacing) {
      entry.flags &= ~kEntryHasLyrics;
      change.entryNumber = entry.entryNumber;
      change.lyricCleared = 1;
    } else {
      MoveSyllable(rules, entry.entryNumber, kind, index, record);
    }
  }
}

bool HandleSyllablesMain(const TMelismaRules& rules, uint16_t staffList, int slot, int layer,
                         const EXTGF2005a& frame, int index, EXENTRY& entry, TNSPchanges& change, bool melisma) {
  const bool last = index + 1 >= frame.entryCount;
  const LoadedFrame nextMeasure(last ? FX_LoadTGF(staffList, static_cast<int16_t>(slot),
                                                  static_cast<int16_t>(frame.measure + 1),
                                                  static_cast<int16_t>(layer), 1, kVersionCurrent)
                                     : nullptr);
  const EXENTRY* next = NextEntry(frame, index, nextMeasure);
  if (next == nullptr || (next->flags & kEntryHasNotes) == 0) return false;
  // The next entry is copied: the rules may change the entry, and with it the
  // frame the next entry lies in.
  const EXENTRY nextCopy = *next;
  for (const LyricKind& kind : kLyricKinds) HandleSyllables(rules, entry, nextCopy, kind, change, melisma);
  return rules.utility == kUtilityNewSpacing;
}
