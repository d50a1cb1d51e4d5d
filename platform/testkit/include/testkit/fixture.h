// QdTest: the GoogleTest fixture every test of the project can derive from.
// SetUp and TearDown reset every stand-in (Windows, class library, Finale),
// and TearDown fails the test when the modal driver met a problem or when
// queued modal / file-dialog handlers were never used.
#pragma once

#include <gtest/gtest.h>

#include <vcl_standin.h>

#include "testkit/reset.h"

class QdTest : public ::testing::Test {
 protected:
  void SetUp() override { testkit::ResetAllStandins(); }
  void TearDown() override {
    for (const std::string& failure : vcl_standin::ModalFailures()) ADD_FAILURE() << failure;
    EXPECT_EQ(vcl_standin::PendingModalCount(), 0) << "modal handlers queued but never used";
    EXPECT_EQ(vcl_standin::PendingFileDialogCount(), 0) << "file-dialog handlers queued but never used";
    testkit::ResetAllStandins();
  }
};
