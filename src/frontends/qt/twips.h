#pragma once

#include <QRect>

namespace vantoli
{

// Window layouts are given in twips: 15 to a pixel at 96 dots per inch, rounded to the nearest pixel.
constexpr int twipsToPixels(int twips)
{
    return (2 * twips + 15) / 30;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

} // namespace vantoli
