#include "export/DocxWriter.h"

#include "export/ZipPackage.h"

#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <unordered_set>

namespace ostrel {

namespace {

constexpr double EmuPerPoint = 12700.0;
constexpr double TwipsPerPoint = 20.0;
// A4, and Word's one-inch margins of a new document.
constexpr int DefaultPageWidth = 11906;
constexpr int DefaultPageHeight = 16838;
constexpr int PageMargin = 1440;
// The largest page side Word accepts: 22 inches.
constexpr int MaxPageSide = 31680;
// Word's 0.75 pt default outline.
constexpr long long DefaultLineWidth = 9525;

const char* const NsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const NsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* const NsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const NsWps = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
const char* const NsWpg = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
const char* const NsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// =============================================================================================
// What the automation calls record.

struct TextFormat
{
    std::optional<std::int32_t> color;
    std::optional<float> size;
    std::optional<QString> name;
    std::optional<std::int32_t> bold;
};

// Splits at CR LF, CR or LF; a final line break adds no empty paragraph, an empty text is one
// empty paragraph.
QStringList splitParagraphs(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class FontImpl : public WordFont
{
public:
    explicit FontImpl(std::function<TextFormat&()> target) : m_target(std::move(target)) {}
    void setColor(std::int32_t color) override { m_target().color = color; }
    void setSize(float points) override { m_target().size = points; }
    void setName(const QString& name) override { m_target().name = name; }
    void setBold(std::int32_t bold) override { m_target().bold = bold; }

private:
    std::function<TextFormat&()> m_target;
};

class ParagraphFormatImpl : public WordParagraphFormat
{
public:
    explicit ParagraphFormatImpl(std::function<void(std::int32_t)> apply) : m_apply(std::move(apply)) {}
    void setAlignment(std::int32_t alignment) override { m_apply(alignment); }

private:
    std::function<void(std::int32_t)> m_apply;
};

class ParagraphImpl : public WordParagraph
{
public:
    explicit ParagraphImpl(std::function<WordRange&()> range) : m_range(std::move(range)) {}
    WordRange& Range() override { return m_range(); }

private:
    std::function<WordRange&()> m_range;
};

class ParagraphsImpl : public WordParagraphs
{
public:
    ParagraphsImpl(std::function<WordParagraph&()> last, std::function<void(std::int32_t)> align)
        : m_last(std::move(last)), m_format(std::move(align))
    {
    }
    WordParagraph& Last() override { return m_last(); }
    WordParagraphFormat& Format() override { return m_format; }

private:
    std::function<WordParagraph&()> m_last;
    ParagraphFormatImpl m_format;
};

// ----- shapes

struct ShapeData
{
    enum class Kind
    {
        AutoShape,
        Polyline,
        Group
    };
    Kind kind = Kind::AutoShape;
    std::int32_t autoShapeType = 0;
    float left = 0, top = 0, width = 0, height = 0;
    int anchorParagraph = 0;
    WordPointArray points; // polylines
    TextFormat font;
    std::optional<QString> text;
    // Word's default inner margins of a new shape: 7.2 pt left and right, 3.6 pt top and bottom.
    float margins[4] = {7.2f, 3.6f, 7.2f, 3.6f};
    std::optional<std::int32_t> alignment;
    bool lineVisible = true;
    bool fillVisible = true;
    float transparency = 0;
};

class ShapeTextRange : public WordRange
{
public:
    // A text frame here holds one block of text in one format, so the range of its last
    // paragraph is the frame's whole range.
    explicit ShapeTextRange(ShapeData& d)
        : m_data(d), m_font([&d]() -> TextFormat& { return d.font; }),
          m_last([this]() -> WordRange& { return *this; }),
          m_paragraphs([this]() -> WordParagraph& { return m_last; },
                       [&d](std::int32_t a) { d.alignment = a; })
    {
    }
    WordFont& Font() override { return m_font; }
    void setText(const QString& text) override { m_data.text = text; }
    WordParagraphs& Paragraphs() override { return m_paragraphs; }

private:
    ShapeData& m_data;
    FontImpl m_font;
    ParagraphImpl m_last;
    ParagraphsImpl m_paragraphs;
};

class TextFrameImpl : public WordTextFrame
{
public:
    explicit TextFrameImpl(ShapeData& d) : m_data(d), m_range(d) {}
    WordRange& TextRange() override { return m_range; }
    void setMarginLeft(float points) override { m_data.margins[0] = points; }
    void setMarginTop(float points) override { m_data.margins[1] = points; }
    void setMarginRight(float points) override { m_data.margins[2] = points; }
    void setMarginBottom(float points) override { m_data.margins[3] = points; }

private:
    ShapeData& m_data;
    ShapeTextRange m_range;
};

class LineImpl : public WordLineFormat
{
public:
    explicit LineImpl(ShapeData& d) : m_data(d) {}
    void setVisible(std::int32_t visible) override { m_data.lineVisible = visible != 0; }

private:
    ShapeData& m_data;
};

class FillImpl : public WordFillFormat
{
public:
    explicit FillImpl(ShapeData& d) : m_data(d) {}
    void setVisible(std::int32_t visible) override { m_data.fillVisible = visible != 0; }
    void setTransparency(float transparency) override { m_data.transparency = transparency; }

private:
    ShapeData& m_data;
};

class DocxShape : public WordShape
{
public:
    DocxShape() : m_frame(data), m_line(data), m_fill(data) {}

    WordTextFrame& TextFrame() override { return m_frame; }
    WordLineFormat& Line() override { return m_line; }
    WordFillFormat& Fill() override { return m_fill; }
    float Left() const override { return data.left; }
    float Top() const override { return data.top; }
    float Width() const override { return data.width; }
    float Height() const override { return data.height; }

    ShapeData data;
    std::vector<std::unique_ptr<DocxShape>> children; // the members of a group, in z-order

private:
    TextFrameImpl m_frame;
    LineImpl m_line;
    FillImpl m_fill;
};

// ----- the document body: paragraphs of text, the anchors of the shapes

struct BodyParagraph
{
    QString text;
    TextFormat font;
    std::optional<std::int32_t> alignment;
};

class DocxDocument;

// A range over the whole body (index -1) or over one paragraph.
class BodyRange : public WordRange
{
public:
    BodyRange(DocxDocument& document, int index);
    WordFont& Font() override { return m_font; }
    void setText(const QString& text) override;
    WordParagraphs& Paragraphs() override { return m_paragraphs; }
    int index() const;

private:
    DocxDocument& m_document;
    int m_index;
    FontImpl m_font;
    ParagraphsImpl m_paragraphs;
};

class ShapeRangeImpl : public WordShapeRange, public WordSelection, public WordApplication
{
public:
    explicit ShapeRangeImpl(DocxDocument& document) : m_document(document) {}
    Result Group() override;
    WordShapeRange& ShapeRange() override { return *this; }
    WordSelection& Selection() override { return *this; }

private:
    DocxDocument& m_document;
};

class ShapesImpl : public WordShapes
{
public:
    explicit ShapesImpl(DocxDocument& document) : m_document(document) {}
    WordShape& AddShape(std::int32_t type, float left, float top, float width, float height,
                        WordRange* anchor) override;
    WordShape& AddPolyline(const WordPointArray& points, WordRange* anchor) override;
    std::int32_t Count() const override;
    WordShape* Item(std::int32_t index) override;
    void SelectAll() override;
    WordApplication& Application() override;

private:
    DocxDocument& m_document;
};

class DocxDocument : public WordDocument
{
public:
    DocxDocument() : m_shapesImpl(*this), m_application(*this) { body.emplace_back(); }

    // The window comes to the front in Word; there is no window here.
    void Activate() override {}
    WordRange& Range() override { return range(-1); }
    WordParagraphs& Paragraphs() override { return range(-1).Paragraphs(); }
    WordShapes& Shapes() override { return m_shapesImpl; }
    Result SaveAs2000(const QString& fileName) override;
    void Close() override {}

    BodyRange& range(int index)
    {
        auto& slot = m_ranges[index];
        if (!slot)
            slot = std::make_unique<BodyRange>(*this, index);
        return *slot;
    }
    ParagraphImpl& paragraph(int index)
    {
        auto& slot = m_paragraphs[index];
        if (!slot)
            slot = std::make_unique<ParagraphImpl>([this, index]() -> WordRange& { return range(index); });
        return *slot;
    }
    WordApplication& application() { return m_application; }

    TextFormat defaults;
    std::vector<BodyParagraph> body;
    std::vector<std::unique_ptr<DocxShape>> shapes; // top-level shapes in z-order
    std::vector<DocxShape*> selection;

private:
    ShapesImpl m_shapesImpl;
    ShapeRangeImpl m_application;
    std::map<int, std::unique_ptr<BodyRange>> m_ranges;
    std::map<int, std::unique_ptr<ParagraphImpl>> m_paragraphs;
};

BodyRange::BodyRange(DocxDocument& document, int index)
    : m_document(document), m_index(index), m_font([this]() -> TextFormat& {
          return m_index < 0 ? m_document.defaults : m_document.body[std::size_t(this->index())].font;
      }),
      m_paragraphs(
          [this]() -> WordParagraph& {
              return m_document.paragraph(m_index < 0 ? int(m_document.body.size()) - 1 : this->index());
          },
          [this](std::int32_t a) {
              if (m_index < 0) {
                  for (BodyParagraph& p : m_document.body)
                      p.alignment = a;
              } else {
                  m_document.body[std::size_t(this->index())].alignment = a;
              }
          })
{
}

// A paragraph range whose paragraph went away (the body's text was replaced) stands for the
// last paragraph.
int BodyRange::index() const
{
    return std::clamp(m_index, 0, int(m_document.body.size()) - 1);
}

void BodyRange::setText(const QString& text)
{
    const QStringList lines = splitParagraphs(text);
    if (m_index < 0) {
        m_document.body.clear();
        for (const QString& line : lines)
            m_document.body.push_back({line, {}, {}});
        return;
    }
    const int at = index();
    const BodyParagraph model = m_document.body[std::size_t(at)];
    m_document.body.erase(m_document.body.begin() + at);
    for (int i = 0; i < lines.size(); ++i)
        m_document.body.insert(m_document.body.begin() + at + i, {lines[i], model.font, model.alignment});
}

int anchorIndex(WordRange* anchor)
{
    if (auto* range = dynamic_cast<BodyRange*>(anchor))
        return range->index();
    return 0;
}

WordShape& ShapesImpl::AddShape(std::int32_t type, float left, float top, float width, float height,
                                WordRange* anchor)
{
    auto shape = std::make_unique<DocxShape>();
    shape->data.kind = ShapeData::Kind::AutoShape;
    shape->data.autoShapeType = type;
    shape->data.left = left;
    shape->data.top = top;
    shape->data.width = width;
    shape->data.height = height;
    shape->data.anchorParagraph = anchorIndex(anchor);
    m_document.shapes.push_back(std::move(shape));
    return *m_document.shapes.back();
}

// A polyline's position and size are the bounding box of its points.
WordShape& ShapesImpl::AddPolyline(const WordPointArray& points, WordRange* anchor)
{
    auto shape = std::make_unique<DocxShape>();
    ShapeData& d = shape->data;
    d.kind = ShapeData::Kind::Polyline;
    d.points = points;
    d.anchorParagraph = anchorIndex(anchor);
    if (!points.empty()) {
        float minX = points[0][0], maxX = minX, minY = points[0][1], maxY = minY;
        for (const auto& p : points) {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        d.left = minX;
        d.top = minY;
        d.width = maxX - minX;
        d.height = maxY - minY;
    }
    // An open freeform has no fill; a closed one gets the default fill.
    d.fillVisible = points.size() > 2 && points.front() == points.back();
    m_document.shapes.push_back(std::move(shape));
    return *m_document.shapes.back();
}

std::int32_t ShapesImpl::Count() const
{
    return std::int32_t(m_document.shapes.size());
}

WordShape* ShapesImpl::Item(std::int32_t index)
{
    if (index < 1 || index > Count())
        return nullptr;
    return m_document.shapes[std::size_t(index - 1)].get();
}

void ShapesImpl::SelectAll()
{
    m_document.selection.clear();
    for (auto& shape : m_document.shapes)
        m_document.selection.push_back(shape.get());
}

WordApplication& ShapesImpl::Application()
{
    return m_document.application();
}

// The selected shapes become the members of one new shape, placed in the z-order where the
// topmost member was; its bounds are the members' bounds.
Result ShapeRangeImpl::Group()
{
    std::vector<DocxShape*>& selected = m_document.selection;
    if (selected.size() < 2)
        return Result::failure(QStringLiteral("Grouping needs at least two selected shapes."));
    const std::unordered_set<DocxShape*> chosen(selected.begin(), selected.end());
    auto group = std::make_unique<DocxShape>();
    ShapeData& g = group->data;
    g.kind = ShapeData::Kind::Group;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    // One pass: members move into the group, the rest stay in order, and the group takes the
    // place of its topmost member.
    std::vector<std::unique_ptr<DocxShape>> kept;
    std::size_t position = 0;
    for (std::unique_ptr<DocxShape>& shape : m_document.shapes) {
        if (!chosen.count(shape.get())) {
            kept.push_back(std::move(shape));
            continue;
        }
        const ShapeData& d = shape->data;
        if (first) {
            minX = d.left;
            minY = d.top;
            maxX = double(d.left) + d.width;
            maxY = double(d.top) + d.height;
            g.anchorParagraph = d.anchorParagraph;
            first = false;
        } else {
            minX = std::min(minX, double(d.left));
            minY = std::min(minY, double(d.top));
            maxX = std::max(maxX, double(d.left) + d.width);
            maxY = std::max(maxY, double(d.top) + d.height);
        }
        group->children.push_back(std::move(shape));
        position = kept.size();
    }
    g.left = float(minX);
    g.top = float(minY);
    g.width = float(maxX - minX);
    g.height = float(maxY - minY);
    DocxShape* made = group.get();
    kept.insert(kept.begin() + std::ptrdiff_t(position), std::move(group));
    m_document.shapes = std::move(kept);
    selected = {made};
    return Result::success();
}

// =============================================================================================
// Writing the package.

long long emu(double points)
{
    return std::llround(points * EmuPerPoint);
}

std::string num(long long value)
{
    return std::to_string(value);
}

std::string hexColour(std::int32_t windowsColour)
{
    // A value with a high byte is not an RGB value (a system or "automatic" colour).
    if (std::uint32_t(windowsColour) & 0xFF000000u)
        return "auto";
    const std::uint32_t c = std::uint32_t(windowsColour);
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return text;
}

// Font sizes are whole half-points in the file: the one place the format rounds what the
// automation calls asked for. Word's own limits are 1 to 1638 points.
long long halfPoints(double points)
{
    return std::clamp<long long>(std::llround(std::nearbyint(points * 2.0)), 2, 3276);
}

const char* alignmentValue(std::int32_t alignment)
{
    switch (alignment) {
    case WordAlignParagraphCenter:
        return "center";
    case WordAlignParagraphRight:
        return "right";
    case WordAlignParagraphJustify:
        return "both";
    default:
        return "left";
    }
}

const char* presetGeometry(std::int32_t type)
{
    switch (type) {
    case WordShapeFlowchartDecision:
        return "flowChartDecision";
    case WordShapeFlowchartPredefinedProcess:
        return "flowChartPredefinedProcess";
    case WordShapeFlowchartTerminator:
        return "flowChartTerminator";
    case WordShapeFlowchartProcess:
        return "flowChartProcess";
    default:
        return "rect";
    }
}

// Characters XML 1.0 cannot carry are left out; a tab is a tab.
QString xmlSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t'))
            out.append(c);
    }
    return out;
}

// The XML text straight into the byte array the package takes.
QByteArray saveXml(const pugi::xml_document& xml)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray bytes;
        void write(const void* data, std::size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    } writer;
    xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

class PackageBuilder
{
public:
    explicit PackageBuilder(const DocxDocument& document) : m_doc(document) {}
    QByteArray documentXml();
    QByteArray stylesXml();

private:
    void computePage();
    void writeRunFormat(pugi::xml_node rPr, const TextFormat& format, bool scaled);
    void writeTextRun(pugi::xml_node paragraph, const QString& text, const TextFormat& format, bool scaled);
    void writeAnchor(pugi::xml_node paragraph, const DocxShape& shape);
    void writeShape(pugi::xml_node parent, const DocxShape& shape, double scale, double offX, double offY);
    void writeGroupContent(pugi::xml_node group, const DocxShape& shape, bool top, double scale);
    void writeShapeText(pugi::xml_node wsp, const ShapeData& d);
    void writeBodyPr(pugi::xml_node wsp, const ShapeData& d);

    const DocxDocument& m_doc;
    int m_nextId = 1;
    int m_pageWidth = DefaultPageWidth;
    int m_pageHeight = DefaultPageHeight;
    double m_scale = 1.0; // shrinks a drawing larger than Word's largest page
};

void PackageBuilder::computePage()
{
    double right = 0, bottom = 0;
    for (const auto& shape : m_doc.shapes) {
        right = std::max(right, double(shape->data.left) + shape->data.width);
        bottom = std::max(bottom, double(shape->data.top) + shape->data.height);
    }
    const double available = MaxPageSide - 2 * PageMargin;
    const double needW = right * TwipsPerPoint;
    const double needH = bottom * TwipsPerPoint;
    m_scale = 1.0;
    if (needW > available)
        m_scale = std::min(m_scale, available / needW);
    if (needH > available)
        m_scale = std::min(m_scale, available / needH);
    m_pageWidth = std::max(DefaultPageWidth, int(std::ceil(needW * m_scale)) + 2 * PageMargin);
    m_pageHeight = std::max(DefaultPageHeight, int(std::ceil(needH * m_scale)) + 2 * PageMargin);
    m_pageWidth = std::min(m_pageWidth, MaxPageSide);
    m_pageHeight = std::min(m_pageHeight, MaxPageSide);
}

void PackageBuilder::writeRunFormat(pugi::xml_node rPr, const TextFormat& format, bool scaled)
{
    if (format.name) {
        const std::string name = format.name->toStdString();
        pugi::xml_node fonts = rPr.append_child("w:rFonts");
        for (const char* attr : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
            fonts.append_attribute(attr) = name.c_str();
    }
    if (format.bold) {
        const char* on = *format.bold ? "1" : "0";
        rPr.append_child("w:b").append_attribute("w:val") = on;
        rPr.append_child("w:bCs").append_attribute("w:val") = on;
    }
    if (format.color)
        rPr.append_child("w:color").append_attribute("w:val") = hexColour(*format.color).c_str();
    if (format.size) {
        const std::string size = num(halfPoints(double(*format.size) * (scaled ? m_scale : 1.0)));
        rPr.append_child("w:sz").append_attribute("w:val") = size.c_str();
        rPr.append_child("w:szCs").append_attribute("w:val") = size.c_str();
    }
}

void PackageBuilder::writeTextRun(pugi::xml_node paragraph, const QString& text, const TextFormat& format,
                                  bool scaled)
{
    if (text.isEmpty())
        return;
    pugi::xml_node run = paragraph.append_child("w:r");
    writeRunFormat(run.append_child("w:rPr"), format, scaled);
    const QStringList pieces = xmlSafe(text).split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            run.append_child("w:tab");
        if (pieces[i].isEmpty())
            continue;
        pugi::xml_node t = run.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";
        t.text() = pieces[i].toStdString().c_str();
    }
}

void PackageBuilder::writeShapeText(pugi::xml_node wsp, const ShapeData& d)
{
    if (!d.text)
        return;
    pugi::xml_node content = wsp.append_child("wps:txbx").append_child("w:txbxContent");
    for (const QString& line : splitParagraphs(*d.text)) {
        pugi::xml_node p = content.append_child("w:p");
        pugi::xml_node pPr = p.append_child("w:pPr");
        if (d.alignment)
            pPr.append_child("w:jc").append_attribute("w:val") = alignmentValue(*d.alignment);
        // An empty line has no run: its paragraph mark carries the format, so that the line is
        // as high as the others.
        if (line.isEmpty())
            writeRunFormat(pPr.append_child("w:rPr"), d.font, true);
        writeTextRun(p, line, d.font, true);
    }
}

void PackageBuilder::writeBodyPr(pugi::xml_node wsp, const ShapeData& d)
{
    pugi::xml_node bodyPr = wsp.append_child("wps:bodyPr");
    bodyPr.append_attribute("rot") = "0";
    bodyPr.append_attribute("vert") = "horz";
    bodyPr.append_attribute("wrap") = "square";
    const char* names[4] = {"lIns", "tIns", "rIns", "bIns"};
    for (int i = 0; i < 4; ++i)
        bodyPr.append_attribute(names[i]) = num(emu(double(d.margins[i]) * m_scale)).c_str();
    bodyPr.append_attribute("anchor") = "ctr";
    bodyPr.append_attribute("anchorCtr") = "0";
    bodyPr.append_child("a:noAutofit");
}

void appendXfrm(pugi::xml_node parent, long long x, long long y, long long cx, long long cy)
{
    pugi::xml_node xfrm = parent.append_child("a:xfrm");
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = num(x).c_str();
    off.append_attribute("y") = num(y).c_str();
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = num(cx).c_str();
    ext.append_attribute("cy") = num(cy).c_str();
}

void appendPoint(pugi::xml_node parent, const char* tag, long long x, long long y)
{
    pugi::xml_node pt = parent.append_child(tag).append_child("a:pt");
    pt.append_attribute("x") = num(x).c_str();
    pt.append_attribute("y") = num(y).c_str();
}

// One shape. Its position is (left, top) in points minus (offX, offY), times `scale`: inside a
// group the members keep the chart's own coordinates, a shape on its own sits at 0,0 of its
// anchor.
void PackageBuilder::writeShape(pugi::xml_node parent, const DocxShape& shape, double scale, double offX,
                                double offY)
{
    const ShapeData& d = shape.data;
    pugi::xml_node wsp = parent.append_child("wps:wsp");
    const int id = m_nextId++;
    pugi::xml_node cNvPr = wsp.append_child("wps:cNvPr");
    cNvPr.append_attribute("id") = id;
    cNvPr.append_attribute("name") = ("Shape " + std::to_string(id)).c_str();
    wsp.append_child("wps:cNvSpPr");
    pugi::xml_node spPr = wsp.append_child("wps:spPr");
    const long long cx = emu(double(d.width) * scale);
    const long long cy = emu(double(d.height) * scale);
    appendXfrm(spPr, emu((double(d.left) - offX) * scale), emu((double(d.top) - offY) * scale), cx, cy);

    if (d.kind == ShapeData::Kind::Polyline) {
        pugi::xml_node geom = spPr.append_child("a:custGeom");
        for (const char* tag : {"a:avLst", "a:gdLst", "a:ahLst", "a:cxnLst"})
            geom.append_child(tag);
        pugi::xml_node rect = geom.append_child("a:rect");
        rect.append_attribute("l") = "0";
        rect.append_attribute("t") = "0";
        rect.append_attribute("r") = "r";
        rect.append_attribute("b") = "b";
        pugi::xml_node path = geom.append_child("a:pathLst").append_child("a:path");
        // The path's own space is stretched onto the shape's size; a straight vertical or
        // horizontal line still needs a side that is not 0.
        path.append_attribute("w") = num(std::max<long long>(cx, 1)).c_str();
        path.append_attribute("h") = num(std::max<long long>(cy, 1)).c_str();
        const bool closed = d.points.size() > 2 && d.points.front() == d.points.back();
        if (!closed || !d.fillVisible)
            path.append_attribute("fill") = "none";
        for (std::size_t i = 0; i < d.points.size(); ++i) {
            const long long x = emu((double(d.points[i][0]) - d.left) * scale);
            const long long y = emu((double(d.points[i][1]) - d.top) * scale);
            appendPoint(path, i == 0 ? "a:moveTo" : "a:lnTo", x, y);
        }
        if (closed)
            path.append_child("a:close");
    } else {
        pugi::xml_node geom = spPr.append_child("a:prstGeom");
        geom.append_attribute("prst") = presetGeometry(d.autoShapeType);
        geom.append_child("a:avLst");
    }

    if (d.fillVisible) {
        pugi::xml_node colour = spPr.append_child("a:solidFill").append_child("a:srgbClr");
        colour.append_attribute("val") = "FFFFFF";
        if (d.transparency > 0) {
            const double opacity = 1.0 - std::clamp(double(d.transparency), 0.0, 1.0);
            colour.append_child("a:alpha").append_attribute("val") =
                num(std::llround(opacity * 100000.0)).c_str();
        }
    } else {
        spPr.append_child("a:noFill");
    }
    pugi::xml_node ln = spPr.append_child("a:ln");
    if (d.lineVisible) {
        ln.append_attribute("w") = num(DefaultLineWidth).c_str();
        ln.append_child("a:solidFill").append_child("a:srgbClr").append_attribute("val") = "000000";
    } else {
        ln.append_child("a:noFill");
    }

    writeShapeText(wsp, d);
    writeBodyPr(wsp, d);
}

// A group keeps its members in the chart's coordinates (chOff/chExt) and is itself placed at
// 0,0 of its anchor (top level) or at its bounds (a group inside a group).
void PackageBuilder::writeGroupContent(pugi::xml_node group, const DocxShape& shape, bool top, double scale)
{
    const ShapeData& g = shape.data;
    if (!top) {
        pugi::xml_node cNvPr = group.append_child("wpg:cNvPr");
        const int id = m_nextId++;
        cNvPr.append_attribute("id") = id;
        cNvPr.append_attribute("name") = ("Group " + std::to_string(id)).c_str();
    } else {
        m_nextId++;
    }
    group.append_child("wpg:cNvGrpSpPr");
    pugi::xml_node xfrm = group.append_child("wpg:grpSpPr").append_child("a:xfrm");
    const long long chX = emu(g.left), chY = emu(g.top);
    const long long chCx = std::max<long long>(emu(g.width), 1), chCy = std::max<long long>(emu(g.height), 1);
    pugi::xml_node off = xfrm.append_child("a:off");
    off.append_attribute("x") = top ? "0" : num(chX).c_str();
    off.append_attribute("y") = top ? "0" : num(chY).c_str();
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") =
        num(top ? std::max<long long>(llround(double(chCx) * scale), 1) : chCx).c_str();
    ext.append_attribute("cy") =
        num(top ? std::max<long long>(llround(double(chCy) * scale), 1) : chCy).c_str();
    pugi::xml_node chOff = xfrm.append_child("a:chOff");
    chOff.append_attribute("x") = num(chX).c_str();
    chOff.append_attribute("y") = num(chY).c_str();
    pugi::xml_node chExt = xfrm.append_child("a:chExt");
    chExt.append_attribute("cx") = num(chCx).c_str();
    chExt.append_attribute("cy") = num(chCy).c_str();
    for (const auto& child : shape.children) {
        if (child->data.kind == ShapeData::Kind::Group)
            writeGroupContent(group.append_child("wpg:grpSp"), *child, false, 1.0);
        else
            writeShape(group, *child, 1.0, 0.0, 0.0);
    }
}

void PackageBuilder::writeAnchor(pugi::xml_node paragraph, const DocxShape& shape)
{
    const ShapeData& d = shape.data;
    pugi::xml_node anchor = paragraph.append_child("w:r").append_child("w:drawing").append_child("wp:anchor");
    for (const char* attr : {"distT", "distB", "distL", "distR"})
        anchor.append_attribute(attr) = "0";
    anchor.append_attribute("simplePos") = "0";
    anchor.append_attribute("relativeHeight") = num(251659264LL + m_nextId).c_str();
    anchor.append_attribute("behindDoc") = "0";
    anchor.append_attribute("locked") = "0";
    anchor.append_attribute("layoutInCell") = "1";
    anchor.append_attribute("allowOverlap") = "1";
    pugi::xml_node simplePos = anchor.append_child("wp:simplePos");
    simplePos.append_attribute("x") = "0";
    simplePos.append_attribute("y") = "0";
    pugi::xml_node posH = anchor.append_child("wp:positionH");
    posH.append_attribute("relativeFrom") = "column";
    posH.append_child("wp:posOffset").text() = num(emu(double(d.left) * m_scale)).c_str();
    pugi::xml_node posV = anchor.append_child("wp:positionV");
    posV.append_attribute("relativeFrom") = "paragraph";
    posV.append_child("wp:posOffset").text() = num(emu(double(d.top) * m_scale)).c_str();
    pugi::xml_node extent = anchor.append_child("wp:extent");
    extent.append_attribute("cx") = num(std::max<long long>(emu(double(d.width) * m_scale), 1)).c_str();
    extent.append_attribute("cy") = num(std::max<long long>(emu(double(d.height) * m_scale), 1)).c_str();
    pugi::xml_node effect = anchor.append_child("wp:effectExtent");
    for (const char* attr : {"l", "t", "r", "b"})
        effect.append_attribute(attr) = "0";
    anchor.append_child("wp:wrapTopAndBottom");
    pugi::xml_node docPr = anchor.append_child("wp:docPr");
    const int id = m_nextId;
    docPr.append_attribute("id") = id;
    const bool isGroup = d.kind == ShapeData::Kind::Group;
    docPr.append_attribute("name") = ((isGroup ? "Group " : "Shape ") + std::to_string(id)).c_str();
    anchor.append_child("wp:cNvGraphicFramePr");
    pugi::xml_node graphicData = anchor.append_child("a:graphic").append_child("a:graphicData");
    graphicData.append_attribute("uri") = isGroup ? NsWpg : NsWps;
    if (isGroup)
        writeGroupContent(graphicData.append_child("wpg:wgp"), shape, true, m_scale);
    else
        writeShape(graphicData, shape, m_scale, d.left, d.top);
}

QByteArray PackageBuilder::documentXml()
{
    computePage();
    pugi::xml_document xml;
    pugi::xml_node decl = xml.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = xml.append_child("w:document");
    root.append_attribute("xmlns:w") = NsW;
    root.append_attribute("xmlns:wp") = NsWp;
    root.append_attribute("xmlns:a") = NsA;
    root.append_attribute("xmlns:wps") = NsWps;
    root.append_attribute("xmlns:wpg") = NsWpg;
    root.append_attribute("xmlns:r") = NsR;
    pugi::xml_node body = root.append_child("w:body");

    for (std::size_t i = 0; i < m_doc.body.size(); ++i) {
        const BodyParagraph& bp = m_doc.body[i];
        pugi::xml_node p = body.append_child("w:p");
        if (bp.alignment)
            p.append_child("w:pPr").append_child("w:jc").append_attribute("w:val") =
                alignmentValue(*bp.alignment);
        for (const auto& shape : m_doc.shapes) {
            const int at = std::clamp(shape->data.anchorParagraph, 0, int(m_doc.body.size()) - 1);
            if (std::size_t(at) == i)
                writeAnchor(p, *shape);
        }
        writeTextRun(p, bp.text, bp.font, false);
    }

    pugi::xml_node sectPr = body.append_child("w:sectPr");
    pugi::xml_node pgSz = sectPr.append_child("w:pgSz");
    pgSz.append_attribute("w:w") = m_pageWidth;
    pgSz.append_attribute("w:h") = m_pageHeight;
    if (m_pageWidth > m_pageHeight)
        pgSz.append_attribute("w:orient") = "landscape";
    pugi::xml_node pgMar = sectPr.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
        pgMar.append_attribute(side) = PageMargin;
    pgMar.append_attribute("w:header") = 720;
    pgMar.append_attribute("w:footer") = 720;
    pgMar.append_attribute("w:gutter") = 0;

    return saveXml(xml);
}

// The document's own font (the whole range's Font) is the default of every paragraph.
QByteArray PackageBuilder::stylesXml()
{
    pugi::xml_document xml;
    pugi::xml_node decl = xml.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = xml.append_child("w:styles");
    root.append_attribute("xmlns:w") = NsW;
    pugi::xml_node defaults = root.append_child("w:docDefaults");
    writeRunFormat(defaults.append_child("w:rPrDefault").append_child("w:rPr"), m_doc.defaults, false);
    pugi::xml_node spacing =
        defaults.append_child("w:pPrDefault").append_child("w:pPr").append_child("w:spacing");
    spacing.append_attribute("w:after") = "0";
    spacing.append_attribute("w:line") = "240";
    spacing.append_attribute("w:lineRule") = "auto";
    pugi::xml_node normal = root.append_child("w:style");
    normal.append_attribute("w:type") = "paragraph";
    normal.append_attribute("w:default") = "1";
    normal.append_attribute("w:styleId") = "Normal";
    normal.append_child("w:name").append_attribute("w:val") = "Normal";
    return saveXml(xml);
}

const char* const ContentTypesXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

const char* const PackageRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

const char* const DocumentRelsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

Result DocxDocument::SaveAs2000(const QString& fileName)
{
    PackageBuilder builder(*this);
    ZipPackage package;
    package.addPart(QStringLiteral("[Content_Types].xml"), QByteArray(ContentTypesXml));
    package.addPart(QStringLiteral("_rels/.rels"), QByteArray(PackageRelsXml));
    package.addPart(QStringLiteral("word/document.xml"), builder.documentXml());
    package.addPart(QStringLiteral("word/_rels/document.xml.rels"), QByteArray(DocumentRelsXml));
    package.addPart(QStringLiteral("word/styles.xml"), builder.stylesXml());
    return package.write(fileName);
}

} // namespace

Result DocxConnection::NewDocument(std::unique_ptr<WordDocument>& document)
{
    document = std::make_unique<DocxDocument>();
    return Result::success();
}

} // namespace ostrel
