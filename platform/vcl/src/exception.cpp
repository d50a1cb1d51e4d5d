/*
 * Serves an exception's message as UTF-8 kept in what_, so the returned pointer outlives the call,
 * and throws EAbort.
 */
#include "vcl/exception.h"

const char* Exception::what() const noexcept {
  try {
    what_ = Message.Utf8();
  } catch (...) {
    what_.clear();
  }
  return what_.c_str();
}

void Abort() { throw EAbort(u"Operation aborted"); }
