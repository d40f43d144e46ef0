/*
 * Links entries through their own pointers and keeps walks valid while the list changes. Each
 * attached iterator sits in a second chain that starts at the list's iterators_, which lets Remove
 * and Clear find and adjust every walk before an entry's links are reset. Link does the pointer
 * work for all four ways of adding.
 */
#include "vlq/util/intrusive_list.h"

namespace vlq::util {

// The entry must not be in a list already, as its old neighbours are not updated. A null prev or
// next makes it the new first or last.
void IntrusiveList::Link(IntrusiveListEntry* entry, IntrusiveListEntry* prev,
                         IntrusiveListEntry* next) {
  entry->prev = prev;
  entry->next = next;
  entry->list = this;
  if (prev) prev->next = entry; else first_ = entry;
  if (next) next->prev = entry; else last_ = entry;
}

void IntrusiveList::AddFirst(IntrusiveListEntry* entry) { Link(entry, nullptr, first_); }
void IntrusiveList::AddLast(IntrusiveListEntry* entry) { Link(entry, last_, nullptr); }

void IntrusiveList::AddBefore(IntrusiveListEntry* entry, IntrusiveListEntry* reference) {
  if (!reference) return AddLast(entry);
  Link(entry, reference->prev, reference);
}

void IntrusiveList::AddAfter(IntrusiveListEntry* entry, IntrusiveListEntry* reference) {
  if (!reference) return AddFirst(entry);
  Link(entry, reference, reference->next);
}

void IntrusiveList::Remove(IntrusiveListEntry* entry) {
  if (entry->list != this) return;
  // Has to come before the unlinking, which resets the links read here. In a, b, c, a forward
  // iterator on b moves to c and a backward one to a.
  for (IntrusiveListIterator* it = iterators_; it; it = it->next_) {
    if (it->current_ == entry) it->current_ = it->forward_ ? entry->next : entry->prev;
  }
  if (entry->prev) entry->prev->next = entry->next; else first_ = entry->next;
  if (entry->next) entry->next->prev = entry->prev; else last_ = entry->prev;
  entry->prev = entry->next = nullptr;
  entry->list = nullptr;
}

void IntrusiveList::Clear() {
  while (iterators_) {
    iterators_->current_ = nullptr;
    // Detach moves iterators_ on to the next iterator, which is what ends this loop.
    iterators_->Detach();
  }
  IntrusiveListEntry* entry = first_;
  while (entry) {
    // Saved because the entry's own link is reset next.
    IntrusiveListEntry* next = entry->next;
    entry->prev = entry->next = nullptr;
    entry->list = nullptr;
    entry = next;
  }
  first_ = last_ = nullptr;
}

size_t IntrusiveList::CountEntries() const {
  size_t count = 0;
  for (IntrusiveListEntry* entry = first_; entry; entry = entry->next) ++count;
  return count;
}

IntrusiveListIterator::IntrusiveListIterator(IntrusiveList* list, bool forward)
    : forward_(forward) {
  Attach(list);
  current_ = list ? (forward ? list->first_ : list->last_) : nullptr;
}

IntrusiveListIterator::IntrusiveListIterator(const IntrusiveListIterator& other)
    : current_(other.current_), forward_(other.forward_) {
  Attach(other.list_);
}

IntrusiveListIterator& IntrusiveListIterator::operator=(const IntrusiveListIterator& other) {
  if (this == &other) return *this;
  // Leaves the old list's chain first; one pair of links can serve only one chain.
  Detach();
  current_ = other.current_;
  forward_ = other.forward_;
  Attach(other.list_);
  return *this;
}

IntrusiveListEntry* IntrusiveListIterator::GetAndStep() {
  IntrusiveListEntry* entry = current_;
  // Steps before the entry is handed out, so the caller may remove or delete it without losing the
  // walk.
  if (entry) current_ = forward_ ? entry->next : entry->prev;
  return entry;
}

void IntrusiveListIterator::Attach(IntrusiveList* list) {
  list_ = list;
  if (!list) return;
  prev_ = nullptr;
  next_ = list->iterators_;
  if (next_) next_->prev_ = this;
  list->iterators_ = this;
}

void IntrusiveListIterator::Detach() {
  // Does nothing on an iterator without a list, such as one that Clear has already detached.
  if (!list_) return;
  if (prev_) prev_->next_ = next_; else list_->iterators_ = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
  list_ = nullptr;
}

}  // namespace vlq::util
