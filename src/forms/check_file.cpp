/*
 * Reports a failed stream to the user; output still buffered has not failed yet.
 */
#include "forms/check_file.h"

#include "forms/messages.h"

bool CheckFile(const std::ostream& stream) {
  const bool good = stream.good();
  if (!good) _AlertMessage(0, "Could not write to file.", "Die Datei konnte nicht beschrieben werden", 0, 0);
  return good;
}
