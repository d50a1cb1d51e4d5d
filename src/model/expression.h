// An item that alignment can move up and down: a measure expression or a
// smart shape. Its place in time is its staff, measure and position; its
// height is GetY plus its reference height.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

class TExpression {
 public:
  TExpression() = default;
  TExpression(const TExpression&) = default;
  TExpression& operator=(const TExpression&) = default;
  virtual ~TExpression() = default;

  virtual bool IsText() const = 0;
  virtual bool IsShape() const = 0;
  // Number of the item's text expression definition.
  virtual int DyNumber() const = 0;
  // The item's vertical offset as seen from the measures first..last.
  virtual int GetY(int first, int last) const = 0;
  // Sets the vertical offset as seen from the measures first..last.
  virtual void SetY(int y, int first, int last) = 0;
  virtual int GetX(int, int, int, double) const { return 0; }
  // Leaves its outputs alone.
  virtual bool GetTextExtent(EMeasureMetrics, const EEntryMetrics*, int&, int&, int&, int&) const { return false; }
  virtual void Straighten(int /*mode*/) {}
  // The item's host record, when it keeps one for others to write.
  virtual void* pdata() = 0;
  // Writes the item back to the document; the host's answer.
  virtual bool Save() = 0;
  virtual void Calculate(int, int, double, int, bool, EMeasureMetrics, const EEntryMetrics*) {}

  int32_t Staff = 0;
  int32_t ItemNumber = 0;       // a measure expression's index within its measure
  int32_t Measure = 0;          // measure of the item's start
  int32_t Position = 0;         // EDU from the start of that measure
  int32_t SortKey = 0;          // measure x 1000 + position x 1000 / measure duration: time order across measures
  int32_t ReferenceHeight = 0;  // EVPU; the height is GetY plus this
  int32_t MovedDistance = 0;    // how far the last alignment moved the item, EVPU
  bool Follower = false;        // outside the statistics; moves with its nearest aligned neighbour
  bool Above = false;           // counts as above the staff
};
