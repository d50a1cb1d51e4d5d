// TObject: root of the class library. ClassName() gives the exact class name;
// every class of the stand-in overrides it, and so must every product class
// whose name matters (settings storage and dependency rules key off it):
//   UnicodeString ClassName() const override { return u"TDActOpt"; }
#pragma once

#include "vcl/unicode_string.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual UnicodeString ClassName() const { return u"TObject"; }
  bool ClassNameIs(const UnicodeString& name) const { return ClassName() == name; }

  // Called by Application->CreateForm after construction (fires OnCreate for
  // forms) and by Free before destruction (fires OnDestroy for forms).
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}
  // BeforeDestruction(), then delete.
  void Free();
};
