// Set<E>: the class library's small sets of enumeration values
// (TShiftState, TAnchors, TFontStyles ...). Values must lie in 0..63.
#pragma once

#include <cstdint>
#include <initializer_list>

// Packs enumeration values into one 64-bit word, bit n standing for the value n, so membership,
// union (+), intersection (*) and difference (-) are each plain bitwise work on that word.
template <typename E>
class Set {
 public:
  Set() = default;
  Set(std::initializer_list<E> values) {
    for (E v : values) *this << v;
  }
  Set& operator<<(E v) {
    bits_ |= Bit(v);
    return *this;
  }
  Set& operator>>(E v) {
    bits_ &= ~Bit(v);
    return *this;
  }
  bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
  bool Empty() const { return bits_ == 0; }
  void Clear() { bits_ = 0; }
  friend Set operator+(Set a, const Set& b) { a.bits_ |= b.bits_; return a; }
  friend Set operator*(Set a, const Set& b) { a.bits_ &= b.bits_; return a; }
  friend Set operator-(Set a, const Set& b) { a.bits_ &= ~b.bits_; return a; }
  friend bool operator==(const Set& a, const Set& b) { return a.bits_ == b.bits_; }
  friend bool operator!=(const Set& a, const Set& b) { return a.bits_ != b.bits_; }

 private:
  // The one is 64 bits wide because shifting an int would fail for values from 32 up; a value of 2
  // gives 4.
  static uint64_t Bit(E v) { return uint64_t{1} << static_cast<unsigned>(v); }
  uint64_t bits_ = 0;
};
