/*
 * Stores one tagged payload in a union and manages its ownership. The setters end the old payload
 * through Release, then write the new payload, its type and, for pointers, the owned flag; Release
 * relies on type and flag to choose how to free. SetFromStringAuto picks a setter from the form of
 * the text, and arrays recurse through it and through Copy, since their entries are values too.
 * Reading is mostly passive, but GetString can change the stored type.
 */
#include "vlq/value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vlq/util/number_text.h"

namespace vlq {

namespace {

// Writable because string_ is a plain char pointer. It is stored by reference, so Release does not
// free it.
char kEmptyString[] = "";

// Room for any int or float written with "%d" or "%f" (FLT_MAX takes 46).
constexpr size_t kNumberTextSize = 64;

bool OnlyBlanks(const char* text) {
  while (util::IsBlank(*text)) ++text;
  return *text == 0;
}

// Step 3 of set-from-text: text that starts like a number and holds a space
// followed, after more spaces, by something else is a list.
bool IsArrayText(const char* text) {
  // "10 20" is a list, while "10 " has nothing after its space and "10,20" has no space at all.
  if (!util::StartsLikeNumber(text)) return false;
  const char* space = strchr(text, ' ');
  if (!space) return false;
  while (*space == ' ') ++space;
  return *space != 0;
}

}  // namespace

// The member initialisers have already made the value Null, so the setters called here find
// nothing to free.
Value::Value(ValueType type) {
  switch (type) {
    case ValueType::Null: break;
    case ValueType::String: SetString(kEmptyString, SetPolicy::Reference); break;
    case ValueType::Float: SetFloat(0); break;
    case ValueType::Int: SetInt(0); break;
    case ValueType::Object: SetObject(nullptr); break;
    case ValueType::Array: SetArray(new ValueArray, SetPolicy::TakeOwnership); break;
  }
}

void Value::Release() {
  if (owned_) {
    switch (type_) {
      // Strings go back through free, so text given with TakeOwnership must come from malloc or
      // strdup, not from new.
      case ValueType::String: free(string_); break;
      case ValueType::Object: delete object_; break;
      case ValueType::Array: delete array_; break;
      default: break;
    }
  }
  pointer_ = nullptr;
  owned_ = false;
  type_ = ValueType::Null;
}

void Value::SetNull() { Release(); }

void Value::SetString(const char* text, SetPolicy policy) {
  // The new payload is made before the old one goes: the text may be ours.
  char* payload = const_cast<char*>(text);
  if (policy == SetPolicy::Copy && text) {
    payload = strdup(text);
    // When memory runs out the old text is dropped as well and the value ends up Null.
    if (!payload) return Release();
  }
  Release();
  // Null text leaves the value Null, so a String value holds a real pointer and its readers need
  // no null check.
  if (!payload) return;
  string_ = payload;
  type_ = ValueType::String;
  owned_ = policy != SetPolicy::Reference;
}

void Value::SetArray(ValueArray* array, SetPolicy policy) {
  ValueArray* payload = array;
  // Cloning comes before Release because the given array may be the one held here, or lie inside
  // it.
  if (policy == SetPolicy::Copy && array) payload = array->Clone();
  Release();
  if (!payload) return;
  array_ = payload;
  type_ = ValueType::Array;
  owned_ = policy != SetPolicy::Reference;
}

void Value::SetInt(int value) {
  Release();
  int_ = value;
  type_ = ValueType::Int;
}

void Value::SetFloat(float value) {
  Release();
  float_ = value;
  type_ = ValueType::Float;
}

void Value::SetObject(util::TypedObject* object) {
  // A value that deletes its own object through itself would be cleared
  // first; an object is never set twice.
  if (type_ == ValueType::Object && object_ == object && object) return;
  Release();
  object_ = object;
  type_ = ValueType::Object;
  owned_ = true;
}

void Value::Copy(const Value& source) {
  // Without this, copying an object value onto itself would delete its object.
  if (&source == this) return;
  switch (source.type_) {
    case ValueType::String: SetString(source.string_, SetPolicy::Copy); break;
    case ValueType::Array: SetArray(source.array_, SetPolicy::Copy); break;
    case ValueType::Object: SetObject(nullptr); break;
    case ValueType::Null: SetNull(); break;
    case ValueType::Int: SetInt(source.int_); break;
    case ValueType::Float: SetFloat(source.float_); break;
  }
}

void Value::TakeOver(Value& source) {
  if (&source == this) return;
  // Numbers and referenced text own nothing, so they are copied. Referenced text thereby becomes
  // an owned duplicate here.
  if (!source.owned_) {
    Copy(source);
    source.SetNull();
    return;
  }
  void* payload = source.pointer_;
  ValueType type = source.type_;
  // The source is emptied before Release because it may be an entry of the array this value is
  // about to free; its destructor then finds nothing to delete.
  source.pointer_ = nullptr;
  source.owned_ = false;
  source.type_ = ValueType::Null;
  Release();
  pointer_ = payload;
  type_ = type;
  owned_ = true;
}

void Value::SetFromStringAuto(const char* text, SetPolicy policy) {
  if (!text) return SetNull();
  // Set when the text was handed over. The number and list branches do not keep the text and must
  // free it, while the string branch passes it on to SetString.
  char* owned_text = policy == SetPolicy::TakeOwnership ? const_cast<char*>(text) : nullptr;
  // A leading blank rules out a number, so " 5" stays a string, while trailing blanks are allowed
  // and "5 " reads as Int.
  if (*text && !util::IsBlank(*text)) {
    size_t length = util::ScanDecimalNumber(text);
    if (length > 0 && OnlyBlanks(text + length)) {
      // The point decides the type: "5" becomes an Int and "5.0" a Float.
      if (strchr(text, '.')) SetFloat(float(util::ParseDouble(text)));
      else SetInt(util::ParseInt(text));
      free(owned_text);
      return;
    }
  }
  if (IsArrayText(text)) {
    ValueArray* array = new ValueArray;
    // strtok_r writes NULs into its input, so it works on a duplicate. If that fails, the result
    // is an empty array.
    char* copy = strdup(text);
    if (copy) {
      char* save = nullptr;
      // "10, 2.5" gives the tokens "10" and "2.5", stored as Int and Float. Runs of commas and
      // spaces count as one separator, and a token holds no space, so it cannot become a nested
      // list.
      for (char* token = strtok_r(copy, ", ", &save); token; token = strtok_r(nullptr, ", ", &save))
        array->AddValue()->SetFromStringAuto(token, SetPolicy::Copy);
      free(copy);
    }
    SetArray(array, SetPolicy::TakeOwnership);
    free(owned_text);
    return;
  }
  if (*text != '[') return SetString(text, policy);
  SetArray(new ValueArray, SetPolicy::TakeOwnership);
  free(owned_text);
}

const char* Value::GetString() {
  char number[kNumberTextSize];
  switch (type_) {
    case ValueType::String: return string_;
    case ValueType::Int:
      snprintf(number, sizeof(number), "%d", int_);
      // The digits were written to the local buffer first, because SetString overwrites the number
      // in the union. The returned pointer lasts until the value is next changed or destroyed.
      SetString(number, SetPolicy::Copy);
      // If the duplicate could not be made the value is now Null, and the caller gets the empty
      // text in place of a null pointer.
      return type_ == ValueType::String ? string_ : kEmptyString;
    case ValueType::Float:
      // The format writes six decimals, so 1.5 becomes "1.500000", and later reads parse that
      // text.
      snprintf(number, sizeof(number), "%f", double(float_));
      SetString(number, SetPolicy::Copy);
      return type_ == ValueType::String ? string_ : kEmptyString;
    case ValueType::Object: return object_ ? object_->GetTypeName() : kEmptyString;
    default: return kEmptyString;
  }
}

int Value::GetInt() const {
  switch (type_) {
    // Leading digits are enough here: "12px" gives 12 and "px" gives 0.
    case ValueType::String: return util::ParseInt(string_);
    case ValueType::Float: return util::ClampToInt(float_);
    case ValueType::Int: return int_;
    default: return 0;
  }
}

float Value::GetFloat() const {
  switch (type_) {
    case ValueType::String: return float(util::ParseDouble(string_));
    case ValueType::Float: return float_;
    case ValueType::Int: return float(int_);
    default: return 0;
  }
}

int Value::GetArrayLength() const {
  return type_ == ValueType::Array ? array_->GetLength() : 0;
}

ValueArray::~ValueArray() {
  for (Value* value : values_) delete value;
}

Value* ValueArray::AddValue() {
  // Entries are allocated one by one, so pointers to them stay good when the vector grows and
  // until the array is destroyed.
  values_.push_back(new Value);
  return values_.back();
}

Value* ValueArray::GetValue(int index) const {
  // A negative index is refused before the cast, which would turn it into a huge one.
  return index >= 0 && index < GetLength() ? values_[size_t(index)] : nullptr;
}

ValueArray* ValueArray::Clone() const {
  ValueArray* clone = new ValueArray;
  // Nested arrays are cloned in depth, since Copy calls Clone again for them; object entries
  // arrive with a null object.
  for (Value* value : values_) clone->AddValue()->Copy(*value);
  return clone;
}

}  // namespace vlq
