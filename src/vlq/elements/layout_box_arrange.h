#pragma once

#include <cstdint>
#include <vector>

#include "vlq/rect.h"

namespace vlq::elements {

// Cross-axis size of a row's children.
enum class LayoutSize : uint32_t { Gravity = 0, Preferred = 1, Available = 2 };
// Cross-axis position of a row's children.
enum class LayoutPosition : uint32_t { Center = 0, LeftTop = 1, RightBottom = 2, Gravity = 3 };
enum class LayoutOverflow : uint32_t { Clip = 0, Scroll = 1 };
// Which children take extra length along the axis.
enum class LayoutDistribution : uint32_t { Preferred = 0, Available = 1, Gravity = 2 };
// Where a row shorter than its box sits.
enum class LayoutDistributionPosition : uint32_t { Center = 0, LeftTop = 1, RightBottom = 2 };

// Gravity bits of a child.
inline constexpr uint32_t kGravityLeft = 1, kGravityRight = 2, kGravityTop = 4, kGravityBottom = 8;

struct RowSettings {
  int32_t axis = 0;  // 0: a row along x, 1: a column along y.
  LayoutSize size = LayoutSize::Gravity;
  LayoutPosition position = LayoutPosition::Center;
  LayoutDistribution distribution = LayoutDistribution::Preferred;
  LayoutDistributionPosition distribution_position = LayoutDistributionPosition::Center;
  int32_t spacing = 0;
};

// A child's size answer in the box's own coordinates (not rotated).
struct RowChild {
  int32_t min_w = 0, min_h = 0;
  int32_t max_w = 10000, max_h = 10000;
  int32_t pref_w = 0, pref_h = 0;
  uint32_t gravity = 0;
};

// The size answer of the whole row, in the box's own coordinates.
struct RowSize {
  int32_t min_w = 0, min_h = 0;
  int32_t max_w = 0, max_h = 0;
  int32_t pref_w = 0, pref_h = 0;
};

struct RowPlacement {
  std::vector<Rect> rects;  // One per child, in the children's order.
  int32_t overflow = 0;     // Length used beyond the inner length.
};

// The children are the visited ones in visiting order (gone ones left
// out); every one but the last is followed by the spacing.
RowSize MeasureRow(const RowSettings& settings, const std::vector<RowChild>& children);
RowPlacement ArrangeRow(const RowSettings& settings, const Rect& inner,
                        const std::vector<RowChild>& children);

}  // namespace vlq::elements
