#include "host/host_globals.h"

#include <vcl.h>

HostFacts Host;

TRegistry* HostFacts::LibraryRegistry() {
  // The registry object lives as long as the library.
  static TRegistry registry;
  return &registry;
}

void HostFacts::Reset() {
  *this = HostFacts{};
  DocRegion = &_DocRegion;
}
