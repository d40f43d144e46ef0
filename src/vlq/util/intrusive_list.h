#pragma once

#include <cstddef>

namespace vlq::util {

class IntrusiveList;
class IntrusiveListIterator;

// Links an object into one list; an object embeds one entry per list it can
// be in (see IntrusiveListEntryOf).
class IntrusiveListEntry {
 public:
  IntrusiveListEntry() = default;
  IntrusiveListEntry(const IntrusiveListEntry&) = delete;
  IntrusiveListEntry& operator=(const IntrusiveListEntry&) = delete;

  bool IsLinked() const { return list != nullptr; }

  IntrusiveListEntry* prev = nullptr;
  IntrusiveListEntry* next = nullptr;
  IntrusiveList* list = nullptr;
};

// A doubly linked list of entries it does not own. Iterators that walk it are
// kept in a chain, so removing any entry (even the one an iterator stands on)
// or clearing the list during a walk is safe.
class IntrusiveList {
 public:
  IntrusiveList() = default;
  IntrusiveList(const IntrusiveList&) = delete;
  IntrusiveList& operator=(const IntrusiveList&) = delete;
  ~IntrusiveList() { Clear(); }

  void AddFirst(IntrusiveListEntry* entry);
  void AddLast(IntrusiveListEntry* entry);
  void AddBefore(IntrusiveListEntry* entry, IntrusiveListEntry* reference);
  void AddAfter(IntrusiveListEntry* entry, IntrusiveListEntry* reference);
  // Moves iterators standing on the entry along their direction, then unlinks
  // it. An entry of another list (or of none) is left alone.
  void Remove(IntrusiveListEntry* entry);
  // Unlinks every entry and ends every walk.
  void Clear();

  IntrusiveListEntry* first() const { return first_; }
  IntrusiveListEntry* last() const { return last_; }
  bool HasEntries() const { return first_ != nullptr; }
  size_t CountEntries() const;

 private:
  friend class IntrusiveListIterator;
  void Link(IntrusiveListEntry* entry, IntrusiveListEntry* prev, IntrusiveListEntry* next);

  IntrusiveListEntry* first_ = nullptr;
  IntrusiveListEntry* last_ = nullptr;
  IntrusiveListIterator* iterators_ = nullptr;
};

class IntrusiveListIterator {
 public:
  IntrusiveListIterator() = default;
  IntrusiveListIterator(IntrusiveList* list, bool forward);
  IntrusiveListIterator(const IntrusiveListIterator& other);
  IntrusiveListIterator& operator=(const IntrusiveListIterator& other);
  ~IntrusiveListIterator() { Detach(); }

  IntrusiveListEntry* Get() const { return current_; }
  // Answers the current entry and steps to the following one.
  IntrusiveListEntry* GetAndStep();

 private:
  friend class IntrusiveList;
  void Attach(IntrusiveList* list);
  void Detach();

  IntrusiveList* list_ = nullptr;
  IntrusiveListEntry* current_ = nullptr;
  bool forward_ = true;
  IntrusiveListIterator* prev_ = nullptr;
  IntrusiveListIterator* next_ = nullptr;
};

// An entry of T in the lists tagged Tag. T derives from one of these per list.
template <class T, class Tag = T>
class IntrusiveListEntryOf : public IntrusiveListEntry {
 public:
  static T* Owner(IntrusiveListEntry* entry) {
    return entry ? static_cast<T*>(static_cast<IntrusiveListEntryOf*>(entry)) : nullptr;
  }
  static IntrusiveListEntry* Of(T* object) {
    return static_cast<IntrusiveListEntryOf*>(object);
  }
  T* GetPrev() const { return Owner(prev); }
  T* GetNext() const { return Owner(next); }
};

// A typed view of IntrusiveList over the T entries tagged Tag.
template <class T, class Tag = T>
class IntrusiveListOf {
  using Entry = IntrusiveListEntryOf<T, Tag>;

 public:
  class Iterator {
   public:
    Iterator(IntrusiveListOf* list, bool forward) : it_(&list->list_, forward) {}
    T* Get() const { return Entry::Owner(it_.Get()); }
    T* GetAndStep() { return Entry::Owner(it_.GetAndStep()); }

   private:
    IntrusiveListIterator it_;
  };

  void AddFirst(T* object) { list_.AddFirst(Entry::Of(object)); }
  void AddLast(T* object) { list_.AddLast(Entry::Of(object)); }
  void AddBefore(T* object, T* reference) { list_.AddBefore(Entry::Of(object), Entry::Of(reference)); }
  void AddAfter(T* object, T* reference) { list_.AddAfter(Entry::Of(object), Entry::Of(reference)); }
  void Remove(T* object) { list_.Remove(Entry::Of(object)); }
  void Clear() { list_.Clear(); }
  // Removes and deletes every entry, for lists that own their objects.
  void DeleteAll() {
    while (T* object = GetFirst()) {
      Remove(object);
      delete object;
    }
  }
  bool Contains(T* object) const { return Entry::Of(object)->list == &list_; }

  T* GetFirst() const { return Entry::Owner(list_.first()); }
  T* GetLast() const { return Entry::Owner(list_.last()); }
  static T* GetNext(T* object) { return Entry::Owner(Entry::Of(object)->next); }
  static T* GetPrev(T* object) { return Entry::Owner(Entry::Of(object)->prev); }
  bool HasEntries() const { return list_.HasEntries(); }
  size_t CountEntries() const { return list_.CountEntries(); }

  Iterator IterateForward() { return Iterator(this, true); }
  Iterator IterateBackward() { return Iterator(this, false); }

 private:
  IntrusiveList list_;
};

}  // namespace vlq::util
