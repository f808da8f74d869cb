#pragma once

// The small part of Word's automation object model that the Word export drives, as abstract
// classes. The export talks only to these, so a recorder can check every call in tests while the
// real implementation (DocxWriter) builds the .docx file itself.
//
// Members keep Word's names: read-only properties and methods are spelled as in Word (`Count`,
// `Item`, `AddShape`, `Left`), property writes get a "set" in front (`setSize` for Font.Size).
// Numbers that Word takes as single-precision values are floats here as well. Sub-objects are
// owned by their parent object and live as long as the document.

#include "model/Result.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ostrel {

// Office auto-shape type numbers passed to AddShape.
enum WordAutoShapeType : int
{
    WordShapeFlowchartProcess = 61,
    WordShapeFlowchartDecision = 63,
    WordShapeFlowchartPredefinedProcess = 65,
    WordShapeFlowchartTerminator = 69,
};

// Paragraph alignment values of Word.
enum WordParagraphAlignment : int
{
    WordAlignParagraphLeft = 0,
    WordAlignParagraphCenter = 1,
    WordAlignParagraphRight = 2,
    WordAlignParagraphJustify = 3,
};

// The point array of AddPolyline: element [i][0] is x, [i][1] is y of point i, in points.
using WordPointArray = std::vector<std::array<float, 2>>;

class WordFont
{
public:
    virtual ~WordFont() = default;
    // A Windows colour value, 0x00BBGGRR.
    virtual void setColor(std::int32_t color) = 0;
    virtual void setSize(float points) = 0;
    virtual void setName(const QString& name) = 0;
    virtual void setBold(std::int32_t bold) = 0;
};

class WordParagraphFormat
{
public:
    virtual ~WordParagraphFormat() = default;
    virtual void setAlignment(std::int32_t alignment) = 0;
};

class WordRange;

class WordParagraph
{
public:
    virtual ~WordParagraph() = default;
    virtual WordRange& Range() = 0;
};

class WordParagraphs
{
public:
    virtual ~WordParagraphs() = default;
    virtual WordParagraph& Last() = 0;
    virtual WordParagraphFormat& Format() = 0;
};

class WordRange
{
public:
    virtual ~WordRange() = default;
    virtual WordFont& Font() = 0;
    // Replaces the range's text; CR, LF or CR LF end a paragraph.
    virtual void setText(const QString& text) = 0;
    virtual WordParagraphs& Paragraphs() = 0;
};

class WordTextFrame
{
public:
    virtual ~WordTextFrame() = default;
    virtual WordRange& TextRange() = 0;
    virtual void setMarginLeft(float points) = 0;
    virtual void setMarginTop(float points) = 0;
    virtual void setMarginRight(float points) = 0;
    virtual void setMarginBottom(float points) = 0;
};

class WordLineFormat
{
public:
    virtual ~WordLineFormat() = default;
    virtual void setVisible(std::int32_t visible) = 0;
};

class WordFillFormat
{
public:
    virtual ~WordFillFormat() = default;
    virtual void setVisible(std::int32_t visible) = 0;
    // 0 is opaque, 1 fully transparent.
    virtual void setTransparency(float transparency) = 0;
};

class WordShape
{
public:
    virtual ~WordShape() = default;
    virtual WordTextFrame& TextFrame() = 0;
    virtual WordLineFormat& Line() = 0;
    virtual WordFillFormat& Fill() = 0;
    // Position and size in points; a polyline reports the bounding box of its points.
    virtual float Left() const = 0;
    virtual float Top() const = 0;
    virtual float Width() const = 0;
    virtual float Height() const = 0;
};

class WordShapeRange
{
public:
    virtual ~WordShapeRange() = default;
    // Makes the shapes of the range one group shape. Word refuses fewer than two shapes.
    virtual Result Group() = 0;
};

class WordSelection
{
public:
    virtual ~WordSelection() = default;
    virtual WordShapeRange& ShapeRange() = 0;
};

class WordApplication
{
public:
    virtual ~WordApplication() = default;
    virtual WordSelection& Selection() = 0;
};

class WordShapes
{
public:
    virtual ~WordShapes() = default;
    // The new shape becomes the last item of the collection. `anchor` may be null (no anchor).
    virtual WordShape& AddShape(std::int32_t type, float left, float top, float width, float height,
                                WordRange* anchor) = 0;
    virtual WordShape& AddPolyline(const WordPointArray& points, WordRange* anchor) = 0;
    virtual std::int32_t Count() const = 0;
    // Items count from 1, as in Word; null when there is no such item.
    virtual WordShape* Item(std::int32_t index) = 0;
    virtual void SelectAll() = 0;
    virtual WordApplication& Application() = 0;
};

class WordDocument
{
public:
    virtual ~WordDocument() = default;
    virtual void Activate() = 0;
    // The whole document's range (both arguments omitted).
    virtual WordRange& Range() = 0;
    virtual WordParagraphs& Paragraphs() = 0;
    virtual WordShapes& Shapes() = 0;
    // Saves in the application's default format under `fileName`.
    virtual Result SaveAs2000(const QString& fileName) = 0;
    virtual void Close() = 0;
};

// Opens the connection to the word processor and creates a new, empty document.
class WordConnection
{
public:
    virtual ~WordConnection() = default;
    virtual Result NewDocument(std::unique_ptr<WordDocument>& document) = 0;
};

} // namespace ostrel
