// Field-by-field equality of two formations: comparing the records' bytes
// would also compare their padding.
#pragma once

#include <cstring>

#include "game/rules/formation.h"

// Compares arrays as whole blocks and single values with ==, stopping at the first difference.
// Placements and sourceNest count too, so formations that look alike can differ. A new field of
// Formation goes unnoticed until it is listed here.
inline bool SameFormation(const Formation& a, const Formation& b) {
  // x refers to the array itself, so sizeof x spans all its elements.
  const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return same(a.targetX, b.targetX) && same(a.targetY, b.targetY) && same(a.drawnX, b.drawnX) &&
         same(a.drawnY, b.drawnY) && a.anchorU == b.anchorU && a.anchorV == b.anchorV &&
         a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight && a.anchorOffsetX == b.anchorOffsetX &&
         a.anchorOffsetY == b.anchorOffsetY && a.placements == b.placements && a.shape == b.shape &&
         same(a.colour, b.colour) && same(a.pattern, b.pattern) && same(a.patternOpacity, b.patternOpacity) &&
         same(a.patternTint, b.patternTint) && a.present == b.present && a.moving == b.moving &&
         a.sourceNest == b.sourceNest;
}
