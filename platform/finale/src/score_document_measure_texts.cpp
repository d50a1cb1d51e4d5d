// Text blocks attached to measures in score documents.
#include "score_document_measure_texts.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include <finale_standin.h>
#include <win_standin.h>

namespace scoredoc::detail {

namespace fs = finale_standin;

namespace {

constexpr uint16_t kBlockKind = 0x626C;  // 'bl': raw texts 'txbl'
constexpr uint16_t kBounded = 1;
constexpr int kHighestNumber = 0x7FFF;

// A field past the end of a short record reads as 0, which the callers below take as unset, and
// memcpy allows for an offset that is not aligned.
uint16_t Word(const std::vector<uint8_t>& bytes, std::size_t offset) {
  uint16_t v = 0;
  if (offset + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 2);
  return v;
}

// The text ends at the first 0 unit or at the end of the bytes, so a record without the closing 0
// still reads; an odd last byte is left out.
std::u16string Units(const std::vector<uint8_t>& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t unit = 0;
    std::memcpy(&unit, bytes.data() + i, 2);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// The extra unit stays zero and ends the text: "Hi" makes 6 bytes, an empty text 2.
std::vector<uint8_t> UnitBytes(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// Copies the object's memory as it lies, so T has to be a plain, trivially copyable record.
template <typename T>
std::vector<uint8_t> BytesOf(const T& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// The highest number of a tag's records (cmper of 'other' keys), 0 for none.
int HighestNumber(const std::vector<fs::Record>& records, EXTAG tag) {
  int highest = 0;
  for (const fs::Record& r : records)
    if (r.tag == tag) highest = std::max<int>(highest, r.key.other.cmper);
  return highest;
}

std::string Place(const MeasureText& t) {
  return "measureTexts: staff " + std::to_string(t.staff) + ", measure " + std::to_string(t.measure);
}

}  // namespace

// The records are scanned once; after that the numbers and incis are counted on in memory. Each
// text is checked before its own records are stored, so when one throws, those of the texts before
// it are already in the document.
void InstallMeasureTexts(const std::vector<MeasureText>& texts) {
  if (texts.empty()) return;
  const std::vector<fs::Record> records = fs::AllRecords();
  int block = HighestNumber(records, kTagTextBlock);
  int raw = HighestNumber(records, kTagRawTextBlock);
  // Keyed by (staff, measure); a pair not met yet starts at 0.
  std::map<std::pair<int, int>, int16_t> nextInci;
  for (const fs::Record& r : records)
    if (r.tag == kTagMeasureTextBlock) {
      int16_t& next = nextInci[{r.key.detail.cmper1, r.key.detail.cmper2}];
      // One past the highest inci held, so gaps are not filled: incis 0 and 3 give 4.
      next = std::max<int16_t>(next, static_cast<int16_t>(r.key.detail.inci + 1));
    }
  const std::vector<int16_t> staves = fs::Staves();
  const int measures = fs::MeasureCount();
  for (const MeasureText& t : texts) {
    if (std::find(staves.begin(), staves.end(), t.staff) == staves.end())
      throw DocumentError(Place(t) + ": no staff " + std::to_string(t.staff));
    if (t.measure < 1 || t.measure > measures) throw DocumentError(Place(t) + ": no such measure");
    // Tested before counting up, so the last number given is 0x7FFF, the highest that the signed
    // 16-bit fields below hold as a positive number.
    if (block >= kHighestNumber || raw >= kHighestNumber) throw DocumentError(Place(t) + ": no text block left");
    ++raw;
    fs::PutRecord(kTagRawTextBlock, fs::OtherKey(static_cast<uint16_t>(raw)),
                  UnitBytes(win_standin::Widen(t.text, CP_UTF8)));
    ++block;
    EDTTextBlock rec{};
    rec.rawText = static_cast<int16_t>(raw);
    rec.bounded = t.bounded ? kBounded : 0;
    std::vector<uint8_t> blockBytes = BytesOf(rec);
    // The kind is written at its place in the 2004 layout, straight into the bytes, after the
    // fields set through EDTTextBlock.
    std::memcpy(blockBytes.data() + offsetof(EDTTextBlock2004, rawTextKind), &kBlockKind, sizeof kBlockKind);
    fs::PutRecord(kTagTextBlock, fs::OtherKey(static_cast<uint16_t>(block)), std::move(blockBytes));
    EDTMeasureTextBlock assignment{};
    assignment.textBlock = static_cast<int16_t>(block);
    assignment.hOffset = static_cast<int16_t>(t.hOffset);
    assignment.vOffset = static_cast<int16_t>(t.vOffset);
    // A reference, so that the increment below also counts for the next text of the same cell:
    // after incis 0 and 1, two new texts take 2 and 3.
    int16_t& inci = nextInci[{t.staff, t.measure}];
    fs::PutRecord(kTagMeasureTextBlock,
                  fs::DetailKey(static_cast<uint16_t>(t.staff), static_cast<uint16_t>(t.measure), inci++),
                  BytesOf(assignment));
  }
}

// Follows each assignment to its block and on to the raw text. An assignment with a broken link on
// the way is passed over without an error.
std::vector<MeasureText> CaptureMeasureTexts() {
  const std::vector<int16_t> staves = fs::Staves();
  const int measures = fs::MeasureCount();
  std::vector<MeasureText> out;
  for (const fs::Record& r : fs::AllRecords()) {
    if (r.tag != kTagMeasureTextBlock || r.bytes.size() < sizeof(EDTMeasureTextBlock)) continue;
    const int staff = r.key.detail.cmper1;
    const int measure = r.key.detail.cmper2;
    if (std::find(staves.begin(), staves.end(), staff) == staves.end() || measure < 1 || measure > measures) continue;
    EDTMeasureTextBlock assignment{};
    std::memcpy(&assignment, r.bytes.data(), sizeof assignment);
    if (assignment.textBlock <= 0) continue;
    const auto block = fs::GetRecord(kTagTextBlock, fs::OtherKey(static_cast<uint16_t>(assignment.textBlock)));
    if (!block || block->size() < sizeof(EDTTextBlock2004)) continue;
    // The cast turns words from 0x8000 up into negative numbers, so the test below drops them
    // together with 0.
    const auto rawNumber = static_cast<int16_t>(Word(*block, offsetof(EDTTextBlock, rawText)));
    if (rawNumber <= 0) continue;
    const auto raw = fs::GetRecord(kTagRawTextBlock, fs::OtherKey(static_cast<uint16_t>(rawNumber)));
    if (!raw) continue;
    MeasureText t;
    t.staff = staff;
    t.measure = measure;
    t.text = win_standin::Narrow(Units(*raw), CP_UTF8);
    t.hOffset = assignment.hOffset;
    t.vOffset = assignment.vOffset;
    t.bounded = Word(*block, offsetof(EDTTextBlock, bounded)) != 0;
    out.push_back(std::move(t));
  }
  return out;
}

// Works backwards along the chain that installing builds: a raw text is traced to its block, a
// block to its assignment, and an assignment to the text. The set is empty when a link is not
// found.
std::set<int> MeasureTextsMaking(const RawRecord& made, const std::vector<RawRecord>& allMade,
                                 const std::vector<MeasureText>& texts) {
  if (made.tag == kTagMeasureTextBlock) {
    // Installing numbers the assignments of a staff and measure 0, 1, 2 ... in order.
    int ordinal = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Only texts of the record's own cell are counted: if those at indexes 0 and 3 share its
      // staff and measure, inci 1 gives index 3.
      if (texts[i].staff != made.cmper || texts[i].measure != made.cmper2) continue;
      if (ordinal++ == made.inci) return {static_cast<int>(i)};
    }
    return {};
  }
  if (made.tag == kTagTextBlock) {
    // The first assignment naming the block settles the answer, as installing makes one block for
    // each text.
    for (const RawRecord& r : allMade)
      if (r.tag == kTagMeasureTextBlock && Word(r.bytes, offsetof(EDTMeasureTextBlock, textBlock)) == made.cmper)
        return MeasureTextsMaking(r, allMade, texts);
    return {};
  }
  if (made.tag == kTagRawTextBlock) {
    // The kind has to match as well as the number, since it says which raw texts the number counts
    // in. A block that leads to no text is passed over and the search goes on.
    for (const RawRecord& r : allMade)
      if (r.tag == kTagTextBlock && Word(r.bytes, offsetof(EDTTextBlock, rawText)) == made.cmper &&
          Word(r.bytes, offsetof(EDTTextBlock2004, rawTextKind)) == kBlockKind)
        if (std::set<int> owners = MeasureTextsMaking(r, allMade, texts); !owners.empty()) return owners;
  }
  return {};
}

}  // namespace scoredoc::detail
