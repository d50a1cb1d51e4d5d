// Whether a document places accidentals by the 2004 rules, by host year and
// by the document's record.
#include "model/accidental_logic.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <optional>
#include <vector>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model_fixture.h"

namespace {

class AccidentalLogicTest : public ModelTest {};

TEST_F(AccidentalLogicTest, YearAndRecordDecide) {
  struct Row {
    int year;
    std::optional<int16_t> firstField;  // none: the document has no record
    bool uses2004Logic;
  } rows[] = {
      {2003, int16_t{1}, false}, {2004, int16_t{1}, true}, {2025, int16_t{1}, true},
      {2025, int16_t{0}, false}, {2025, std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.year << " " << (row.firstField ? *row.firstField : -1));
    finale_standin::NewDocument(u"Accidentals");
    if (row.firstField) {
      std::vector<uint8_t> bytes(12, 0);
      bytes[0] = static_cast<uint8_t>(*row.firstField);
      finale_standin::PutRecord(MakeExtag('o', 't', '2', '2'), finale_standin::OtherKey(0xFFFE), bytes);
    }
    Host.FinaleVersion = row.year;
    EXPECT_EQ(GetUsing2004AccidentalLogic(), row.uses2004Logic);
  }
}

}  // namespace
