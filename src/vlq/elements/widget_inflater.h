#pragma once

#include <memory>

#include "vlq/element_factory.h"

namespace vlq::elements {

// Makes a T for layout nodes named like the class, and tells its content
// container whether inflated children go before the ones it already holds.
template <class T>
class WidgetInflater : public parsing::ElementInflater {
 public:
  WidgetInflater(const char* name, ValueType sync_type, bool children_first)
      : ElementInflater(name, sync_type), children_first_(children_first) {}

  Element* Create(InflateArgs&) override {
    T* element = new T;
    element->GetContentContainer()->SetFlag(Element::kFlagInflatedChildrenFirst, children_first_);
    return element;
  }

 private:
  bool children_first_;
};

template <class T>
void RegisterWidgetInflater(const char* name, ValueType sync_type, bool children_first) {
  GetElementFactory()->AddInflater(std::make_unique<WidgetInflater<T>>(name, sync_type, children_first));
}

}  // namespace vlq::elements
