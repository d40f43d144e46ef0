#pragma once

#include "vlq/util/typed_object.h"

namespace vlq::testing {

// Counts its own deletion, to see who deletes a payload and how often.
class CountedObject : public util::TypedObject {
 public:
  explicit CountedObject(int* deletions) : deletions_(deletions) {}
  ~CountedObject() override { ++*deletions_; }

 private:
  int* deletions_;
};

}  // namespace vlq::testing
