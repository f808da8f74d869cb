#pragma once

// The page of the written document: A4 with one-inch margins, grown to hold the drawing up to
// the largest page Word allows, and the scale that shrinks a drawing larger than that.

#include "export/word/DocxShapeStore.h"

#include <vector>

namespace ostrel::docx {

// Page sizes are in twips (1/20 pt). A4, and Word's one-inch margins of a new document.
inline constexpr int DefaultPageWidth = 11906;
inline constexpr int DefaultPageHeight = 16838;
inline constexpr int PageMargin = 1440;
// The largest page side Word accepts: 22 inches.
inline constexpr int MaxPageSide = 31680;

struct PageLayout
{
    int width = DefaultPageWidth;
    int height = DefaultPageHeight;
    double scale = 1.0; // shrinks a drawing larger than Word's largest page
};

PageLayout layoutPage(const std::vector<DocxShape*>& shapes);

} // namespace ostrel::docx
