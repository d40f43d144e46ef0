#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cvr::ui {

class MenuItem;
class UIEvent;

void DeleteMenuItem(MenuItem* item);
using MenuItemPtr = std::unique_ptr<MenuItem, void (*)(MenuItem*)>;

// A node of a window's main menu: a bar (kNormal) of drop-downs (kPopup) of
// commands (kString) and separators. Items may be built on any thread; the
// tree is read under LockMenuTree.
class MenuItem {
 public:
  enum class Type : int32_t {
    kPopup = 0,
    kSeparator = 1,
    kNormal = 2,
    kString = 3,
  };

  static MenuItemPtr Create(Type type, const std::wstring& text = {},
                            const std::wstring& hotkey = {},
                            std::function<void()> callback = nullptr);

  virtual ~MenuItem() = default;

  Type type() const { return type_; }
  // May hold '&' mnemonics.
  const std::wstring& text() const { return text_; }
  // Shown after the text, never bound to keys.
  const std::wstring& hotkey() const { return hotkey_; }
  MenuItem* parent_item() const { return parent_; }
  size_t child_count() const { return children_.size(); }
  MenuItem* child(size_t index) const { return children_[index].get(); }

  // The parent owns the child from now on; there is no removal.
  void AddChild(MenuItemPtr child);

  // Calls the callback when there is one.
  virtual void OnSelected(UIEvent* event);

  // Called after a child was added anywhere below this root item, outside
  // the tree lock; the window a bar is attached to repaints through it.
  void set_on_tree_changed(std::function<void()> listener);

 protected:
  MenuItem(Type type, const std::wstring& text, const std::wstring& hotkey,
           std::function<void()> callback);

  virtual void OnChildAdded(MenuItem* child) { (void)child; }
  virtual void OnChildRemoved(MenuItem* child) { (void)child; }

 private:
  Type type_;
  std::vector<MenuItemPtr> children_;
  std::wstring text_;
  std::wstring hotkey_;
  std::function<void()> callback_;
  MenuItem* parent_ = nullptr;
  std::function<void()> on_tree_changed_;
};

// Guards every menu tree of the process.
std::unique_lock<std::recursive_mutex> LockMenuTree();

// A command's shown text: the text, and when there is a hotkey, a tab and
// the hotkey.
std::wstring FormatMenuText(const MenuItem& item);

// A label without its mnemonic marks: "&File" is "File" with letter 0
// underlined, "&&" is a plain '&'. `underline` is -1 when no letter is.
struct MenuLabel {
  std::wstring text;
  int underline = -1;
};
MenuLabel ParseMenuLabel(const std::wstring& text);

}  // namespace cvr::ui
