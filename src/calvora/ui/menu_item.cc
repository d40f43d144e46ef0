/*
 * Builds menu trees by handing each child to its parent, and turns item texts into what is shown.
 * One recursive mutex serves all trees: adding a child and replacing the listener take it here,
 * while readers take it through LockMenuTree.
 */
#include "calvora/ui/menu_item.h"

namespace cvr::ui {
namespace {

// The mutex is made on first use. Being recursive, it lets a thread that already holds the tree
// lock call AddChild.
std::recursive_mutex& TreeMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

void DeleteMenuItem(MenuItem* item) { delete item; }

std::unique_lock<std::recursive_mutex> LockMenuTree() {
  return std::unique_lock<std::recursive_mutex>(TreeMutex());
}

MenuItemPtr MenuItem::Create(Type type, const std::wstring& text, const std::wstring& hotkey,
                             std::function<void()> callback) {
  // The X11 menus draw themselves from the tree, so no platform item adds
  // state of its own.
  return MenuItemPtr(new MenuItem(type, text, hotkey, std::move(callback)), DeleteMenuItem);
}

MenuItem::MenuItem(Type type, const std::wstring& text, const std::wstring& hotkey,
                   std::function<void()> callback)
    : type_(type), text_(text), hotkey_(hotkey), callback_(std::move(callback)) {}

void MenuItem::AddChild(MenuItemPtr child) {
  std::function<void()> notify;
  {
    auto lock = LockMenuTree();
    MenuItem* added = child.get();
    added->parent_ = this;
    children_.push_back(std::move(child));
    OnChildAdded(added);
    MenuItem* root = this;
    while (root->parent_) root = root->parent_;
    // The root's listener is copied under the lock and called after this scope releases it, so a
    // set_on_tree_changed on another thread can't replace the function in mid-call. Listeners on
    // items between here and the root are not called.
    notify = root->on_tree_changed_;
  }
  if (notify) notify();
}

void MenuItem::OnSelected(UIEvent* event) {
  (void)event;
  if (callback_) callback_();
}

void MenuItem::set_on_tree_changed(std::function<void()> listener) {
  auto lock = LockMenuTree();
  on_tree_changed_ = std::move(listener);
}

std::wstring FormatMenuText(const MenuItem& item) {
  if (item.hotkey().empty()) return item.text();
  return item.text() + L"\t" + item.hotkey();
}

MenuLabel ParseMenuLabel(const std::wstring& text) {
  MenuLabel label;
  for (size_t i = 0; i < text.size(); ++i) {
    // The mark is skipped and the character after it kept, so "E&xit" gives "Exit" with underline
    // 1. Only the first mnemonic counts, and a '&' at the very end stays as text.
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != L'&' && label.underline < 0) {
        label.underline = static_cast<int>(label.text.size());
      }
    }
    label.text.push_back(text[i]);
  }
  return label;
}

}  // namespace cvr::ui
