// The lyric line state machine of Word Extensions, Hyphens.
#include "tools/lyrics/lyric_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/eu16string.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_texts.h"
#include "host/loaded_frame.h"
#include "host/record_keys.h"

namespace {

constexpr int kSyllableBuffer = 256;
constexpr int kCaretBuffer = 512;
constexpr int32_t kUnitScale = 10000;
constexpr char16_t kBlank = u' ';
constexpr char16_t kTab = u'\t';
constexpr char16_t kHyphenMinus = u'-';
constexpr char16_t kOptionSpace = u'\u00A0';
constexpr unsigned char kOptionSpaceMac = 0xCA;
// Entry metrics: bit 0 of the flags says the noteheads are read from the left.
constexpr uint32_t kMetricsFromLeft = 0x0001;
// Justification and alignment codes.
constexpr int kLeft = 1;
constexpr int kCentre = 2;
constexpr int kRight = 3;
// Distances the lengths and offsets are corrected by (EVPU).
constexpr int kGap = 4;
constexpr int kWideGap = 11;
constexpr int kCentredGain = 10;
constexpr int kRightLoss = 20;
// 'dtLE' set by the punctuation syllable: justification and alignment 2.
constexpr uint8_t kPunctuationLayout = 2;

struct Effect {
  uint16_t bit;
  const char* name;
};
constexpr Effect kEffects[] = {{kFontStyleBold, "bold"},
                               {kFontStyleItalic, "italic"},
                               {kFontStyleUnderline, "underline"},
                               {kFontStyleStrikeout, "strikeout"},
                               {kFontStyleAbsolute, "absolute"}};

// A scale of the metrics; 0 counts as 1:1 as 10000 does.
bool Scaled(int32_t scale) { return scale != 0 && scale != kUnitScale; }

struct ReadSyllable {
  bool ok = false;
  std::string text;
  int32_t length = 0;
  ETextStyle style{};
  int16_t hyphen = 0;
  int32_t width = 0;
};

ReadSyllable ReadSyllableOf(EXTAG tag, int text, int syllable) {
  ReadSyllable read;
  char buffer[kSyllableBuffer] = {};
  read.ok = FX_SyllableInfo(tag, static_cast<int16_t>(text), static_cast<int16_t>(syllable), buffer,
                            kSyllableBuffer, &read.length, &read.style, &read.hyphen, &read.width,
                            kVersionCurrent) != 0;
  if (!read.ok) return ReadSyllable{};
  read.length = std::clamp<int32_t>(read.length, 0, kSyllableBuffer - 1);
  read.text.assign(buffer, static_cast<size_t>(read.length));
  return read;
}

bool LoneOptionSpace(const ReadSyllable& read) {
  return read.length == 1 && static_cast<unsigned char>(read.text[0]) == 0xA0;
}

// A syllable that is a lone option space in either character set.
bool LoneSpaceEitherSet(const ReadSyllable& read) {
  if (read.length != 1) return false;
  const auto c = static_cast<unsigned char>(read.text[0]);
  return c == 0xA0 || c == kOptionSpaceMac;
}

// A syllable that is there: read, not empty, not a lone option space.
bool RealSyllable(const ReadSyllable& read) { return read.ok && read.length > 0 && !LoneOptionSpace(read); }

bool Contains(const std::string& set, char c) { return set.find(c) != std::string::npos; }

// Sets the lyric flag of an entry that gets its first assignment from a
// continuation (a system's first entry under a melisma has none), in the
// frame of its staff, measure and layer.
void SetLyricFlag(const TEntryInfo& entry) {
  const int slot = FX_InstToSlot(entry.staff, 0, kVersionCurrent);
  if (slot < 1) return;
  const LoadedFrame frame(0, slot, entry.measure, entry.layer, 1);
  EXTGF2005a* f = frame.get();
  if (f == nullptr) return;
  for (int i = 0; i < f->entryCount; ++i) {
    EXENTRY& e = f->entries[i];
    if (e.entryNumber != entry.entryNumber) continue;
    if ((e.flags & kEntryHasLyrics) != 0) return;
    e.flags |= kEntryHasLyrics;
    FX_SaveTGF(f, kVersionCurrent);
    return;
  }
}

// The notehead's left and right x of an entry, from its metrics.
void Notehead(const EEntryMetrics& metrics, int32_t& left, int32_t& right) {
  const bool fromLeft = (metrics.flags & kMetricsFromLeft) != 0;
  left = right = fromLeft ? metrics.box1[kBoxRight] : metrics.box1[kBoxLeft];
  const int count = std::clamp<int>(metrics.noteCount, 0, kMaxNotesPerEntry);
  for (int i = 0; i < count; ++i) {
    const int32_t noteLeft = metrics.notes[i].left;
    const int32_t noteRight = noteLeft + static_cast<int16_t>(metrics.notes[i].width);
    if (fromLeft ? noteLeft < left : noteRight > right) {
      left = noteLeft;
      right = noteRight;
    }
  }
}

// The justification and alignment of the running syllable's entry: its
// 'dtLE' where set, else the first group of the lyric options that applies,
// else the defaults.
void Layout(TLyricLineContext& context, const TEntryInfo& entry, bool systemStart, int& j, int& a) {
  const EDTLyricOptions& options = context.lyricOptions;
  EDTLyricDetail detail{};
  const bool loaded = context.LoadLyricDetail(entry.entryNumber, detail);
  bool firstSyllable = false;
  for (const LyricKind& kind : kWordExtKinds) {
    EDTLyricAssign record{};
    if (!context.LoadAssignment(entry.entryNumber, kind.assignment, 0, record)) continue;
    firstSyllable = record.syllable == 1;
    break;
  }
  const auto pick = [&](uint8_t own, int16_t EDTLyricOptionGroup::*field, int16_t fallback) {
    if (loaded && own != 0) return static_cast<int>(own);
    if ((options.wordExtension.flags & kLyricGroupOn) != 0) return static_cast<int>(options.wordExtension.*field);
    if (firstSyllable && (options.firstSyllable.flags & kLyricGroupOn) != 0)
      return static_cast<int>(options.firstSyllable.*field);
    if (systemStart && (options.systemStart.flags & kLyricGroupOn) != 0)
      return static_cast<int>(options.systemStart.*field);
    return static_cast<int>(fallback);
  };
  j = pick(detail.justification, &EDTLyricOptionGroup::justification, options.justification);
  a = pick(detail.alignment, &EDTLyricOptionGroup::alignment, options.alignment);
}

// The widest syllable of every kind on the entry.
int32_t WidestSyllable(int32_t entryNumber) {
  int32_t widest = 0;
  for (const LyricKind& kind : kWordExtKinds) {
    ForEachAssignment(entryNumber, kind.assignment, [&](int, const EDTLyricAssign& record) {
      const ReadSyllable read = ReadSyllableOf(kind.assignment, record.lyric, record.syllable);
      if (read.ok) widest = std::max(widest, read.width);
      return false;
    });
  }
  return widest;
}

}  // namespace

const TLyricLineContext::Metrics* TLyricLineContext::EntryMetrics(int staff, int measure, int32_t entryNumber) {
  if (entryNumber != 0)
    for (const Cached& c : cached_)
      if (c.entryNumber == entryNumber && c.staff == staff && c.measure == measure) return &c.metrics;
  // Read straight into the oldest slot; it holds nothing until the read succeeds.
  Cached& slot = cached_[next_];
  slot.entryNumber = 0;
  slot.metrics.entry = EEntryMetrics{};
  slot.metrics.measure = EMeasureMetrics{};
  slot.metrics.measure.referenceHeight = 96;
  if (FX_GetEntryMetrics(static_cast<int16_t>(staff), static_cast<int16_t>(measure), entryNumber,
                         &slot.metrics.entry, &slot.metrics.measure, 0, kVersionCurrent) == 0)
    return nullptr;
  slot.entryNumber = entryNumber;
  slot.staff = static_cast<int16_t>(staff);
  slot.measure = static_cast<int16_t>(measure);
  next_ = (next_ + 1) % kCached;
  return &slot.metrics;
}

const TLyricLineContext::CountedText* TLyricLineContext::Counted(EXTAG tag, int number) const {
  for (const CountedText& c : counted_)
    if (c.tag == tag && c.number == number) return &c;
  return nullptr;
}

void TLyricLineContext::KeepCounted(EXTAG tag, int number, int32_t syllables, const ETextStyle& style) {
  CountedText* slot = nullptr;
  for (CountedText& c : counted_)
    if (c.tag == tag && c.number == number) slot = &c;
  if (slot == nullptr) slot = &counted_.emplace_back();
  *slot = CountedText{tag, number, syllables, style};
}

void TLyricLineContext::TextWritten(EXTAG tag, int number) {
  std::erase_if(counted_, [&](const CountedText& c) { return c.tag == tag && c.number == number; });
}

bool TLyricLineContext::BarlineEndsLines(int measure) {
  if (measure < 0) return MeasureBarlineEndsLines(measure);
  const auto at = static_cast<size_t>(measure);
  if (at >= barlineEnds_.size()) barlineEnds_.resize(at + 1, -1);
  if (barlineEnds_[at] < 0) barlineEnds_[at] = MeasureBarlineEndsLines(measure) ? 1 : 0;
  return barlineEnds_[at] != 0;
}

const EDTLyricAssign* TLyricLineContext::KeptAssignment(int32_t entry, EXTAG tag, int index) const {
  // Newest first: a record saved again is kept again, and the newest is what
  // the document holds.
  size_t at = nextAssignment_;
  for (size_t n = 0; n < kKeptAssignments; ++n) {
    at = (at == 0 ? kKeptAssignments : at) - 1;
    const Kept& kept = assignments_[at];
    if (kept.entry == entry && kept.tag == tag && kept.index == index) return &kept.record;
  }
  return nullptr;
}

bool TLyricLineContext::ReadAssignment(int32_t entry, EXTAG tag, int index, EDTLyricAssign& record) {
  if (!::LoadAssignment(entry, tag, index, record)) return false;
  KeepAssignment(entry, tag, index, record);
  return true;
}

bool TLyricLineContext::LoadAssignment(int32_t entry, EXTAG tag, int index, EDTLyricAssign& record) {
  if (const EDTLyricAssign* kept = KeptAssignment(entry, tag, index)) {
    record = *kept;
    return true;
  }
  return ReadAssignment(entry, tag, index, record);
}

bool TLyricLineContext::SaveAssignment(int32_t entry, EXTAG tag, int index, const EDTLyricAssign& record) {
  if (!::SaveAssignment(entry, tag, index, record)) {
    // What the document holds now is not known here: it is read again.
    ForgetAssignments(entry, tag);
    return false;
  }
  KeepAssignment(entry, tag, index, record);
  return true;
}

bool TLyricLineContext::AppendAssignment(int32_t entry, EXTAG tag, const EDTLyricAssign& record) {
  EDataID key = EntryDetailKey(entry, -1);
  EDTLyricAssign created = record;
  const bool made = FX_CreateEData(tag, &key, &created, sizeof created, kVersionCurrent) != 0;
  ForgetAssignments(entry, tag);
  return made;
}

bool TLyricLineContext::DeleteAssignment(int32_t entry, EXTAG tag, int index) {
  EDataID key = EntryDetailKey(entry, index);
  const bool deleted = FX_DeleteEData(tag, &key, kVersionCurrent) != 0;
  ForgetAssignments(entry, tag);
  return deleted;
}

void TLyricLineContext::KeepAssignment(int32_t entry, EXTAG tag, int index, const EDTLyricAssign& record) {
  Kept& slot = assignments_[nextAssignment_];
  slot.entry = entry;
  slot.tag = tag;
  slot.index = static_cast<int16_t>(index);
  slot.record = record;
  nextAssignment_ = (nextAssignment_ + 1) % kKeptAssignments;
}

void TLyricLineContext::ForgetAssignments(int32_t entry, EXTAG tag) {
  for (Kept& kept : assignments_)
    if (kept.entry == entry && kept.tag == tag) kept = Kept{};
}

bool TLyricLineContext::LoadLyricDetail(int32_t entry, EDTLyricDetail& detail) {
  for (const KeptDetail& kept : details_)
    if (kept.used && kept.entry == entry) {
      if (kept.found) detail = kept.detail;
      return kept.found;
    }
  EDTLyricDetail read = detail;
  const bool found = fx_loaddetail(kTagLyricDetail, 0, entry, &read, sizeof read, 0);
  if (found) detail = read;
  details_[nextDetail_] = KeptDetail{true, entry, found, read};
  nextDetail_ = (nextDetail_ + 1) % kKeptDetails;
  return found;
}

bool TLyricLineContext::SaveLyricDetail(int32_t entry, const EDTLyricDetail& detail) {
  EDTLyricDetail saved = detail;
  const bool ok = fx_savedetail(kTagLyricDetail, 0, entry, &saved, sizeof saved, 0);
  details_.fill(KeptDetail{});
  if (ok) {
    details_[0] = KeptDetail{true, entry, true, detail};
    nextDetail_ = 1;
  }
  return ok;
}

bool MeasureBarlineEndsLines(int measure) {
  // The barline style in bits 4 to 7 of the 'SOMS' word at byte 10 (24-byte
  // layout) that ends every line.
  constexpr uint16_t kBarlineStyleMask = 0x00F0;
  constexpr int kBarlineStyleShift = 4;
  constexpr uint16_t kBarlineEndsLines = 5;
  EDTMeasureSpec spec{};
  return fx_loadmeasurespec(static_cast<int16_t>(measure), spec) &&
         ((spec.flags & kBarlineStyleMask) >> kBarlineStyleShift) == kBarlineEndsLines;
}

char* TextStyleToCaretText(const ETextStyle& current, const ETextStyle& wanted, char* out, long size) {
  std::string commands;
  if (current.font != wanted.font) {
    char name[kFontNameBufferSize] = {};
    FX_FontNumToName(wanted.font, name);
    commands += "^font(" + std::string(name) + ")";
  }
  if (current.size != wanted.size) commands += "^size(" + std::to_string(wanted.size) + ")";
  if (wanted.effects != 0) {
    for (const Effect& effect : kEffects)
      if ((wanted.effects & effect.bit) != 0 && (current.effects & effect.bit) == 0)
        commands += "^efx(" + std::string(effect.name) + ")";
  } else if (current.effects != 0) {
    commands += "^efx(plain)";
  }
  if (out == nullptr || size <= 0) return out;
  const size_t copied = std::min(commands.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, commands.data(), copied);
  out[copied] = 0;
  return out;
}

void CLyricInfo::Start(int kind, int number, TLyricLineContext* context) {
  kind_ = static_cast<int16_t>(kind);
  text_ = static_cast<int16_t>(number);
  context_ = context;
  syllableCount_ = 0;
  if (context != nullptr) {
    // Counted by an earlier staff's line and not written since: the text is
    // the one it read.
    if (const TLyricLineContext::CountedText* counted = context->Counted(Kind().text, number)) {
      syllableCount_ = counted->syllables;
      if (counted->syllables > 0) style_ = counted->style;
      return;
    }
  }
  std::u16string text;
  if (!LoadText(text)) return;
  // One count for the first syllable and one for each found from it; a
  // text without syllables (blanks or caret commands only) counts none, so
  // that a syllable appended to it is its first.
  ETextStyle style{};
  const WCHAR* position =
      FX_GetSyllable_UTF16(reinterpret_cast<const WCHAR*>(text.c_str()), 0, Kind().text, &style, kVersionCurrent);
  while (position != nullptr) {
    ++syllableCount_;
    style_ = style;
    position = FX_GetSyllable_UTF16(position, 1, Kind().text, &style, kVersionCurrent);
  }
  if (context != nullptr) context->KeepCounted(Kind().text, number, syllableCount_, style_);
}

void CLyricInfo::StartLyric(const TEntryInfo& info, int syllable, int index) {
  state_ = kStarted;
  running_ = TContinuedLyric{static_cast<int16_t>(syllable), static_cast<int16_t>(index), info};
}

void CLyricInfo::ContinueLyric(const TEntryInfo& info, const TWordExtOptions& options, char mode,
                               const EXENTRY* next) {
  const bool grace = (info.flagWord & kEntryGraceNote) != 0;
  bool systemStart = info.flags.FirstSysEntry();
  if (mode == kModeExtensions && (info.flagWord & kEntryHidden) != 0) {
    // A hidden entry counts only before a note, while a syllable runs, and
    // when the note's syllables of this kind are punctuation at most.
    bool counts = next != nullptr && (next->flags & kEntryHasNotes) != 0 && state_ >= kRunning;
    if (counts && (next->flags & kEntryHasLyrics) != 0) {
      ForEachAssignment(next->entryNumber, Kind().assignment, [&](int, const EDTLyricAssign& record) {
        const ReadSyllable read = ReadSyllableOf(Kind().assignment, record.lyric, record.syllable);
        if (RealSyllable(read) &&
            std::any_of(read.text.begin(), read.text.end(), [&](char c) { return !Contains(options.punctuation, c); }))
          counts = false;
        return false;
      });
    }
    if (!counts) return;
  }
  if (mode == kModeMeasureStart) systemStart = info.position == 0 && !grace;
  if (state_ == kStarted) {
    state_ = kRunning;
  } else if (state_ == kTakenOver) {
    state_ = grace ? kRunning : kExtending;
  } else if (state_ >= kRunning) {
    if (systemStart) {
      state_ = kExtending;
      if (ExtendLyric(true, options, mode, kReasonContinued) != 0) {
        running_ = TContinuedLyric{running_.syllable, -1, info};
        state_ = grace ? kRunning : kExtending;
      }
    } else if (state_ == kRunning && !grace) {
      state_ = kExtending;
    }
  }
  if (!grace) current_ = info;
}

bool CLyricInfo::HandleExistingOptionSpace(const TEntryInfo& info, int syllable, int index,
                                           const TWordExtOptions& options, char mode) {
  if (state_ > kTakenOver && info.flags.FirstSysEntry()) {
    state_ = kExtending;
    if (ExtendLyric(true, options, mode, kReasonStop) != 0) {
      running_ = TContinuedLyric{static_cast<int16_t>(syllable), static_cast<int16_t>(index), info};
      state_ = kTakenOver;
    }
    return false;
  }
  if (mode != kModeExtensions) return false;
  if (context_ != nullptr) return context_->DeleteAssignment(info.entryNumber, Kind().assignment, index);
  EDataID key = EntryDetailKey(info.entryNumber, index);
  return FX_DeleteEData(Kind().assignment, &key, kVersionCurrent) != 0;
}

int16_t CLyricInfo::ExtendLyric(bool toSystemEnd, const TWordExtOptions& options, char mode, char reason) {
  bool wrote = false;
  if (state_ == kExtending) {
    const int written = Write(toSystemEnd, options, mode, reason);
    if (written < 0) return 0;
    wrote = written > 0;
  }
  if (!toSystemEnd) {
    state_ = kIdle;
    // The punctuation syllable belongs to the syllable that ends here.
    punctuation_ = 0;
  }
  if (wrote) changed_ = 1;
  return wrote ? 1 : 0;
}

int CLyricInfo::Write(bool toSystemEnd, const TWordExtOptions& options, char mode, char reason) {
  const bool extensions = mode == kModeExtensions;
  const bool mayBudge = !options.doNotBudge;
  const bool mayWrite = !extensions || !options.onlyOffset;
  const bool continuation = running_.index == -1;
  const EXTAG assignTag = Kind().assignment;
  // A line started outside a walk keeps what it reads for this write only.
  std::unique_ptr<TLyricLineContext> standalone;
  if (context_ == nullptr) standalone = std::make_unique<TLyricLineContext>();
  TLyricLineContext& context = context_ != nullptr ? *context_ : *standalone;

  // A hyphen character is not written before a syllable that stands at the
  // measure (or system) start itself.
  if (!extensions && !toSystemEnd && reason != kReasonStop && continuation && current_.position == 0 &&
      (mode == kModeMeasureStart || current_.flags.FirstSysEntry())) {
    if (reason == kReasonNewSyllable || mode == kModeMeasureStart) return -1;
    bool real = false;
    ForEachAssignment(current_.entryNumber, assignTag, [&](int, const EDTLyricAssign& record) {
      if (RealSyllable(ReadSyllableOf(assignTag, record.lyric, record.syllable))) real = true;
      return false;
    });
    if (real) return -1;
  }
  if (mode == kModeMeasureStart && continuation && running_.entry.flags.FirstSysEntry()) return -1;

  ReadSyllable read = ReadSyllableOf(assignTag, text_, running_.syllable);
  if (extensions && read.length > 0 && Contains(options.noExtensionAfter, read.text.back())) read.hyphen = 1;

  if (extensions && read.hyphen == 0 && punctuation_ != 0) {
    EDTLyricAssign first{};
    if (context.LoadAssignment(current_.entryNumber, assignTag, 0, first)) {
      if (mayBudge) first.hOffset = static_cast<int16_t>(options.punctuationOffset);
      context.SaveAssignment(current_.entryNumber, assignTag, 0, first);
    }
    EDTLyricDetail detail{};
    if (!context.LoadLyricDetail(current_.entryNumber, detail)) detail = EDTLyricDetail{};
    detail.justification = kPunctuationLayout;
    detail.alignment = kPunctuationLayout;
    context.SaveLyricDetail(current_.entryNumber, detail);
  }

  // What the text was before this step appended to it. Deliberately, the
  // alternative character (the next syllable follows closely) replaces the
  // syllable just appended rather than following it: appended behind it, the
  // first would stay in the lyric text as a syllable no entry shows, between
  // the words the user typed, and every run over another break would add
  // one more.
  std::u16string before;
  const bool keptBefore = !extensions && continuation && mayWrite && LoadText(before);
  const ETextStyle styleBefore = style_;
  const int16_t wantedHyphen = extensions ? 0 : 1;
  bool appended = false;
  if (mayWrite && read.hyphen == wantedHyphen && continuation) {
    AddOptionSpace(read.style, options, mode);
    appended = true;
    read = ReadSyllableOf(assignTag, text_, syllableCount_);
  }
  if (!read.ok || !(read.hyphen == wantedHyphen || (appended && !extensions))) return 0;

  const bool systemStart =
      running_.entry.position == 0 && context.systems != nullptr && context.pages != nullptr && [&] {
        CMeasLocation location(*context.systems, *context.pages);
        location.Locate(running_.entry.measure);
        return location.IsFirstSysMeas(running_.entry.measure);
      }();
  int j = 0;
  int a = 0;
  Layout(context, running_.entry, systemStart, j, a);
  const int32_t widest = j != a ? WidestSyllable(running_.entry.entryNumber) : 0;

  // The metrics of both ends; the first end's are used before the second's
  // are read (through the cache, the second read may take the first's slot).
  const auto metrics = [&](const TEntryInfo& info) {
    return context.EntryMetrics(info.staff, info.measure, info.entryNumber);
  };
  const TLyricLineContext::Metrics* first = metrics(running_.entry);
  if (first == nullptr) return 0;
  int32_t left = 0;
  int32_t right = 0;
  Notehead(first->entry, left, right);
  const int32_t center = (left + right) / 2;
  const int32_t scaleAt14 = first->measure.scaleAt14;
  const int32_t scale = first->measure.scale;
  const int32_t scaleAt6 = first->measure.scaleAt6;
  const TLyricLineContext::Metrics* second = metrics(current_);
  if (second == nullptr) return 0;

  int64_t end = 0;
  if (toSystemEnd) {
    end = static_cast<int64_t>(second->measure.left) + static_cast<int16_t>(second->measure.width);
    if (Scaled(scaleAt14)) end = end * scaleAt14 / kUnitScale;
    if (extensions) end += options.systemEndOffset;
  } else {
    end = second->entry.box1[kBoxRight];
    if (extensions) end += options.extendBeyond;
  }
  int64_t length = end - center;
  if (Scaled(scale)) length = length * kUnitScale / scale;

  int32_t width = extensions ? read.width : 0;
  int64_t offset = 0;
  // The syllable's own assignment, read once: nothing below writes it
  // before it is saved with its extension.
  EDTLyricAssign own{};
  bool ownLoaded = false;
  if (continuation) {
    if (j == kCentre) offset = (left - right) / 2 - width - kGap;
    else if (j == kLeft) offset = (left - right - width) / 2 - kGap;
    else offset = (left - right) / 2 - width - kWideGap;
    if (extensions) offset += options.continuedOffset;
  } else {
    ownLoaded = context.LoadAssignment(running_.entry.entryNumber, assignTag, running_.index, own);
    if (ownLoaded) offset = own.hOffset;
    if (LoneSpaceEitherSet(read)) offset = extensions ? options.continuedOffset : 0;
  }

  if (extensions) {
    if (j == kCentre) length -= width + kGap + offset;
    else if (j == kLeft) length -= width / 2 + kGap + offset;
    else length -= kGap + offset;
  }
  if (a == kCentre) length += kCentredGain;
  else if (a == kRight) length -= kRightLoss;
  if (j != a) {
    if (a == kLeft) {
      if (j == kRight) length -= widest / 2;
      else if (j == kCentre) length += widest / 2;
    } else if (a == kRight) {
      if (j == kCentre) length += widest;
      else if (j == kLeft) length += widest / 2;
    } else if (a == kCentre) {
      if (j == kRight) length -= widest;
      else if (j == kLeft) length -= widest / 2;
    }
  }
  if (Scaled(scaleAt6)) length = length * kUnitScale / scaleAt6;

  // Reaching the writing counts as having written in every mode, also when
  // nothing is written: that is what lets 'H' and 'J' carry a hyphenated
  // word over a break as a continuation.
  if (mode == kModeSystemBreak || mode == kModeMeasureStart) {
    if (!continuation) return 1;
    const bool breakMode = mode == kModeSystemBreak;
    offset = breakMode ? options.breakOffset : options.measureOffset;
    const bool alternative = breakMode ? options.breakAlternative : options.measureAlternative;
    const int closer = breakMode ? options.breakCloserThan : options.measureCloserThan;
    if (alternative && length < closer) {
      if (appended && keptBefore) {
        SaveText(before);
        style_ = styleBefore;
        --syllableCount_;
      }
      AddOptionSpace(read.style, options, breakMode ? kModeSystemBreakAlternative : kModeMeasureStartAlternative);
      read = ReadSyllableOf(assignTag, text_, syllableCount_);
      offset = breakMode ? options.breakAlternativeOffset : options.measureAlternativeOffset;
    }
    EDTLyricAssign created{};
    created.lyric = text_;
    created.syllable = static_cast<int16_t>(syllableCount_);
    created.hOffset = static_cast<int16_t>(offset);
    if (context.AppendAssignment(running_.entry.entryNumber, assignTag, created)) SetLyricFlag(running_.entry);
    return 1;
  }
  if (length < options.minimumLength) length = 0;
  if (continuation) {
    if (mayWrite) {
      EDTLyricAssign created{};
      created.lyric = text_;
      created.syllable = static_cast<int16_t>(syllableCount_);
      created.hOffset = static_cast<int16_t>(offset);
      created.extension = static_cast<int16_t>(length);
      if (context.AppendAssignment(running_.entry.entryNumber, assignTag, created)) SetLyricFlag(running_.entry);
    }
    return 1;
  }
  if (ownLoaded) {
    own.extension = static_cast<int16_t>(length);
    if (LoneSpaceEitherSet(read) && mayBudge) own.hOffset = static_cast<int16_t>(offset);
    if (mayWrite) context.SaveAssignment(running_.entry.entryNumber, assignTag, running_.index, own);
  }
  return 1;
}

void CLyricInfo::AddOptionSpace(const ETextStyle& style, const TWordExtOptions& options, char mode) {
  char carets[kCaretBuffer] = {};
  TextStyleToCaretText(style_, style, carets, kCaretBuffer);
  std::u16string text;
  if (!LoadText(text)) return;
  if (!text.empty() && text.back() != kBlank && text.back() != kTab) text += kBlank;
  const auto append8 = [&](const std::string& bytes) {
    const eu16string units(bytes.c_str());
    for (unsigned short unit : units.units()) text += static_cast<char16_t>(unit);
  };
  append8(carets);
  const auto appendCharacter = [&](const std::string& character, bool hyphen) {
    append8(character);
    text += hyphen ? kHyphenMinus : kBlank;
  };
  switch (mode) {
    case kModeSystemBreak: appendCharacter(options.breakCharacter, options.breakHyphen); break;
    case kModeSystemBreakAlternative:
      appendCharacter(options.breakAlternativeCharacter, options.breakAlternativeHyphen);
      break;
    case kModeMeasureStart: appendCharacter(options.measureCharacter, options.measureHyphen); break;
    case kModeMeasureStartAlternative:
      appendCharacter(options.measureAlternativeCharacter, options.measureAlternativeHyphen);
      break;
    default:
      text += kOptionSpace;
      text += kBlank;
      break;
  }
  if (!SaveText(text)) return;
  style_ = style;
  ++syllableCount_;
}

bool CLyricInfo::LoadText(std::u16string& text) const { return ReadWholeRawText(Kind().text, text_, text); }

bool CLyricInfo::SaveText(const std::u16string& text) const {
  // Raw texts are saved by their count of units, the terminator included.
  const bool saved = fx_saveother(Kind().text, text_, 0, text.c_str(), static_cast<int>(text.size() + 1));
  if (context_ != nullptr) context_->TextWritten(Kind().text, text_);
  return saved;
}
