#pragma once

#include "vlq/util/typed_object.h"

// Like VLQ_TYPED_OBJECT, for the few classes whose type id the element core
// owns (it tests for them before the classes exist).
#define VLQ_TYPED_OBJECT_WITH_ID(Class, Base, id_function)                  \
  static ::vlq::util::TypedObject::TypeId TypeIdOf() { return id_function(); } \
  bool IsInstanceOf(::vlq::util::TypedObject::TypeId type) const override {  \
    return type == TypeIdOf() || Base::IsInstanceOf(type);                   \
  }                                                                          \
  const char* GetTypeName() const override { return #Class; }
