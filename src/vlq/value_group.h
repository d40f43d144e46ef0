/*
 * Declares a group that stores one value and links to its members, and a registry that owns groups
 * by name id.
 */
#pragma once

#include <memory>
#include <unordered_map>

#include "vlq/element.h"
#include "vlq/name_id.h"
#include "vlq/util/intrusive_list.h"
#include "vlq/value.h"

namespace vlq {

// Keeps the value of its members equal: a member's change is written into
// every other member.
class ValueGroup {
 public:
  ValueGroup(NameId name, ValueType type) : name_(name), value_(type) {}
  ValueGroup(const ValueGroup&) = delete;
  ValueGroup& operator=(const ValueGroup&) = delete;
  ~ValueGroup();

  void SetValueFrom(Element* source);
  void SyncTo(Element* element);

  NameId name() const { return name_; }
  const Value& value() const { return value_; }
  size_t member_count() const { return members_.CountEntries(); }

 private:
  friend class Element;
  NameId name_;
  Value value_;
  util::IntrusiveListOf<ValueGroupLink> members_;
  // True while SyncTo writes into an element. SetValueFrom and SyncTo both return at once then, so
  // a change event raised by that write goes no further.
  bool busy_ = false;
};

class ValueGroupRegistry {
 public:
  ValueGroup* GetOrCreate(NameId id, ValueType type);
  ValueGroup* Find(NameId id) const;

 private:
  // Held by pointer, so a group keeps its address when the map rehashes.
  std::unordered_map<uint32_t, std::unique_ptr<ValueGroup>> groups_;
};

}  // namespace vlq
