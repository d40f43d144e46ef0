/*
 * Checks 26 element names against one factory: an inflater must exist under the name, carry the
 * listed sync type, and produce an element that reports the same name.
 */
#include <gtest/gtest.h>

#include <string>

#include "vlq/element_factory.h"
#include "vlq/testing/widget_world.h"

namespace vlq {
namespace {

TEST(InflaterTable, EveryElementClassInflatesUnderItsOwnName) {
  testing::WidgetWorld world;
  struct Entry {
    const char* name;
    ValueType type;
  };
  const Entry table[] = {
      {"Element", ValueType::Null},        {"Box", ValueType::Null},
      {"Button", ValueType::Null},         {"CheckBox", ValueType::Int},
      {"Dimmer", ValueType::Null},         {"DropDownButton", ValueType::Int},
      {"GroupBox", ValueType::Int},        {"IconBox", ValueType::Null},
      {"ImageBox", ValueType::Null},       {"Label", ValueType::String},
      {"LabelContainer", ValueType::String}, {"LayoutBox", ValueType::Null},
      {"ListBox", ValueType::Int},         {"Mover", ValueType::Null},
      {"ProgressSpinner", ValueType::Int}, {"RadioButton", ValueType::Int},
      {"Resizer", ValueType::Null},        {"ScrollBar", ValueType::Float},
      {"ScrollContainer", ValueType::Null}, {"Separator", ValueType::Null},
      {"Slider", ValueType::Float},        {"SpinBox", ValueType::Int},
      {"SplitContainer", ValueType::Int},  {"TabContainer", ValueType::Null},
      {"TextBox", ValueType::String},      {"ToggleContainer", ValueType::Int},
  };
  // Pins the row count, so adding or dropping a row does not compile until this number is changed
  // as well.
  static_assert(std::size(table) == 26);
  for (const Entry& entry : table) {
    // Puts the row's name into failure messages. A failed ASSERT ends the whole test, so the rows
    // after it are not run.
    SCOPED_TRACE(entry.name);
    parsing::ElementInflater* inflater = world.factory.FindInflater(entry.name);
    ASSERT_NE(inflater, nullptr);
    EXPECT_EQ(inflater->sync_type(), entry.type);
    // The source is the bare name and a line break, such as "Slider" alone on its line, so the
    // element has to inflate without any attributes.
    Element* element = world.Inflate((std::string(entry.name) + "\n").c_str());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::string(element->GetTypeName()), entry.name);
  }
}

}  // namespace
}  // namespace vlq
