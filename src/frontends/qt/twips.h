#pragma once

#include "app/control_tables.h"

#include <QRect>

namespace vantoli
{

// Window layouts are given in twips; Qt's pixels are those of a 96 dpi display, which it scales.
constexpr int twipsToPixels(int twips)
{
    return TwipsToPixels(twips);
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace vantoli
