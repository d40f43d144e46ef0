/*
 * Exercises the typed list while walks are under way: entries are removed, added or cleared in
 * mid-walk, and the visited names are compared with what is left. The fixture links five items
 * named a to e, whose storage it owns itself. A last test puts the same objects in two lists.
 */
#include "vlq/util/intrusive_list.h"

#include <gtest/gtest.h>

#include <string>

namespace vlq::util {
namespace {

struct Item : IntrusiveListEntryOf<Item> {
  explicit Item(char name) : name(name) {}
  char name;
};

class IntrusiveListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Item& item : items) list.AddLast(&item);
  }
  // Unlinks the items before the fixture destroys them.
  void TearDown() override { list.Clear(); }

  std::string Names() {
    std::string names;
    for (Item* item = list.GetFirst(); item; item = item->GetNext()) names += item->name;
    return names;
  }

  Item items[5] = {Item('a'), Item('b'), Item('c'), Item('d'), Item('e')};
  IntrusiveListOf<Item> list;
};

TEST_F(IntrusiveListTest, RemovingDuringWalkKeepsWalking) {
  struct Case {
    bool forward;
    char at;       // The walk removes an entry when it reaches this one,
    int offset;    // this many places after it in the walk's direction.
    const char* visited;
    const char* left;
  };
  const Case cases[] = {
      {true, 'b', 0, "abcde", "acde"},   // The current entry.
      {true, 'b', 1, "abde", "abde"},    // The next one.
      {true, 'c', -1, "abcde", "acde"},  // One already visited.
      {false, 'd', 0, "edcba", "abce"},
      {false, 'd', 1, "edba", "abde"},
  };
  for (const Case& c : cases) {
    // Entries still linked from the previous case must be released before SetUp adds them again.
    list.Clear();
    SetUp();
    std::string visited;
    auto it = c.forward ? list.IterateForward() : list.IterateBackward();
    while (Item* item = it.GetAndStep()) {
      visited += item->name;
      if (item->name == c.at) {
        // The offset follows the walk: forward from b, 1 gives index 2, and backward from d it
        // gives 3 - 1 = 2, so both remove c. The iterator already stands on c by then and is moved
        // past it, so c is missing from the visited names.
        int index = (c.at - 'a') + (c.forward ? c.offset : -c.offset);
        list.Remove(&items[index]);
      }
    }
    EXPECT_EQ(visited, c.visited) << c.at << c.offset;
    EXPECT_EQ(Names(), c.left) << c.at << c.offset;
  }
}

TEST_F(IntrusiveListTest, RemovingTheEntryStoodOnMovesToItsNext) {
  // Get does not step, so the iterator still stands on a when a is removed.
  auto it = list.IterateForward();
  EXPECT_EQ(it.Get()->name, 'a');
  list.Remove(&items[0]);
  EXPECT_EQ(it.Get()->name, 'b');
  EXPECT_FALSE(items[0].IsLinked());
}

TEST_F(IntrusiveListTest, EntriesAddedAheadOfTheWalkAreVisited) {
  Item extra('x'), behind('y');
  std::string visited;
  auto it = list.IterateForward();
  while (Item* item = it.GetAndStep()) {
    visited += item->name;
    if (item->name == 'c') {
      list.AddLast(&extra);
      // Lands between a and b, which the walk has passed, so y is never visited, while x at the
      // end is.
      list.AddBefore(&behind, &items[1]);
    }
  }
  EXPECT_EQ(visited, "abcdex");
  // These two are locals and end before the fixture's list, which would keep pointers to them.
  list.Remove(&behind);
  list.Remove(&extra);
}

TEST_F(IntrusiveListTest, ClearDuringWalkEndsAllWalks) {
  auto outer = list.IterateForward();
  auto inner = list.IterateBackward();
  std::string visited;
  while (Item* item = outer.GetAndStep()) {
    visited += item->name;
    // The walk has already stepped to c here; clearing resets that position, so only a and b are
    // visited.
    if (item->name == 'b') list.Clear();
  }
  EXPECT_EQ(visited, "ab");
  // This iterator stood on e without having stepped, and was ended too.
  EXPECT_EQ(inner.GetAndStep(), nullptr);
  EXPECT_FALSE(list.HasEntries());
  for (Item& item : items) EXPECT_FALSE(item.IsLinked());
  // The cleared list is usable again, with the iterators detached from it.
  list.AddLast(&items[2]);
  EXPECT_EQ(Names(), "c");
}

TEST_F(IntrusiveListTest, OneObjectInTwoLists) {
  struct Other {};
  // The tags make two distinct base classes, each with its own links, so an object can have a
  // different place in each list.
  struct Both : IntrusiveListEntryOf<Both>, IntrusiveListEntryOf<Both, Other> {};
  Both one, two;
  IntrusiveListOf<Both> first;
  IntrusiveListOf<Both, Other> second;
  first.AddLast(&one);
  first.AddLast(&two);
  second.AddLast(&two);
  second.AddLast(&one);
  EXPECT_EQ(first.GetFirst(), &one);
  EXPECT_EQ(second.GetFirst(), &two);
  first.Remove(&one);
  // Removal from the first list leaves the links of the second untouched.
  EXPECT_EQ(second.CountEntries(), 2u);
  EXPECT_TRUE(second.Contains(&one));
  EXPECT_FALSE(first.Contains(&one));
  first.Clear();
  second.Clear();
}

}  // namespace
}  // namespace vlq::util
