#include "host/stored_text.h"

std::optional<UnicodeString> ReadStoredText(TRegistry& registry, const UnicodeString& name) {
  if (!registry.ValueExists(name)) return std::nullopt;
  try {
    return registry.ReadString(name);
  } catch (const ERegistryException&) {
    return std::nullopt;  // not a text: read as absent
  }
}
