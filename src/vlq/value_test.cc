/*
 * Pins down how a Value guesses a type from text, converts between types, and owns or copies its
 * payload. Several tests pass on their expectations alone but prove their point fully only under a
 * memory checker, because they are about when a payload is released.
 */
#include "vlq/value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vlq/testing/counted_object.h"
#include "vlq/testing/parse_node_dump.h"

namespace vlq {
namespace {

TEST(ValueTest, SetFromStringAutoTypesText) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Near neighbours differ here: "5 " becomes int 5 while " 5" stays text, and "1e3" gives int 1,
  // not 1000. Spaces or commas between numbers make an array, but one word among them, as in "a,
  // b", keeps the whole as text. A number too large for int stops at the maximum.
  const Case cases[] = {
      {"12", "int 12"},
      {"-3", "int -3"},
      {"5 ", "int 5"},
      {"1.5", "float 1.5"},
      {"1e3", "int 1"},
      {" 5", "' 5'"},
      {"red", "'red'"},
      {"a, b", "'a, b'"},
      {"", "''"},
      {"1 2 3", "[int 1, int 2, int 3]"},
      {"-1, 2", "[int -1, int 2]"},
      {"-.5 1", "[float -0.5, int 1]"},
      {"6 8", "[int 6, int 8]"},
      {"[1, 2]", "[]"},
      {"#fefefe", "'#fefefe'"},
      {"-1px", "'-1px'"},
      // Only decimal numbers are numbers.
      {"nan", "'nan'"},
      {"inf", "'inf'"},
      {"infinity", "'infinity'"},
      {"0x10", "'0x10'"},
      {"99999999999", "int 2147483647"},
  };
  for (const Case& c : cases) {
    Value value;
    value.SetFromStringAuto(c.text, SetPolicy::Copy);
    EXPECT_EQ(testing::DescribeValue(value), c.expected) << "'" << c.text << "'";
  }
  // Starts as int 3 to show that null text replaces an earlier value.
  Value null_value(3);
  null_value.SetFromStringAuto(nullptr, SetPolicy::Copy);
  EXPECT_EQ(null_value.GetType(), ValueType::Null);
}

TEST(ValueTest, TakeOwnershipFreesTextItDoesNotKeep) {
  // Checked under valgrind: neither form may leak or double-free.
  for (const char* text : {"12", "red", "1 2", "[x"}) {
    Value value;
    // The Value must release this heap copy in both cases: at once when the text turns into a
    // number or array, or later when it is kept as the string.
    value.SetFromStringAuto(strdup(text), SetPolicy::TakeOwnership);
    EXPECT_NE(value.GetType(), ValueType::Null) << text;
  }
}

TEST(ValueTest, GetStringTurnsNumbersIntoText) {
  Value int_value(7);
  EXPECT_STREQ(int_value.GetString(), "7");
  // GetString converts in place, so reading a number as text changes the value's type.
  EXPECT_EQ(int_value.GetType(), ValueType::String);

  Value large(3.4e38f);
  EXPECT_STREQ(large.GetString(), "339999995214436424907732413799364296704.000000");

  // The lowest finite float gives the longest text: a sign, 39 digits, a point and 6 decimals make
  // 47 characters, or 48 bytes with the terminator.
  Value negative_large(-3.4028235e38f);
  EXPECT_STREQ(negative_large.GetString(), "-340282346638528859811704183484516925440.000000");
}

TEST(ValueTest, GetIntClampsFloatsAndSaturatesText) {
  struct Case {
    float f;
    int expected;
  };
  // Fractions are cut toward zero, so -1.9 gives -1. Converting an out-of-range float or NaN to
  // int is undefined in C++, so those need the clamped results and 0 expected here.
  for (Case c : {Case{1.9f, 1}, Case{-1.9f, -1}, Case{3e9f, 2147483647}, Case{-3e9f, -2147483647 - 1},
                 Case{__builtin_nanf(""), 0}}) {
    EXPECT_EQ(Value(c.f).GetInt(), c.expected) << c.f;
  }
  // Text is read up to the first character that does not fit: "12abc" gives 12, and "2.5e1x" gives
  // 25 because GetFloat does read the exponent.
  EXPECT_EQ(Value("-99999999999", SetPolicy::Reference).GetInt(), -2147483647 - 1);
  EXPECT_EQ(Value("12abc", SetPolicy::Reference).GetInt(), 12);
  EXPECT_FLOAT_EQ(Value("2.5e1x", SetPolicy::Reference).GetFloat(), 25.0f);
  EXPECT_EQ(Value("nan", SetPolicy::Reference).GetFloat(), 0.0f);
}

TEST(ValueTest, CopyOfObjectIsNullObject) {
  int deleted = 0;
  Value original;
  original.SetObject(new testing::CountedObject(&deleted));
  {
    Value copy;
    copy.Copy(original);
    EXPECT_EQ(copy.GetType(), ValueType::Object);
    // The copy keeps the type but not the pointer, so the object has one owner and is deleted
    // once.
    EXPECT_EQ(copy.GetObject(), nullptr);
  }
  EXPECT_EQ(deleted, 0);
  EXPECT_NE(original.GetObject(), nullptr);
  original.SetNull();
  EXPECT_EQ(deleted, 1);
}

TEST(ValueTest, SelfCopyKeepsPayload) {
  // Valgrind (or ASan) sees a use after free if the old payload goes first.
  Value text("owned text", SetPolicy::Copy);
  // The argument points into the value's own buffer, so the new copy must be made before that
  // buffer is freed.
  text.SetString(text.GetString(), SetPolicy::Copy);
  EXPECT_STREQ(text.GetString(), "owned text");

  Value array;
  array.SetFromStringAuto("1 2", SetPolicy::Copy);
  // The source is the second element of the very array being replaced, so its 2 must be read
  // before the array is released.
  array.Copy(*array.GetArray()->GetValue(1));
  EXPECT_EQ(array.GetType(), ValueType::Int);
  EXPECT_EQ(array.GetInt(), 2);

  Value nested;
  nested.SetFromStringAuto("1 2", SetPolicy::Copy);
  nested.GetArray()->GetValue(0)->SetString("inner", SetPolicy::Copy);
  // Harder than the int case: the child owns its characters, and they must be duplicated before
  // the array frees the child.
  nested.Copy(*nested.GetArray()->GetValue(0));
  EXPECT_STREQ(nested.GetString(), "inner");
}

TEST(ValueTest, CopyOfNumberReleasesOwnedPayload) {
  // Valgrind reports the string as lost if Copy overwrote it unreleased.
  Value value("to be released", SetPolicy::Copy);
  value.Copy(Value(5));
  EXPECT_EQ(value.GetInt(), 5);
}

TEST(ValueTest, EmptyValuesOfEachType) {
  EXPECT_STREQ(Value(ValueType::String).GetString(), "");
  EXPECT_EQ(Value(ValueType::Array).GetArrayLength(), 0);
  // An empty array value is a real array of length 0, not a null pointer.
  EXPECT_NE(Value(ValueType::Array).GetArray(), nullptr);
  Value object(ValueType::Object);
  EXPECT_STREQ(object.GetString(), "");
  EXPECT_TRUE(object.IsOwned());
}

}  // namespace
}  // namespace vlq
