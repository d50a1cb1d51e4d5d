// A snapshot of the document's text expression definitions in the host's 2012
// layout: lookups by position, dynamics and music-font tests, and
// find-or-create of a definition by text and attributes (GetDy).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/eu16string.h"

class TTxtExprRec2012 {
 public:
  // Writes the definition, and its text block when pending; the host's answer
  // for the definition.
  bool Save();
  bool isDynamics() const;
  bool isMusical() const;
  eu16string TextNoCarets() const;

  int16_t number = 0;
  int16_t size = 0;                    // bytes of the raw record as held
  std::shared_ptr<std::vector<uint8_t>> raw;  // the 'SODT' record, 2012 layout
  eu16string text;                     // the text block's text, carets included
  eu16string description;
  uint8_t textBlockPending = 0;        // the text goes to a text block at the next Save
  uint8_t metatoolKey = 0;
};

class TTextExpressions2012 {
 public:
  void Load();
  // Gives each definition the key of its expression metatool: every key 1 to
  // 255 whose 'ot&d' record has kind 1 (a text expression) in its second word
  // goes to the definition its first word names. Keys of no definition held
  // are passed over; a definition without such a key gets 0.
  void LoadShortcuts();
  int Count() const { return static_cast<int>(count_); }
  // The definition at a 0-based index; outside the list, one shared empty definition.
  TTxtExprRec2012* Get(int index);
  // The number of the first definition with this text and attributes (0 =
  // any), or of a new one made for it.
  int GetDy(const eu16string& text, int flags, int attr4, int attr6);
  // Appends a fresh definition under a number the document does not use yet.
  TTxtExprRec2012* New();
  void CleanUp();

  uint32_t LastNumber() const { return lastNumber_; }

 private:
  std::vector<std::unique_ptr<TTxtExprRec2012>> definitions_;
  uint32_t lastNumber_ = 0;
  uint32_t count_ = 0;
};

// The global cache, reloaded by the engine before every utility.
extern TTextExpressions2012* const TE2012;
