// A fixture for the score model's tests: one open document, the frame's
// globals the model reads at their start-up values, and small builders for
// the records the model reads (staff lists with positions, text blocks,
// groups, systems, pages, text expression definitions and marking categories).
#pragma once

#include <finale_standin.h>
#include <testkit/fixture.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame/globals.h"
#include "model/text_expression_layouts.h"

// A text expression definition as the builders below write it.
struct Definition {
  // The argument order follows the member order, and only the text is required:
  // Definition(u"dim.") has no flags, no category and an empty description.
  Definition(std::u16string t, uint16_t fl = 0, int16_t a4 = 0, int16_t a6 = 0, uint16_t c = 0,
             std::u16string d = u"")
      : text(std::move(t)), flags(fl), attr4(a4), attr6(a6), category(c), description(std::move(d)) {}
  std::u16string text;
  uint16_t flags;
  int16_t attr4;
  int16_t attr6;
  uint16_t category;
  std::u16string description;
};

class ModelTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    finale_standin::NewDocument(u"Model");
    Host.language = 0;
    Host.FinVersion = 0x19000000;
    Host.FinaleVersion = 2014;
    Host.GAvoidUpdateLayout = false;
    Host.FinaleWindowTitle = "Finale - [Model]";
  }
  // SetUp writes these values before a test and this puts the language, the update flag and the
  // title back after it, because Host is global state that a later test would otherwise read. The
  // base class goes last here and first in SetUp.
  void TearDown() override {
    Host.language = 0;
    Host.GAvoidUpdateLayout = false;
    Host.FinaleWindowTitle.clear();
    QdTest::TearDown();
  }

  // Copies the object representation, so Body must be trivially copyable; padding bytes go into
  // the record too.
  template <typename Body>
  static std::vector<uint8_t> Bytes(const Body& body) {
    std::vector<uint8_t> bytes(sizeof body);
    std::memcpy(bytes.data(), &body, sizeof body);
    return bytes;
  }
  // Copies no more than the smaller of the two sizes. A record shorter than Body leaves the
  // remaining fields zero, and a longer one loses its tail.
  template <typename Body>
  static Body Body_(const std::vector<uint8_t>& bytes) {
    Body body{};
    std::memcpy(&body, bytes.data(), std::min(bytes.size(), sizeof body));
    return body;
  }
  // A missing record marks the test as failed but does not stop it: the caller goes on with a
  // zeroed Body, so checks after this one may fail as well.
  template <typename Body>
  static Body Stored(EXTAG tag, const EDataID& key) {
    const auto bytes = finale_standin::GetRecord(tag, key);
    EXPECT_TRUE(bytes.has_value());
    return bytes ? Body_<Body>(*bytes) : Body{};
  }

  // A staff list given as (staff, vertical position), top to bottom.
  static void PutStaffList(uint16_t list, const std::vector<std::pair<int16_t, int32_t>>& staves) {
    std::vector<int16_t> numbers;
    for (const auto& s : staves) numbers.push_back(s.first);
    finale_standin::SetStaffList(list, numbers);
    // The index becomes the inci of the key, so the order of the vector is the order of the slots.
    // {{3, 0}, {1, -200}} stores staff 3 under inci 0 and staff 1 under inci 1.
    for (size_t i = 0; i < staves.size(); ++i) {
      EDTInstrumentUsed rec{};
      rec.staff = staves[i].first;
      rec.position = staves[i].second;
      finale_standin::PutRecord(kTagInstrumentUsed, finale_standin::OtherKey(list, static_cast<int16_t>(i)),
                                Bytes(rec));
    }
  }

  // A text block numbered `number` whose raw text of `kind` holds `text`.
  static void PutTextBlock(uint16_t number, const std::u16string& text, uint16_t kind = 0x626C /* 'bl' */) {
    EDTTextBlock2004 block{};
    block.rawText = static_cast<int16_t>(number);
    block.rawTextKind = kind;
    // The record has the size of EDTTextBlock, while only the 2004 layout is filled in at its
    // start; the bytes behind it stay zero.
    std::vector<uint8_t> blockBytes(sizeof(EDTTextBlock), 0);
    std::memcpy(blockBytes.data(), &block, sizeof block);
    finale_standin::PutRecord(kTagTextBlock, finale_standin::OtherKey(number), blockBytes);
    // One extra zero unit ends the text: "dim." takes 10 bytes, of which the copy fills 8.
    std::vector<uint8_t> raw((text.size() + 1) * 2, 0);
    std::memcpy(raw.data(), text.data(), text.size() * 2);
    // The kind fills the low half of the tag, so the default 'bl' gives 'txbl' and kExpressionKind
    // gives 'txxp'.
    finale_standin::PutRecord(MakeExtag('t', 'x', 0, 0) | kind, finale_standin::OtherKey(number), raw);
  }

  // The margins are derived from the number, so a test can tell which system a record came from:
  // system 3 gets left 30 and right 31.
  static void PutSystem(uint16_t number, int16_t first, int16_t end) {
    EDTStaffSystemSpec2005 spec{};
    spec.startMeasure = first;
    spec.endMeasure = end;
    spec.left = static_cast<int16_t>(number * 10);
    spec.right = static_cast<int16_t>(number * 10 + 1);
    finale_standin::PutRecord(kTagStaffSystemSpec, finale_standin::OtherKey(number), Bytes(spec));
  }

  static EDTStaffSystemSpec2005 System(uint16_t number) {
    return Stored<EDTStaffSystemSpec2005>(kTagStaffSystemSpec, finale_standin::OtherKey(number));
  }

  static constexpr uint16_t kExpressionKind = 0x7870;  // the "xp" of 'txxp'

  // Definition n with its text in text block 100 + n.
  static void PutDefinition(uint16_t n, const Definition& d) {
    const auto block = static_cast<uint16_t>(100 + n);
    PutTextBlock(block, d.text, kExpressionKind);
    // The description comes last and sets the record's length; an empty one still keeps its two
    // terminating zero bytes.
    std::vector<uint8_t> raw(sodt::kDescription + (d.description.size() + 1) * 2, 0);
    sodt::SetWord(raw.data(), sodt::kTextBlock, static_cast<int16_t>(block));
    sodt::SetWord(raw.data(), sodt::kAttr4, d.attr4);
    sodt::SetWord(raw.data(), sodt::kAttr6, d.attr6);
    sodt::SetWord(raw.data(), sodt::kFlags, static_cast<int16_t>(d.flags));
    sodt::SetWord(raw.data(), sodt::kCategory, static_cast<int16_t>(d.category));
    std::memcpy(raw.data() + sodt::kDescription, d.description.data(), d.description.size() * 2);
    finale_standin::PutRecord(kTagTextExpressionDef, finale_standin::OtherKey(n), raw);
  }
  static void PutCategory(uint16_t n, const std::u16string& name) {
    // The record has a fixed size, so the name must fit behind kCategoryName with room for a
    // terminating zero unit.
    std::vector<uint8_t> raw(sodt::kCategoryRecordSize, 0);
    std::memcpy(raw.data() + sodt::kCategoryName, name.data(), name.size() * 2);
    finale_standin::PutRecord(kTagMarkingCategory, finale_standin::OtherKey(n), raw);
  }

  static void AddMeasures(int count, int16_t width = 240) {
    for (int i = 0; i < count; ++i) {
      finale_standin::MeasureSpec spec;
      spec.width = width;
      finale_standin::AddMeasure(spec);
    }
  }
};
