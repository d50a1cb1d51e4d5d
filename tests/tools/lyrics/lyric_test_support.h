// Lyric records of the current document as the lyric tests write and read
// them: raw texts, assignments, lyric details.
#pragma once

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/typed_records.h>

#include <cstring>
#include <string>
#include <vector>

namespace lyrictest {

inline void PutText(EXTAG tag, int number, const std::u16string& text) {
  // One UTF-16 unit more than the text, zero-filled, so the copy leaves a terminating zero: "la"
  // takes 6 bytes, an empty text 2.
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  finale_standin::PutRecord(tag, finale_standin::OtherKey(static_cast<uint16_t>(number), 0), std::move(bytes));
}

// Fields without a parameter, such as vOffset, stay zero; a test sets them on the returned record
// before storing it.
inline EDTLyricAssign Assignment(int lyric, int syllable, int hOffset = 0, int extension = 0) {
  EDTLyricAssign record{};
  record.lyric = static_cast<int16_t>(lyric);
  record.syllable = static_cast<int16_t>(syllable);
  record.hOffset = static_cast<int16_t>(hOffset);
  record.extension = static_cast<int16_t>(extension);
  return record;
}

// The index is the place among the entry's records, not the lyric number: verses 1 and 3 on one
// note go in at 0 and 1.
inline void PutAssignment(EXTAG tag, int32_t entry, int index, const EDTLyricAssign& record) {
  testkit::PutRecordAs(tag, finale_standin::EntryDetailKey(entry, static_cast<int16_t>(index)), record);
}

inline std::vector<EDTLyricAssign> Assignments(EXTAG tag, int32_t entry) {
  return testkit::EntryDetailsAs<EDTLyricAssign>(tag, entry);
}

// The entry's 'dtLE' with its justification and alignment bytes.
inline void PutLyricDetail(int32_t entry, int justification, int alignment) {
  EDTLyricDetail detail{};
  detail.justification = static_cast<uint8_t>(justification);
  detail.alignment = static_cast<uint8_t>(alignment);
  // The entry is cut to 16 bits here, unlike in the assignments' key, so entry 65537 would be
  // filed under 1.
  testkit::PutRecordAs(kTagLyricDetail, finale_standin::DetailKey(0, static_cast<uint16_t>(entry), 0), detail);
}

}  // namespace lyrictest
