// Texts read from records that hold any bytes, as a damaged or foreign
// document may: the raw text of a text expression definition ('txxp'), a
// text block ('SOTX') with its raw text ('txbl'), and a staff ('SOIS') whose
// name blocks point anywhere. Whatever the bytes, the readers answer a text
// (perhaps empty), the plain text and font runs of a definition's text are
// read, and a block's text read without its caret commands is its text with
// them stripped. Input: the four records' bytes, cut at bytes 0xFF.
#include <finale_standin.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/host_globals.h"
#include "model/expression_text.h"
#include "model/model_texts.h"

namespace {

namespace fs = finale_standin;

constexpr int16_t kNumber = 1;
constexpr int kFontRuns = 4;

std::vector<uint8_t> Record(const std::string& part) { return std::vector<uint8_t>(part.begin(), part.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  fs::NewDocument(u"Fuzz");
  fs::StaffSpec violin;
  violin.fullName = u"Violin";
  violin.abbreviation = u"Vl.";
  const int16_t staff = fs::AddStaff(violin);
  const std::vector<std::string> parts = fuzz::Parts(data, size, 4);
  fs::PutRecord(kTagRawTextExpression, fs::OtherKey(kNumber), Record(parts[0]));
  fs::PutRecord(kTagTextBlock, fs::OtherKey(kNumber), Record(parts[1]));
  fs::PutRecord(kTagRawTextBlock, fs::OtherKey(kNumber), Record(parts[2]));
  fs::PutRecord(kTagStaffSpec, fs::OtherKey(static_cast<uint16_t>(staff)), Record(parts[3]));

  CExpressionText definition;
  definition.Load(kNumber, kVersionCurrent);
  definition.GetPlainText();
  for (int n = 0; n < kFontRuns; ++n) {
    EEnigmaFont font{};
    definition.GetFontInfo(font, n);
  }

  EDTTextBlock2004 block{};
  const eu16string withCarets = model_texts::ReadTextBlock(kNumber, false, &block);
  const eu16string plain = model_texts::ReadTextBlock(kNumber, true, nullptr);
  fuzz::Check(plain == model_texts::StripCarets(withCarets), "a block's plain text is not its text stripped");
  model_texts::ToAnsi(withCarets);

  const eu16string name = model_texts::StaffName(staff);
  model_texts::ToAnsi(model_texts::StripCarets(name));
  return 0;
}
