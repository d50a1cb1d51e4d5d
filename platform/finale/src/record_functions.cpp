// FX_LoadEData, FX_SaveEData, FX_CreateEData, FX_DeleteEData, FX_NextEData.
#include "derived_records.h"
#include "fx_impl.h"
#include "new_shape_number.h"
#include "record_layouts.h"
#include "regions_measures.h"
#include "run_recording.h"
#include "score_queries.h"
#include "standin_state.h"
#include "text_expression_layouts.h"

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace finale_standin::fx {
namespace {

using detail::KeyShape;
using detail::RecordBytes;
using detail::RecordStore;
using detail::StoreKey;

// A raw text as stored: UTF-16 units up to the terminator (or `units` units
// when none comes first), then the terminator.
RecordStore::Bytes RawTextBytes(const void* buffer, uint32_t units) {
  std::u16string text;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < units; ++i) {
    char16_t unit;
    // Copied bytewise because the caller's buffer need not be aligned for char16_t.
    std::memcpy(&unit, bytes + 2 * i, sizeof unit);
    if (unit == 0) break;
    text.push_back(unit);
  }
  text.push_back(u'\0');
  // The body counts bytes, two to a unit: a text of 3 units takes 8 bytes with its terminator, an
  // empty one 2.
  RecordStore::Bytes out(text.size() * 2);
  std::memcpy(out.data(), text.data(), out.size());
  return out;
}

// The 'SOSC' record at (staff, measure, position) is the staff's 'SOIS'
// record; at a measure the document does not hold there is none.
std::optional<RecordBytes> FindStored(const detail::Document& doc, EXTAG tag, const StoreKey& key) {
  // The key decodes to staff in `group`, measure in `sub` and position in `index`. The position is
  // not looked at, so two positions in one measure give the same bytes.
  if (tag == kTagStaffSpecAt) {
    if (key.sub < 1 || key.sub > detail::MeasureCountOf(doc.data)) return std::nullopt;
    return doc.data.records.Find(kTagStaffSpec, {key.group, 0, 0});
  }
  return doc.data.records.Find(tag, key);
}

// The text a layout with an inline text shows after its fixed bytes.
std::string InlineText(EXTAG tag, EVERSION ver, RecordBytes stored) {
  if (detail::InlineTextOffset(tag, ver) == 0) return {};
  return detail::TextExpressionInlineText(stored);
}

// The size protocol that loading and stepping share. A null buffer is a size query and succeeds;
// otherwise *size is the capacity on entry and the full length on return. Too small a buffer
// copies nothing and returns 0, but still reports the length: a 26-byte view asked for with
// capacity 10 leaves 26 in *size.
FXBOOL Deliver(EXTAG tag, EVERSION ver, RecordBytes stored, void* buffer, uint32_t* size) {
  // Layouts are listed under 'SOIS', so a 'SOSC' read must ask for them by that tag.
  const EXTAG viewTag = tag == kTagStaffSpecAt ? kTagStaffSpec : tag;
  // The capacity takes part in choosing the layout of a text block, so a size query passes 0.
  if (detail::SeenAsStored(viewTag, ver, buffer && size ? *size : 0)) {
    // The stored bytes as they are, without a copy of them first.
    if (!buffer) {
      if (size) *size = static_cast<uint32_t>(stored.size());
      return 1;
    }
    if (!size) return 0;
    const uint32_t capacity = *size;
    *size = static_cast<uint32_t>(stored.size());
    if (stored.size() > capacity) return 0;
    if (!stored.empty()) std::memcpy(buffer, stored.data(), stored.size());
    // A Global record shorter than the buffer has the rest cleared: 4 stored bytes in a buffer of
    // 10 zero bytes 4 to 9. The check above keeps the subtraction from wrapping.
    if (detail::KeyShapeOf(tag) == KeyShape::Global)
      std::memset(static_cast<uint8_t*>(buffer) + stored.size(), 0, capacity - stored.size());
    return 1;
  }
  const std::string inlineText = InlineText(viewTag, ver, stored);
  if (!buffer) {
    if (size) *size = static_cast<uint32_t>(detail::ToView(viewTag, ver, 0, stored, inlineText).size());
    return 1;
  }
  if (!size) return 0;
  const uint32_t capacity = *size;
  // Built with the caller's real capacity, read before *size is overwritten, since that number can
  // select the layout.
  RecordStore::Bytes view = detail::ToView(viewTag, ver, capacity, stored, inlineText);
  if (detail::InlineTextOffset(viewTag, ver) != 0) detail::ApplyTextBlockFontWords(stored, view);
  *size = static_cast<uint32_t>(view.size());
  if (view.size() > capacity) return 0;
  if (!view.empty()) std::memcpy(buffer, view.data(), view.size());
  if (detail::KeyShapeOf(tag) == KeyShape::Global)
    std::memset(static_cast<uint8_t*>(buffer) + view.size(), 0, capacity - view.size());
  return 1;
}

// The body that saving and creating store. `size` counts UTF-16 units for a raw text and bytes for
// the other tags. `stored` is the body being overwritten, empty for a new record.
RecordStore::Bytes NewBody(EXTAG tag, EVERSION ver, const void* buffer, uint32_t size, RecordStore::Bytes stored) {
  if (IsRawTextTag(tag)) return buffer ? RawTextBytes(buffer, size) : RecordStore::Bytes(2, 0);  // just the terminator
  if (!buffer) {
    // Without data the record is zeros: `size` of them, or the current layout's length when `size`
    // is 0. A tag without a fixed size then gets an empty body.
    const size_t length = size ? size : detail::StoredSize(tag);
    return RecordStore::Bytes(length, 0);
  }
  // A layout that covers part of the record changes that part; the remaining bytes come from
  // `stored`.
  return detail::FromView(tag, ver, static_cast<const uint8_t*>(buffer), size, std::move(stored));
}

// The number a record made at cmper 0xFFFF takes. A smart shape takes the
// number new shapes take (NewShapeNumber): none where every one is taken.
std::optional<int64_t> NewNumber(EXTAG tag, const RecordStore& records) {
  if (tag == kTagSmartShape) {
    const std::optional<int> shape = detail::NewShapeNumber(records);
    if (!shape) return std::nullopt;
    return *shape;
  }
  if (tag == kTagCategorySettings) return detail::NewCategoryNumber(records);
  return records.NewGroup(tag);
}

}  // namespace

namespace {

// The plug-in reads a shape's record or assignments: the numbers a clear or
// paste freed before are no longer given again (ShapeNumbers).
void ShapesRead(detail::Document& doc, EXTAG tag) {
  if (tag == kTagSmartShape || tag == kTagSmartShapeMeasMark) doc.data.shapeNumbersFreed.Clear();
}

}  // namespace

FXBOOL LoadEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !key) return 0;
  // Done before the lookup, so a read that finds nothing has the same effect.
  ShapesRead(*doc, tag);
  // Recorded while *size still holds the caller's capacity; Deliver overwrites it.
  if (detail::RunRecorder* recorder = detail::S().recording.get())
    recorder->RecordRead(tag, *key, ver, buffer, size, false);
  const StoreKey k = detail::DecodeKey(detail::KeyShapeOf(tag), *key);
  const std::optional<RecordBytes> stored = FindStored(*doc, tag, k);
  if (stored) return Deliver(tag, ver, *stored, buffer, size);
  // Reached when the store has no such record, so a stored one wins over a derived one.
  const auto derived = detail::DerivedRecord(doc->data, tag, k);
  return derived ? Deliver(tag, ver, *derived, buffer, size) : FXBOOL{0};
}

namespace {

// Saving, creating, deleting and stepping call this before they touch the store; loading does not.
void RefuseFontTableRecord(EXTAG tag, const char* call) {
  if (detail::IsFontTableRecord(tag))
    throw std::logic_error(std::string("stand-in: ") + call + " of 'SOFN' not supported (the font table answers it)");
}

}  // namespace

// Writes the record whether or not it exists yet. A null buffer is accepted with size 0, which
// stores the empty form NewBody makes.
FXBOOL SaveEData(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !key || (!buffer && size > 0)) return 0;
  if (tag == kTagStaffSpecAt) throw std::logic_error("stand-in: FX_SaveEData of 'SOSC' not supported (save 'SOIS')");
  RefuseFontTableRecord(tag, "FX_SaveEData");
  const StoreKey k = detail::DecodeKey(detail::KeyShapeOf(tag), *key);
  const std::optional<RecordBytes> existing = doc->data.records.Find(tag, k);
  // The held bytes are copied into a body of their own: `existing` is a view that ends when the
  // record changes, and NewBody builds on the old bytes.
  RecordStore::Bytes body =
      NewBody(tag, ver, buffer, size, existing ? RecordStore::Bytes(existing->begin(), existing->end()) : RecordStore::Bytes{});
  if (const size_t textOffset = detail::InlineTextOffset(tag, ver); textOffset != 0) {
    // The inline text goes into the definition's text block (made when missing).
    if (!buffer || size < textOffset)
      throw std::logic_error("stand-in: FX_SaveEData of a layout shorter than its fixed part");
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    std::string text;
    // The text ends at a zero or at the end of the buffer. With the text at byte 12 and size 15,
    // the bytes 'p', 'p', 0 give "pp"; size 12 gives an empty text.
    for (size_t i = textOffset; i < size && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
    // Comes before Put because it works on the body about to be stored. If it fails, the
    // definition itself stays unwritten.
    if (!detail::StoreTextExpressionInlineText(body, text)) return 0;
  }
  doc->data.records.Put(tag, k, std::move(body));
  if (detail::RunRecorder* recorder = detail::S().recording.get()) recorder->RecordWritten(tag, *key);
  return 1;
}

// Replaces the "new" markers in the key by real numbers, stores the body and writes the finished
// key back, which is how the caller learns the numbers. On failure *key is unchanged.
FXBOOL CreateEData(EXTAG tag, EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !key) return 0;
  if (tag == kTagStaffSpecAt) throw std::logic_error("stand-in: FX_CreateEData of 'SOSC' not supported");
  RefuseFontTableRecord(tag, "FX_CreateEData");
  if (detail::InlineTextOffset(tag, ver) != 0)
    throw std::logic_error("stand-in: FX_CreateEData of a layout with an inline text not supported");
  const KeyShape shape = detail::KeyShapeOf(tag);
  StoreKey k = detail::DecodeKey(shape, *key);
  RecordStore& records = doc->data.records;
  bool newStaff = false;
  // An inci taken one past the list's last is free by its making: a list is
  // appended to without looking the new key up again.
  bool appended = false;
  switch (shape) {
    case KeyShape::Other:
      if (k.group == kNewCmper) {
        const std::optional<int64_t> number = NewNumber(tag, records);
        if (!number) return 0;
        k.group = *number;
        // A number just taken has an empty list, so its first inci is 0 without a search.
        if (k.index == kNewInci) k.index = 0;
        // Set when the staff's number was asked for; a staff made at a number the caller gave does
        // not join the staff list.
        newStaff = tag == kTagStaffSpec;
      } else if (k.index == kNewInci) {
        k.index = records.NextIndex(tag, k.group, 0);
        appended = true;
      }
      break;
    case KeyShape::Detail:
      // The order matters: the new `sub` is looked up within the final `group`, and the new inci
      // within both.
      if (k.group == kNewCmper) k.group = records.NewGroup(tag);
      if (k.sub == kNewCmper) k.sub = records.NewSub(tag, k.group);
      if (k.index == kNewInci) {
        k.index = records.NextIndex(tag, k.group, k.sub);
        appended = true;
      }
      break;
    case KeyShape::EntryDetail:
      // The entry number is taken as given; the inci is the one part that can be asked for here.
      if (k.index == kNewInci) {
        k.index = records.NextIndex(tag, k.group, 0);
        appended = true;
      }
      break;
    // Keys of the remaining shapes are used as given.
    default:
      break;
  }
  if (!appended && records.Find(tag, k)) return 0;  // never overwrites: saving does that
  // A measure appended without data takes the time, key and width of the
  // measure before it.
  if (tag == kTagMeasureSpec && buffer == nullptr && shape == KeyShape::Other && k.index == 0 &&
      k.group == detail::MeasureCountOf(doc->data) + 1 && detail::AppendMeasure(doc->data)) {
    *key = detail::EncodeKey(shape, k);
    if (detail::RunRecorder* recorder = detail::S().recording.get()) recorder->RecordWritten(tag, *key);
    return 1;
  }
  records.Put(tag, k, NewBody(tag, ver, buffer, size, {}));
  if (newStaff) {
    // A new staff joins the end of the global staff list.
    EDTInstrumentUsed used{};
    used.staff = static_cast<int16_t>(k.group);
    const auto* p = reinterpret_cast<const uint8_t*>(&used);
    records.Put(kTagInstrumentUsed, {0, 0, records.NextIndex(kTagInstrumentUsed, 0, 0)},
                RecordStore::Bytes(p, p + sizeof used));
  }
  *key = detail::EncodeKey(shape, k);
  if (detail::RunRecorder* recorder = detail::S().recording.get()) recorder->RecordWritten(tag, *key);
  return 1;
}

// In a list that closes its gaps the later records move down: after inci 0 is deleted, the old
// inci 1 answers at 0.
FXBOOL DeleteEData(EXTAG tag, const EDataID* key, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !key) return 0;
  if (tag == kTagStaffSpecAt) throw std::logic_error("stand-in: FX_DeleteEData of 'SOSC' not supported");
  RefuseFontTableRecord(tag, "FX_DeleteEData");
  if (!doc->data.records.Delete(tag, detail::DecodeKey(detail::KeyShapeOf(tag), *key))) return 0;
  if (detail::RunRecorder* recorder = detail::S().recording.get()) recorder->RecordWritten(tag, *key);
  return 1;
}

// Steps to the first stored record after `key`, which need not exist itself. Derived records are
// not visited.
FXBOOL NextEData(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !key) return 0;
  if (tag == kTagStaffSpecAt) throw std::logic_error("stand-in: FX_NextEData of 'SOSC' not supported");
  RefuseFontTableRecord(tag, "FX_NextEData");
  ShapesRead(*doc, tag);
  const KeyShape shape = detail::KeyShapeOf(tag);
  const auto next = doc->data.records.RecordAfter(tag, detail::DecodeKey(shape, *key));
  detail::RunRecorder* recorder = detail::S().recording.get();
  // At the end of the records the caller's own key is recorded, with the last argument true.
  if (recorder)
    recorder->RecordRead(tag, next ? detail::EncodeKey(shape, next->first) : *key, ver, buffer, size, !next);
  if (!next) return 0;
  // The key advances after delivery, so a call that failed on a small buffer can be repeated with
  // the same key and the size it reported.
  if (!Deliver(tag, ver, next->second, buffer, size)) return 0;
  *key = detail::EncodeKey(shape, next->first);
  return 1;
}

}  // namespace finale_standin::fx
