// Runs of "QD &Import..." through Engine on files written into a folder of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "textexpr/text_expressions.h"

class ImportTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("qd_import_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
    Defaults(kUtilityImport);
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // Writes `bytes` as file `name` of the folder and returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // Runs the page (1 the cue sheet, 2 the MIDI file) over measures from..to
  // of slots first..last.
  void Run(int page, int from, int to, int first, int last) {
    Select(from, 0, to, kEndOfMeasure, first, last);
    run_.Mode = page;
    run_.Engine(kUtilityImport, 1, 1, true, true);
  }
  // The texts and positions of a measure's expressions, in inci order.
  static std::vector<std::pair<std::string, int>> ExpressionTexts(int measure) {
    TE->Load();
    std::vector<std::pair<std::string, int>> out;
    for (const EDTScoreExpression2009& e : Expressions(measure)) {
      std::string text = "?";
      for (int i = 0; i < TE->Count(); ++i)
        if (TE->Get(i)->number == e.definition) text = TE->Get(i)->Text();
      out.emplace_back(text, e.position);
    }
    return out;
  }
  std::filesystem::path folder_;
};
