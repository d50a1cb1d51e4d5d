// One cached smart shape: an alignable item holding a copy of the shape's
// record. Its staff, measure and position are those of the shape's start (for
// an entry-attached shape the position is the start entry's number).
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "model/expression.h"

class TSmartShape : public TExpression {
 public:
  // The sort key takes the measure duration of the start's staff and
  // measure, when the host knows one; the item is above when the start's
  // vertical offset is 0 or more.
  TSmartShape(int number, const EDTSmartShapeNative& record);
  TSmartShape(const TSmartShape&) = default;
  TSmartShape& operator=(const TSmartShape&) = default;

  bool IsText() const override { return false; }
  bool IsShape() const override { return false; }
  int DyNumber() const override { return 0; }
  // Seen from measures first..last: the end's offset when the start lies
  // outside them, the mean of both ends when both lie inside, else the
  // start's offset.
  int GetY(int first, int last) const override;
  // Sets the offset of each end inside first..last (an entry-attached shape's
  // ends get the context words 0x400D and 0x400C) and clears bit 0 of the
  // first flag word.
  void SetY(int y, int first, int last) override;
  // Both ends at one height: mode 0 the higher, 1 the lower, 2 their mean
  // (truncated toward zero), any other mode the start's.
  void Straighten(int mode) override;
  void* pdata() override { return nullptr; }
  // Writes back what was changed in the record copy since it was read: the
  // shape's record is read again and takes the fields the copy changed,
  // keeping every other field as the document holds it now (an end Finale
  // moved onto a pasted copy of its entry stays there). The copy then holds
  // what was written. A shape no longer in the document is not written:
  // false.
  bool Save() override;
  // Takes the record as the document holds it now (a check read it): it
  // becomes the copy, and what a later Save finds the copy's changes by.
  void Reread(const EDTSmartShapeNative& record);

  bool EntryAttached() const;
  int16_t Type() const { return Record.type; }
  const SSENDPT& Start() const { return Record.start.endPoint; }
  const SSENDPT& End() const { return Record.end.endPoint; }

  int32_t Number = 0;
  EDTSmartShapeNative Record{};  // the copy that the edits change

 private:
  EDTSmartShapeNative read_{};  // the record as the document held it when last read or written
};
