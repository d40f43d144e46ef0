/*
 * Covers reading items from node text, filtering, and the notifications between a source and its
 * observers. RecordingObserver turns each callback it overrides into a letter, so one string
 * checks both which calls came and in what order.
 */
#include "vlq/list_item_source.h"

#include <gtest/gtest.h>

#include <string>

#include "vlq/parse_node.h"

namespace vlq {
namespace {

// Records the notifications it gets, as letters.
class RecordingObserver : public ListItemObserver {
 public:
  void OnSourceChanged() override { log += 'S'; }
  void OnItemAdded(int index) override { log += 'A' + std::to_string(index); }
  void OnAllItemsRemoved() override {
    log += 'R';
    // Detaching inside the callback adds an 'S' right after the 'R'.
    if (detach_on_remove) SetSource(nullptr);
  }
  std::string log;
  bool detach_on_remove = false;
};

TEST(ListItemSourceTest, ReadsItemsFromNodeText) {
  parsing::ParseNode root;
  root.ReadData(
      "items\n"
      "\titem\n\t\ttext Open\n\t\tid open\n"
      "\titem\n\t\ttext -\n"
      "\tother\n\t\ttext skipped\n"
      "\titem\n\t\ttext Seven\n\t\tid 7\n"
      "\titem\n\t\tid 2.9\n");
  GenericStringItemSource source;
  ReadItemsFromNode(&root, &source);
  ASSERT_EQ(source.GetItemCount(), 4);
  struct Expected {
    const char* text;
    uint32_t id;
  };
  // "other" is skipped, so four items remain; the second has no id and gets 0, the last has no
  // text and gets "", and its 2.9 is cut to 2.
  const Expected expected[] = {
      {"Open", NameId("open")}, {"-", 0}, {"Seven", 7}, {"", 2}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(source.GetItemText(i), expected[i].text);
    EXPECT_EQ(source.GetItemId(i).id(), expected[i].id);
  }
  // Past the end there is null, unlike the empty text of item 3.
  EXPECT_EQ(source.GetItemText(4), nullptr);
}

TEST(ListItemSourceTest, NodeWithoutItemsAddsNothing) {
  parsing::ParseNode root;
  root.ReadData("text hello\n");
  GenericStringItemSource source;
  ReadItemsFromNode(&root, &source);
  EXPECT_EQ(source.GetItemCount(), 0);
}

TEST(ListItemSourceTest, FilterIgnoresCaseAndEmptyMatchesNothing) {
  GenericStringItemSource source;
  source.AddItem(new GenericStringItem("Hello World", 0));
  struct Case {
    const char* filter;
    bool matches;
  };
  const Case cases[] = {{"wo", true}, {"LLO w", true}, {"", false}, {"xyz", false}};
  for (const Case& c : cases) EXPECT_EQ(source.Filter(0, c.filter), c.matches) << c.filter;
  EXPECT_FALSE(source.Filter(3, "a")) << "an index without text matches nothing";
}

TEST(ListItemSourceTest, ObserversHearAddsAndRemovalAndMayDetach) {
  GenericStringItemSource source;
  RecordingObserver first, second;
  first.SetSource(&source);
  first.SetSource(&source);  // Unchanged: no second notification.
  second.SetSource(&source);
  first.detach_on_remove = true;
  source.AddItem(new GenericStringItem("a", 0));
  source.DeleteAllItems();
  source.AddItem(new GenericStringItem("b", 0));
  // "S" attach, "A0" add, "R" removal, "S" detach; the item added later is not heard. The second
  // observer still gets its 'R' although the first left the list mid-walk, and the new item has
  // index 0 again.
  EXPECT_EQ(first.log, "SA0RS");
  EXPECT_EQ(second.log, "SA0RA0");
  EXPECT_EQ(first.GetSource(), nullptr);
}

TEST(ListItemSourceTest, SourceDyingFirstLeavesObserversWithout) {
  RecordingObserver observer;
  {
    GenericStringItemSource source;
    observer.SetSource(&source);
  }
  // The source's destructor cleared the pointer, so the next call finds nothing to change and
  // returns early.
  EXPECT_EQ(observer.GetSource(), nullptr);
  observer.SetSource(nullptr);  // Must not touch the dead source.
}

}  // namespace
}  // namespace vlq
