/*
 * Compares captions with expected texts, naming the control when one differs.
 */
#include "control_texts.h"

#include <gtest/gtest.h>

void ExpectTexts(std::initializer_list<ControlText> texts) {
  for (const ControlText& t : texts) {
    SCOPED_TRACE(t.control->Name().Utf8());
    EXPECT_EQ(t.control->Caption(), t.text);
  }
}
