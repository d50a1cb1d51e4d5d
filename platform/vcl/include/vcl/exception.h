// Exception: the class library's error object, thrown by value and caught by
// reference (catch (Exception& e) { ... e.Message ... }). what() gives the
// message in UTF-8.
#pragma once

#include <exception>
#include <string>

#include "vcl/object.h"

class Exception : public TObject, public std::exception {
 public:
  explicit Exception(const UnicodeString& message) : Message(message) {}
  Exception(const Exception& other) : TObject(), std::exception(other), Message(other.Message) {}
  UnicodeString ClassName() const override { return u"Exception"; }
  const char* what() const noexcept override;

  UnicodeString Message;

 private:
  mutable std::string what_;
};

#define QD_VCL_EXCEPTION(Name, Base)                                           \
  class Name : public Base {                                                   \
   public:                                                                     \
    using Base::Base;                                                          \
    UnicodeString ClassName() const override { return u## #Name; }            \
  }

QD_VCL_EXCEPTION(EAbort, Exception);                // silent exception (Abort())
QD_VCL_EXCEPTION(EConvertError, Exception);         // text -> number failed
QD_VCL_EXCEPTION(ERangeError, Exception);           // string index out of range
QD_VCL_EXCEPTION(EListError, Exception);            // list index out of bounds
QD_VCL_EXCEPTION(EStringListError, EListError);
QD_VCL_EXCEPTION(EInvalidOperation, Exception);     // e.g. showing a visible form modally
QD_VCL_EXCEPTION(EComponentError, Exception);       // duplicate or bad component name
QD_VCL_EXCEPTION(EInOutError, Exception);           // file and folder errors
QD_VCL_EXCEPTION(ERegistryException, Exception);
QD_VCL_EXCEPTION(EInvalidGridOperation, Exception);

// Throws EAbort.
[[noreturn]] void Abort();
