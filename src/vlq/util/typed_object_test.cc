/*
 * Exercises the type ids on a small tree of two siblings under one base, plus objects that add no
 * type of their own. Casts must succeed towards a base and fail towards a sibling or a derived
 * class.
 */
#include "vlq/util/typed_object.h"

#include <gtest/gtest.h>

#include "vlq/message_handler.h"

namespace vlq::util {
namespace {

class Shape : public TypedObject {
 public:
  VLQ_TYPED_OBJECT(Shape, TypedObject)
};
class Square : public Shape {
 public:
  VLQ_TYPED_OBJECT(Square, Shape)
};
// Its body mirrors Square's, so the two are told apart by the addresses of their separate id
// statics.
class Circle : public Shape {
 public:
  VLQ_TYPED_OBJECT(Circle, Shape)
};

TEST(TypedObjectTest, InstanceTestsFollowTheBases) {
  Square square;
  TypedObject plain;
  MessageData data;  // Adds nothing: answers as TypedObject.
  struct Case {
    TypedObject* object;
    const char* name;
    bool is_shape, is_square, is_circle;
  };
  for (Case c : {Case{&square, "Square", true, true, false}, Case{&plain, "TypedObject", false, false, false},
                 Case{&data, "TypedObject", false, false, false}}) {
    EXPECT_STREQ(c.object->GetTypeName(), c.name);
    EXPECT_TRUE(c.object->IsInstanceOf(TypedObject::TypeIdOf())) << c.name;
    EXPECT_EQ(SafeCast<Shape>(c.object) != nullptr, c.is_shape) << c.name;
    EXPECT_EQ(SafeCast<Square>(c.object) != nullptr, c.is_square) << c.name;
    EXPECT_EQ(SafeCast<Circle>(c.object) != nullptr, c.is_circle) << c.name;
  }
  // The cast gives the null a static type, which template deduction needs to pick an overload.
  EXPECT_EQ(SafeCast<Shape>(static_cast<TypedObject*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace vlq::util
