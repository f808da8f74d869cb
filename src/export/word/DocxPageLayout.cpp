/*
 * Sizes the page to the extent of the shapes, measured from the page origin, and picks one scale
 * that keeps both sides within Word's largest page.
 */
#include "export/word/DocxPageLayout.h"

#include <algorithm>
#include <cmath>

namespace ostrel::docx {

namespace {

constexpr double TwipsPerPoint = 20.0;

} // namespace

PageLayout layoutPage(const std::vector<DocxShape*>& shapes)
{
    // Extents start at 0, so shapes at negative positions never shrink them, and an empty shape
    // list gives the default A4 page.
    double right = 0, bottom = 0;
    for (const DocxShape* shape : shapes) {
        const DocxBounds d = shape->bounds();
        right = std::max(right, double(d.left) + d.width);
        bottom = std::max(bottom, double(d.top) + d.height);
    }
    const double available = MaxPageSide - 2 * PageMargin;
    const double needW = right * TwipsPerPoint;
    const double needH = bottom * TwipsPerPoint;
    PageLayout page;
    // Taking the minimum of both checks means the tighter side wins: a drawing 2000 pt wide needs
    // 40000 twips against 28800 available, which gives a scale of 0.72.
    if (needW > available)
        page.scale = std::min(page.scale, available / needW);
    if (needH > available)
        page.scale = std::min(page.scale, available / needH);
    page.width = std::max(DefaultPageWidth, int(std::ceil(needW * page.scale)) + 2 * PageMargin);
    page.height = std::max(DefaultPageHeight, int(std::ceil(needH * page.scale)) + 2 * PageMargin);
    // Stops ceil from rounding a scaled side just past the largest page.
    page.width = std::min(page.width, MaxPageSide);
    page.height = std::min(page.height, MaxPageSide);
    return page;
}

} // namespace ostrel::docx
