/*
 * Passes a value from one element to the others in its group. A change enters through
 * SetValueFrom, which stores the source's value in the group and hands each other member to
 * SyncTo. Joining through SetValueGroup calls SyncTo directly, so the newcomer takes the stored
 * value.
 */
#include "vlq/value_group.h"

namespace vlq {

ValueGroup::~ValueGroup() {
  while (ValueGroupLink* link = members_.GetFirst()) {
    members_.Remove(link);
    // The link is embedded in the element, so it is still readable after removal. Clearing the
    // pointer keeps a surviving element from reaching the freed group.
    link->element->value_group_ = nullptr;
  }
}

void ValueGroup::SetValueFrom(Element* source) {
  if (busy_) return;
  switch (value_.GetType()) {
    case ValueType::String:
      value_.SetString(source->GetText().c_str(), SetPolicy::Copy);
      break;
    case ValueType::Float:
      value_.SetFloat(float(source->GetDoubleValue()));
      break;
    case ValueType::Object:
    case ValueType::Array:
      break;
    case ValueType::Null:
    case ValueType::Int:
      // A Null group turns into an Int group here, on its first write.
      value_.SetInt(source->GetValue());
      break;
  }
  auto it = members_.IterateForward();
  while (ValueGroupLink* link = it.GetAndStep()) {
    if (link->element != source) SyncTo(link->element);
  }
}

void ValueGroup::SyncTo(Element* element) {
  if (busy_) return;
  busy_ = true;
  switch (value_.GetType()) {
    case ValueType::Null:
      element->SetValue(0);
      break;
    case ValueType::String:
      element->SetText(value_.StringOrNull());
      break;
    case ValueType::Float:
      element->SetDoubleValue(value_.GetFloat());
      break;
    case ValueType::Int:
      element->SetValue(value_.GetInt());
      break;
    case ValueType::Object:
    case ValueType::Array:
      break;
  }
  busy_ = false;
}

ValueGroup* ValueGroupRegistry::GetOrCreate(NameId id, ValueType type) {
  // The type counts only on creation; an existing group keeps its own.
  auto& group = groups_[id.id()];
  if (!group) group = std::make_unique<ValueGroup>(id, type);
  return group.get();
}

ValueGroup* ValueGroupRegistry::Find(NameId id) const {
  auto found = groups_.find(id.id());
  return found == groups_.end() ? nullptr : found->second.get();
}

void Element::SetValueGroup(ValueGroup* group) {
  // An element has a single link, so it must leave the old list before entering another.
  if (value_group_) value_group_->members_.Remove(&value_group_link_);
  value_group_ = group;
  if (!group) return;
  value_group_link_.element = this;
  group->members_.AddLast(&value_group_link_);
  group->SyncTo(this);
}

}  // namespace vlq
