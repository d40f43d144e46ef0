/*
 * Scrolls elements at once or smoothly, handing the work up the parent chain where needed. The
 * immediate calls go through ScrollTo and read the scroll state, while the smooth ones pass a
 * distance to a Scroller chosen by FindScroller.
 */
#include "vlq/element.h"
#include "vlq/elements/scroller.h"

namespace vlq {

elements::parts::Scroller* Element::GetScroller() {
  if (!scroller_) scroller_ = new elements::parts::Scroller(this);
  return scroller_;
}

void Element::ScrollIntoView(const Rect& r) {
  ScrollState state = GetScrollState();
  Rect inner = GetInnerRect();
  // Moves as little as needed. With inner_pos 0, a view of 100 at scroll 0 goes to 70 for a rect
  // at 150..170; at scroll 50 it goes back to 30 for a rect at 30.
  auto axis = [](int scroll, int inner_pos, int inner_size, int pos, int size) {
    if (scroll + inner_pos < pos) {
      if (int64_t(scroll) + inner_pos + inner_size < int64_t(pos) + size) return pos + size - inner_size;
      return scroll;
    }
    return pos;
  };
  int new_x = axis(state.x, inner.x, inner.w, r.x, r.w);
  int new_y = axis(state.y, inner.y, inner.h, r.y, r.h);
  ScrollTo(new_x, new_y);
}

void Element::ScrollIntoViewRecursive() {
  Rect r = rect_;
  for (Element* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
    ancestor->ScrollIntoView(r);
    r.x += ancestor->rect_.x;
    r.y += ancestor->rect_.y;
  }
}

void Element::ScrollByRecursive(int& dx, int& dy) {
  for (Element* e = this; e && (dx || dy); e = e->parent_) {
    ScrollState before = e->GetScrollState();
    e->ScrollTo(before.x + dx, before.y + dy);
    ScrollState after = e->GetScrollState();
    // Takes off what this element really moved, so the parent gets the rest: of 50 with 20 done,
    // 30 remain. The caller finds what nobody used in dx and dy.
    dx -= after.x - before.x;
    dy -= after.y - before.y;
  }
}

elements::parts::Scroller* Element::FindScroller(bool along_x, bool along_y) {
  for (Element* e = this; e; e = e->parent_) {
    // A scroller already started wins over a nearer element that could scroll, whatever the axis.
    if (e->scroller_ && e->scroller_->IsStarted()) return e->scroller_;
  }
  for (Element* e = this; e; e = e->parent_) {
    ScrollState state = e->GetScrollState();
    if ((along_x && state.CanScrollX()) || (along_y && state.CanScrollY())) return e->GetScroller();
  }
  return nullptr;
}

void Element::ScrollToSmooth(int x, int y) {
  ScrollState state = GetScrollState();
  int dx = x - state.x, dy = y - state.y;
  if (elements::parts::Scroller* scroller = FindScroller(dx != 0, dy != 0)) scroller->OnScrollBy(dx, dy, false);
}

void Element::ScrollBySmooth(int dx, int dy) {
  if (!dx && !dy) return;
  if (elements::parts::Scroller* scroller = FindScroller(dx != 0, dy != 0)) scroller->OnScrollBy(dx, dy, true);
}

}  // namespace vlq
