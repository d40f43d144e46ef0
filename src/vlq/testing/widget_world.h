#pragma once

#include <memory>

#include "vlq/element.h"
#include "vlq/element_factory.h"
#include "vlq/language.h"
#include "vlq/message_handler.h"
#include "vlq/testing/test_elements.h"
#include "vlq/text/font.h"

namespace vlq::testing {

// The element test world plus what widgets need: the font manager (its
// test face), a language table and the factory with every inflater. The
// root is 400 x 300.
class WidgetWorld : public ElementTestWorld {
 public:
  explicit WidgetWorld(const char* skin_text = nullptr) : ElementTestWorld(skin_text) {
    text::SetFontManager(&fonts);
    SetLanguage(&language);
    SetElementFactory(&factory);
    RegisterAllInflaters();
    root.SetRect(Rect(0, 0, 400, 300));
  }
  ~WidgetWorld() {
    while (Element* child = root.GetFirstChild()) {
      root.RemoveChild(child);
      delete child;
    }
    // Deleting the widgets also drops their pending messages.
    SetElementFactory(nullptr);
    SetLanguage(nullptr);
    text::SetFontManager(nullptr);
  }

  // Inflates layout text into the root and answers the first new element.
  Element* Inflate(const char* text) {
    Element* last = root.GetLastChild();
    LoadLayout(&root, text);
    return last ? last->GetNextSibling() : root.GetFirstChild();
  }
  // Runs the per-frame passes once.
  void Frame() {
    root.RefreshStates(false);
    root.RefreshSkins(false);
    root.UpdateTree();
  }
  // Moves the fake clock and delivers the messages that became due.
  void AdvanceMs(uint64_t ms) {
    clock.Advance(ms);
    MessageHandler::DispatchDueMessages();
  }
  void Click(int x, int y) {
    root.FeedPointerDown(x, y, 1, 0);
    root.FeedPointerUp(x, y, 0);
  }

  text::FontManager fonts;
  Language language;
  ElementFactory factory;
  Element root;
};

}  // namespace vlq::testing
