// What the Finale stand-in's tests share: a fixture that resets the stand-ins,
// and resolving Finale's functions by name as the plug-in does.
#pragma once

#include <finale_plugin.h>
#include <finale_standin.h>
#include <win_standin.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

class FinaleStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win_standin::Reset();
    finale_standin::Reset();
  }
  void TearDown() override {
    finale_standin::Reset();
    win_standin::Reset();
  }
};

// Finale's function `name` as the plug-in finds it; null when not published.
template <typename Pointer>
Pointer HostFunction(const char* name) {
  return reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name)));
}

template <typename Pointer>
Pointer RequiredHostFunction(const char* name) {
  Pointer fn = HostFunction<Pointer>(name);
  if (!fn) throw std::runtime_error(std::string("not published: ") + name);
  return fn;
}

// A key passed by pointer, living until the end of the call's expression.
struct KeyArg {
  EDataID key;
  operator EDataID*() { return &key; }
};
inline KeyArg K(EDataID key) { return {key}; }

template <typename T>
std::vector<uint8_t> Bytes(const T& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof record);
}

// A document with `measures` measures of 4/4 and `staves` staves, current.
inline void MakeScore(int measures, int staves) {
  finale_standin::NewDocument(u"Test Score");
  for (int m = 0; m < measures; ++m) finale_standin::AddMeasure();
  for (int s = 0; s < staves; ++s) finale_standin::AddStaff({u"Staff " + std::u16string(1, u'1' + s), u"S", 0, 0});
}
