#pragma once

#include <cstdint>
#include <vector>

#include "vlq/util/typed_object.h"

namespace vlq {

class ValueArray;

enum class ValueType : uint8_t { Null = 0, String = 1, Float = 2, Int = 3, Object = 4, Array = 5 };

// How a string or array is stored: Copy makes and owns a copy, TakeOwnership
// owns the given pointer, Reference points at it and never frees it.
enum class SetPolicy { Copy = 0, TakeOwnership = 1, Reference = 2 };

// A 16-byte tagged value: the value of layout nodes, message data and
// element data. An owned payload is freed when the value is cleared,
// overwritten or destroyed.
class Value {
 public:
  Value() = default;
  explicit Value(ValueType type);
  explicit Value(int value) { SetInt(value); }
  explicit Value(float value) { SetFloat(value); }
  Value(const char* text, SetPolicy policy) { SetString(text, policy); }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value() { SetNull(); }

  void SetNull();
  void SetString(const char* text, SetPolicy policy);
  void SetArray(ValueArray* array, SetPolicy policy);
  void SetInt(int value);
  void SetFloat(float value);
  void SetObject(util::TypedObject* object);  // Always owned.

  // Strings and arrays are duplicated; an object value becomes an object
  // value with a null pointer (objects are never shared).
  void Copy(const Value& source);
  // Moves the payload and its ownership here; the source becomes Null.
  void TakeOver(Value& source);

  // Reads text written in a node file: a number, an array of values, or a
  // string.
  void SetFromStringAuto(const char* text, SetPolicy policy);

  // The value as text. An Int or Float value becomes an owned String of its
  // text.
  const char* GetString();
  // The text of a String value without converting anything; null otherwise.
  const char* StringOrNull() const { return type_ == ValueType::String ? string_ : nullptr; }
  int GetInt() const;
  float GetFloat() const;
  util::TypedObject* GetObject() const { return type_ == ValueType::Object ? object_ : nullptr; }
  ValueArray* GetArray() const { return type_ == ValueType::Array ? array_ : nullptr; }
  int GetArrayLength() const;

  ValueType GetType() const { return type_; }
  bool IsOwned() const { return owned_; }

 private:
  void Release();

  union {
    int32_t int_;
    float float_;
    char* string_;
    util::TypedObject* object_;
    ValueArray* array_;
    void* pointer_ = nullptr;
  };
  ValueType type_ = ValueType::Null;
  bool owned_ = false;
};

// A growable array of values it owns.
class ValueArray {
 public:
  ValueArray() = default;
  ValueArray(const ValueArray&) = delete;
  ValueArray& operator=(const ValueArray&) = delete;
  ~ValueArray();

  // Appends a new Null entry and answers it.
  Value* AddValue();
  Value* GetValue(int index) const;
  int GetLength() const { return int(values_.size()); }
  // A new array with a copy of every entry.
  ValueArray* Clone() const;

 private:
  std::vector<Value*> values_;
};

}  // namespace vlq
