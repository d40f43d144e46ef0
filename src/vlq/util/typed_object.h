#pragma once

namespace vlq::util {

// Run-time type test without RTTI: each class owns a one-byte static whose
// address is its type id. Classes opt in with VLQ_TYPED_OBJECT.
class TypedObject {
 public:
  using TypeId = const void*;

  virtual ~TypedObject() = default;
  virtual bool IsInstanceOf(TypeId type) const { return type == TypeIdOf(); }
  virtual const char* GetTypeName() const { return "TypedObject"; }

  static TypeId TypeIdOf() {
    static const char id = 0;
    return &id;
  }
};

// The object as a T when it is one (or derives from one), else null.
template <class T>
T* SafeCast(TypedObject* object) {
  return object && object->IsInstanceOf(T::TypeIdOf()) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* SafeCast(const TypedObject* object) {
  return object && object->IsInstanceOf(T::TypeIdOf()) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace vlq::util

// Declares the type id, the type test and the type name of a class that
// derives (directly or not) from vlq::util::TypedObject.
#define VLQ_TYPED_OBJECT(Class, Base)                                        \
  static ::vlq::util::TypedObject::TypeId TypeIdOf() {                       \
    static const char id = 0;                                                \
    return &id;                                                              \
  }                                                                          \
  bool IsInstanceOf(::vlq::util::TypedObject::TypeId type) const override {  \
    return type == TypeIdOf() || Base::IsInstanceOf(type);                   \
  }                                                                          \
  const char* GetTypeName() const override { return #Class; }
