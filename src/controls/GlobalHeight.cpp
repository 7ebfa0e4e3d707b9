/*
 * Keeps one shared instance, made on first use, and derives its scale and line width from each
 * valid editor height.
 */
#include "controls/GlobalHeight.h"

#include "shared/ZanConstants.h"

#include <cmath>

GlobalHeight& GlobalHeight::getInstance()
{
    static GlobalHeight instance;
    return instance;
}

void GlobalHeight::set (float const& height)
{
    if (!std::isfinite (height) || height <= 0.0f)
        return;

    scale = height * ZAN_SCALE_PER_PIXEL;
    lineWidth = height >= ZAN_WIDE_LINE_HEIGHT ? 2.0f : 1.0f;
}
