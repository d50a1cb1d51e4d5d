/*
 * Runs BeforeDestruction while the object is still whole, then deletes it, so it must come from
 * new.
 */
#include "vcl/object.h"

void TObject::Free() {
  BeforeDestruction();
  delete this;
}
