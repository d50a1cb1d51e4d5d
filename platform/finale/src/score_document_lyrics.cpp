// Lyrics in score documents.
#include "score_document_lyrics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <finale_standin.h>
#include <win_standin.h>

namespace scoredoc::detail {

namespace fs = finale_standin;

namespace {

constexpr int kLayerCount = 4;
// Assignment records hold the text number in an int16_t, so 0x7FFF is the largest number a
// syllable can refer to. CaptureLyrics skips texts numbered above it.
constexpr int kHighestNumber = 0x7FFF;

// Ties a lyric kind to its two record tags, one for the text and one for the per-entry
// assignments. Install and capture both read this table, so they agree on the tags.
struct KindTags {
  LyricKind kind;
  EXTAG text;
  EXTAG assignment;
};
constexpr std::array<KindTags, 3> kKinds = {{{LyricKind::kVerse, kTagRawTextVerse, kTagVerseAssign},
                                             {LyricKind::kChorus, kTagRawTextChorus, kTagChorusAssign},
                                             {LyricKind::kSection, kTagRawTextSection, kTagSectionAssign}}};

const KindTags& TagsOf(LyricKind kind) {
  for (const KindTags& k : kKinds)
    if (k.kind == kind) return k;
  // A kind with no row is treated as the first row, verse.
  return kKinds[0];
}

// Keeps a zero unit at the end: two characters give six bytes, and empty text gives two zero
// bytes. CaptureLyrics compares stored records against exactly this form.
std::vector<uint8_t> UnitBytes(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

std::u16string Units(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  // Stops at the first zero unit or when fewer than two bytes remain, so five bytes yield at most
  // two units and the odd byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = 0;
    std::memcpy(&unit, bytes.data() + i, 2);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

std::string Place(const Syllable& s) {
  return "lyrics: staff " + std::to_string(s.staff) + ", measure " + std::to_string(s.measure) + ", layer " +
         std::to_string(s.layer) + ", entry " + std::to_string(s.entry);
}

std::vector<uint8_t> AssignmentBytes(const Syllable& s) {
  // Zero-initialised so that reserved10 stays zero, which ReadableAssignment insists on when the
  // record is read back.
  EDTLyricAssign record{};
  record.lyric = static_cast<int16_t>(s.text);
  record.syllable = static_cast<int16_t>(s.syllable);
  record.hOffset = static_cast<int16_t>(s.hOffset);
  record.vOffset = static_cast<int16_t>(s.vOffset);
  record.extension = static_cast<int16_t>(s.extension);
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// The assignment as a syllable, when loading it would write these bytes again.
std::optional<EDTLyricAssign> ReadableAssignment(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != sizeof(EDTLyricAssign)) return std::nullopt;
  EDTLyricAssign record{};
  std::memcpy(&record, bytes.data(), sizeof record);
  // Text and syllable numbers count from 1.
  if (record.lyric < 1 || record.syllable < 1) return std::nullopt;
  // A Syllable has nowhere to keep these bytes, so a record that uses them could not be written
  // back unchanged.
  if (std::any_of(std::begin(record.reserved10), std::end(record.reserved10), [](uint8_t b) { return b != 0; }))
    return std::nullopt;
  return record;
}

}  // namespace

// Several syllables on one entry, such as a verse and a chorus, collapse into one place.
std::set<EntryPlace> EntriesWithSyllables(const Lyrics& lyrics) {
  std::set<EntryPlace> places;
  for (const Syllable& s : lyrics.syllables) places.insert({s.staff, s.measure, s.layer, s.entry});
  return places;
}

// Texts go in before syllables. A bad place throws in mid-loop, and nothing here takes back
// records already put.
void InstallLyrics(const Lyrics& lyrics) {
  for (const LyricText& t : lyrics.texts)
    fs::PutRecord(TagsOf(t.kind).text, fs::OtherKey(static_cast<uint16_t>(t.number), 0),
                  UnitBytes(win_standin::Widen(t.text, CP_UTF8)));
  // Next free inci per entry and tag, starting at 0. Two verse syllables and one chorus syllable
  // on the same entry get 0, 1 and 0. The numbers must have no gaps, because CaptureLyrics stops
  // at the first missing one.
  std::map<std::pair<int32_t, EXTAG>, int16_t> nextInci;
  for (const Syllable& s : lyrics.syllables) {
    if (s.layer < 1 || s.layer > kLayerCount || s.entry < 1) throw DocumentError(Place(s) + ": no such entry");
    const std::vector<EXENTRY> cell = fs::GetCell(static_cast<int16_t>(s.staff), static_cast<int16_t>(s.measure),
                                                  static_cast<int16_t>(s.layer - 1));
    if (static_cast<std::size_t>(s.entry) > cell.size()) throw DocumentError(Place(s) + ": no such entry");
    // Places count entries from 1 within the cell, while detail records are keyed by the entry's
    // own number.
    const int32_t entry = cell[static_cast<std::size_t>(s.entry - 1)].entryNumber;
    const EXTAG tag = TagsOf(s.kind).assignment;
    int16_t& inci = nextInci[{entry, tag}];
    fs::PutRecord(tag, fs::EntryDetailKey(entry, inci++), AssignmentBytes(s));
  }
}

Lyrics CaptureLyrics() {
  Lyrics lyrics;
  for (const fs::Record& r : fs::AllRecords())
    for (const KindTags& k : kKinds) {
      if (r.tag != k.text || r.key.other.inci != 0) continue;
      const int number = r.key.other.cmper;
      if (number < 1 || number > kHighestNumber) continue;
      std::string text = win_standin::Narrow(Units(r.bytes), CP_UTF8);
      // The text is kept only if encoding it again gives the same bytes. A missing terminator, or
      // extra bytes after it, fails this test.
      if (UnitBytes(win_standin::Widen(text, CP_UTF8)) != r.bytes) continue;  // not text: stays raw
      lyrics.texts.push_back({k.kind, number, std::move(text)});
    }
  // Orders by kind, then number; texts equal in both keep their record order.
  std::stable_sort(lyrics.texts.begin(), lyrics.texts.end(), [](const LyricText& a, const LyricText& b) {
    return std::pair(a.kind, a.number) < std::pair(b.kind, b.number);
  });
  const int measures = fs::MeasureCount();
  for (int16_t staff : fs::Staves())
    for (int measure = 1; measure <= measures; ++measure)
      for (int layer = 1; layer <= kLayerCount; ++layer) {
        const std::vector<EXENTRY> cell =
            fs::GetCell(staff, static_cast<int16_t>(measure), static_cast<int16_t>(layer - 1));
        for (std::size_t i = 0; i < cell.size(); ++i) {
          if ((cell[i].flags & kEntryHasLyrics) == 0) continue;
          const int32_t entry = cell[i].entryNumber;
          for (const KindTags& k : kKinds) {
            // Collected apart so that a kind is taken whole or not at all for an entry: if inci 2
            // is unreadable, 0 and 1 are dropped too, while the entry's other kinds are
            // unaffected.
            std::vector<Syllable> ofKind;
            bool readable = true;
            for (int16_t inci = 0; readable; ++inci) {
              const auto bytes = fs::GetRecord(k.assignment, fs::EntryDetailKey(entry, inci));
              // A missing record is the normal end of the run and leaves readable true.
              if (!bytes) break;
              const auto record = ReadableAssignment(*bytes);
              if (!record) {
                readable = false;
                break;
              }
              // Index 0 becomes entry 1, the reverse of the lookup in InstallLyrics. Pushing in
              // inci order lets a later install hand out the same inci values.
              ofKind.push_back({staff, layer, measure, static_cast<int>(i) + 1, k.kind, record->lyric,
                                record->syllable, record->hOffset, record->vOffset, record->extension});
            }
            if (readable) lyrics.syllables.insert(lyrics.syllables.end(), ofKind.begin(), ofKind.end());
          }
        }
      }
  return lyrics;
}

}  // namespace scoredoc::detail
