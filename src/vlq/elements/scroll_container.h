/*
 * Declares a container that owns two bars and a viewport as members and scrolls the viewport's
 * first child. The scroll mode decides which bars show, and two independent switches tie the
 * container's size to the content or the content's size to the viewport. Layout is lazy: changes
 * mark it dirty, and ValidateLayout brings it up to date on update or resize.
 */
#pragma once

#include "vlq/element.h"
#include "vlq/elements/scroll_bar.h"

namespace vlq::elements {

// XY and Y show their bars whether needed or not, the auto modes only when the content overflows,
// and Off shows none.
enum class ScrollMode : int32_t { XY = 0, Y = 1, YAuto = 2, Auto = 3, Off = 4 };

// Scrolls one content element inside a viewport, with bars shown as the
// scroll mode says.
class ScrollContainer : public Element {
 public:
  VLQ_TYPED_OBJECT(ScrollContainer, Element)

  // The viewport; its first child is the content.
  class ScrollContainerRoot : public Element {
   public:
    VLQ_TYPED_OBJECT(ScrollContainerRoot, Element)
    explicit ScrollContainerRoot(ScrollContainer* container) : container_(container) {}
    void GetChildOffset(int& x, int& y) const override;
    void OnPaintChildren(const PaintParams& params) override;
    void OnResized(int old_w, int old_h) override;

   private:
    // Not owned; the viewport is a member of this container and so can't outlive it.
    ScrollContainer* container_;
  };

  struct BarVisibility {
    bool horizontal = false;
    bool vertical = false;
    // The own size less the bars that are shown.
    int viewport_w = 0;
    int viewport_h = 0;
  };
  static BarVisibility ComputeBarVisibility(ScrollMode mode, int content_w, int content_h, int own_w, int own_h,
                                            int bar_h, int bar_w);

  ScrollContainer();
  ~ScrollContainer() override;

  void LoadFromNode(InflateArgs& args) override;
  void MarkLayoutDirty(InvalidationMode mode) override;
  void OnUpdate() override;
  void OnResized(int old_w, int old_h) override;
  Rect GetInnerRect() override;
  PreferredSize ComputeContentSize(const SizeConstraints& constraints) override;
  void ScrollTo(int x, int y) override;
  ScrollState GetScrollState() const override;
  bool OnEvent(const Event& event) override;
  Element* GetContentContainer() override { return &root_; }
  // Scroller reads the child offset of this element to learn where the content is, so it has to be
  // the viewport and not the container.
  Element* GetScrollTarget() override { return &root_; }

  void SetScrollMode(ScrollMode mode);
  ScrollMode GetScrollMode() const { return mode_; }
  // The container's size answer follows its content.
  void SetAdaptToContentSize(bool adapt);
  bool GetAdaptToContentSize() const { return adapt_to_content_; }
  // The content is stretched to at least the viewport.
  void SetAdaptContentSize(bool adapt);
  bool GetAdaptContentSize() const { return adapt_content_; }
  // Does nothing unless the layout is dirty. The constraints are those passed to the content's
  // measurement, less any bar that is certain to show.
  void ValidateLayout(const SizeConstraints& constraints);
  ScrollBar& horizontal_bar() { return horizontal_; }
  ScrollBar& vertical_bar() { return vertical_; }
  ScrollContainerRoot& root() { return root_; }

  static void RegisterInflater();

 private:
  ScrollBar horizontal_;
  ScrollBar vertical_;
  ScrollContainerRoot root_;
  bool adapt_to_content_ = false;
  bool adapt_content_ = false;
  // Set by MarkLayoutDirty even when the ancestors aren't told, and cleared by ValidateLayout.
  bool layout_dirty_ = false;
  ScrollMode mode_ = ScrollMode::XY;
};

}  // namespace vlq::elements
