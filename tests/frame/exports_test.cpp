// The library as Finale loads it: libquodeck.so exports the seven entry points
// and the operating system's entry point, and nothing else, and the stand-in Finale can drive it through them.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <finale_standin.h>

#include <memory>

#include "frame_fixture.h"

namespace {

struct LibraryCloser {
  void operator()(void* handle) const { dlclose(handle); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

class ExportsTest : public FrameTest {};

TEST_F(ExportsTest, OnlyTheSevenEntryPointsAndDllEntryPointAreVisible) {
  const Library library(dlopen(QD_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL));
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"FinaleExtensionVersion", "FinaleExtensionInit", "FinaleExtensionEnumerate",
                           "FinaleExtensionEnumerate_UTF16", "FinaleExtensionGetMenuStatus",
                           "FinaleExtensionInvoke", "FinaleExtensionTerminate", "DllEntryPoint"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(dlsym(library.get(), name), nullptr);
  }
  // The frame's own functions and tables stay inside.
  for (const char* name : {"extensions", "CMessages", "CTitles", "CodeNames", "NamesUnicode",
                            "FinVersion", "_Z8callformP6HWND__ibbbPA30_5TDatab",
                            "_Z15ExtensionInvokeP6HWND__sPK7EREGIONS3_", "FX_EndAllFinaleEdit",
                            "_Z19FX_EndAllFinaleEditv"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dlsym(library.get(), name), nullptr);
  }
}

TEST_F(ExportsTest, TheStandInFinaleStartsTheBuiltLibrary) {
  finale_standin::LoadPluginLibrary(QD_PLUGIN_PATH);
  finale_standin::StartPlugin(0x1A000000);
  const auto& items = finale_standin::PluginItems();
  ASSERT_EQ(items.size(), 77u);
  EXPECT_EQ(items.front().text, u"QD &Browser...");
  EXPECT_EQ(items.back().text, u"QD A&bout...");
  finale_standin::StopPlugin();
}

}  // namespace
