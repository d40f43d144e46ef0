#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "vlq/element.h"
#include "vlq/value.h"

namespace vlq {

namespace parsing {

// Makes the elements of one class from layout nodes named like the class.
class ElementInflater {
 public:
  ElementInflater(const char* name, ValueType sync_type) : name_(name), sync_type_(sync_type) {}
  virtual ~ElementInflater() = default;
  virtual Element* Create(InflateArgs& args) = 0;

  const std::string& name() const { return name_; }
  ValueType sync_type() const { return sync_type_; }

 private:
  std::string name_;
  ValueType sync_type_;
};

// An inflater that makes a T with its default constructor.
template <class T>
class SimpleElementInflater : public ElementInflater {
 public:
  using ElementInflater::ElementInflater;
  Element* Create(InflateArgs& args) override {
    (void)args;
    return new T;
  }
};

}  // namespace parsing

// Turns node text into element trees through the registered inflaters.
class ElementFactory {
 public:
  void AddInflater(std::unique_ptr<parsing::ElementInflater> inflater);
  parsing::ElementInflater* FindInflater(const char* name) const;

  bool LoadData(Element* parent, const char* text, size_t length);
  bool CreateElement(Element* parent, parsing::ParseNode* node);

 private:
  std::vector<std::unique_ptr<parsing::ElementInflater>> inflaters_;
};

ElementFactory* GetElementFactory();
void SetElementFactory(ElementFactory* factory);

// Inflates the layout text into the parent.
void LoadLayout(Element* parent, const std::string& text);

// Registers every element class's inflater, in a fixed order.
void RegisterAllInflaters();

}  // namespace vlq
