/*
 * Implements the recording word-processor objects behind RecordingConnection. NewDocument hands
 * out a RecDocument that plays the document, its shape collection, the application, the selection
 * and the shape range at once, so chained calls resolve to the same object. Each added shape gets
 * a RecordedShape kept in the recorder and a RecShape owned by the document. Fonts, paragraph
 * formats, line and fill formats write into that RecordedShape and log through it. Each logger
 * prefixes calls with where they came from, "Document.", "Document.Range." or "S<index>.", so the
 * recorder's call list reads like the chain the export wrote.
 */
#include "RecordingWord.h"

#include <charconv>
#include <functional>

namespace ostrel::test {

// std::to_chars without a precision gives the shortest text that reads back as the same float:
// 15.0f becomes "15", 98.5f becomes "98.5" and 0.6f becomes "0.6". This keeps the expected call
// lines free of trailing digits.
QString num(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

namespace {

using Log = std::function<void(const QString&)>;

// A font of either a shape or the document. Sets on a shape's font land in that shape's record. On
// the document range's font only the size is kept, as the document font size. With both pointers
// null the calls are only logged.
class RecFont : public WordFont
{
public:
    RecFont(Log log, RecordedShape* shape, float* documentSize)
        : m_log(std::move(log)), m_shape(shape), m_docSize(documentSize)
    {
    }
    void setColor(std::int32_t color) override
    {
        m_log(QStringLiteral("Font.Color=%1").arg(color));
        if (m_shape)
            m_shape->color = color;
    }
    // The shape takes precedence. The document size is written only by the font built with a null
    // shape and a size pointer, which is the Document.Range font.
    void setSize(float points) override
    {
        m_log(QStringLiteral("Font.Size=") + num(points));
        if (m_shape)
            m_shape->size = points;
        else if (m_docSize)
            *m_docSize = points;
    }
    void setName(const QString& name) override
    {
        m_log(QStringLiteral("Font.Name=") + name);
        if (m_shape)
            m_shape->fontName = name;
    }
    void setBold(std::int32_t bold) override
    {
        m_log(QStringLiteral("Font.Bold=%1").arg(bold));
        if (m_shape)
            m_shape->bold = bold;
    }

private:
    Log m_log;
    RecordedShape* m_shape;
    float* m_docSize;
};

class RecFormat : public WordParagraphFormat
{
public:
    RecFormat(Log log, RecordedShape* shape) : m_log(std::move(log)), m_shape(shape) {}
    void setAlignment(std::int32_t alignment) override
    {
        m_log(QStringLiteral("Paragraphs.Format.Alignment=%1").arg(alignment));
        if (m_shape)
            m_shape->alignment = alignment;
    }

private:
    Log m_log;
    RecordedShape* m_shape;
};

class RecRange;

// Plays the paragraph collection and its last paragraph at once: Last() returns itself, so
// Paragraphs().Last().Range() logs two lines. It then yields whatever range the callback names,
// which for the document is the anchor range.
class RecParagraphs : public WordParagraphs, public WordParagraph
{
public:
    RecParagraphs(Log log, RecordedShape* shape, std::function<WordRange&()> lastRange)
        : m_log(log), m_format(log, shape), m_lastRange(std::move(lastRange))
    {
    }
    WordParagraph& Last() override
    {
        m_log(QStringLiteral("Paragraphs.Last"));
        return *this;
    }
    // Reaching Format is not logged. Only the alignment set on it is, as
    // "Paragraphs.Format.Alignment=".
    WordParagraphFormat& Format() override { return m_format; }
    WordRange& Range() override
    {
        m_log(QStringLiteral("Paragraphs.Last.Range"));
        return m_lastRange();
    }

private:
    Log m_log;
    RecFormat m_format;
    std::function<WordRange&()> m_lastRange;
};

class RecRange : public WordRange
{
public:
    RecRange(Log log, RecordedShape* shape, float* documentSize, std::function<WordRange&()> lastRange)
        : m_log(log), m_shape(shape), m_font(log, shape, documentSize),
          m_paragraphs(log, shape, std::move(lastRange))
    {
    }
    WordFont& Font() override { return m_font; }
    // The logged copy shows CR LF as the four characters \r\n so each call stays one line. The
    // stored text keeps the real line breaks for tests that split or compare it.
    void setText(const QString& text) override
    {
        m_log(QStringLiteral("Text=") +
              QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n")));
        if (m_shape)
            m_shape->text = text;
    }
    WordParagraphs& Paragraphs() override { return m_paragraphs; }

private:
    Log m_log;
    RecordedShape* m_shape;
    RecFont m_font;
    RecParagraphs m_paragraphs;
};

// One added shape, also acting as its own text frame, so TextFrame().TextRange() logs under
// "S<index>.". Its text range returns itself as its last range, so a shape's paragraphs point back
// into the same shape.
class RecShape : public WordShape, public WordTextFrame
{
public:
    RecShape(WordRecorder& recorder, RecordedShape& data)
        : m_recorder(recorder), m_data(data),
          m_range(log(), &data, nullptr, [this]() -> WordRange& { return m_range; }), m_line(*this),
          m_fill(*this)
    {
    }
    WordTextFrame& TextFrame() override { return *this; }
    WordLineFormat& Line() override { return m_line; }
    WordFillFormat& Fill() override { return m_fill; }
    // The position getters log a read, such as "S1.Left", and hand back what was recorded. For
    // polylines that is the bounding box AddPolyline computed.
    float Left() const override { return get("Left", m_data.left); }
    float Top() const override { return get("Top", m_data.top); }
    float Width() const override { return get("Width", m_data.width); }
    float Height() const override { return get("Height", m_data.height); }

    WordRange& TextRange() override { return m_range; }
    void setMarginLeft(float v) override { margin(0, "MarginLeft", v); }
    void setMarginTop(float v) override { margin(1, "MarginTop", v); }
    void setMarginRight(float v) override { margin(2, "MarginRight", v); }
    void setMarginBottom(float v) override { margin(3, "MarginBottom", v); }

private:
    Log log()
    {
        // The lambda reads the shape's index at each call, so every line it logs carries the
        // shape's 1-based number.
        return [this](const QString& call) {
            m_recorder.calls << QStringLiteral("S%1.").arg(m_data.index) + call;
        };
    }
    float get(const char* name, float value) const
    {
        m_recorder.calls << QStringLiteral("S%1.%2").arg(m_data.index).arg(QString::fromLatin1(name));
        return value;
    }
    void margin(int i, const char* name, float v)
    {
        m_recorder.calls << QStringLiteral("S%1.%2=").arg(m_data.index).arg(QString::fromLatin1(name)) +
                                num(v);
        // Margins are stored by position: 0 left, 1 top, 2 right, 3 bottom.
        m_data.margins[i] = v;
    }

    // Line and fill formats hold a reference to their shape, so their calls log under its index
    // and write into its record.
    struct LineRec : WordLineFormat
    {
        explicit LineRec(RecShape& s) : s(s) {}
        void setVisible(std::int32_t v) override
        {
            s.m_recorder.calls << QStringLiteral("S%1.Line.Visible=%2").arg(s.m_data.index).arg(v);
            s.m_data.lineVisible = v;
        }
        RecShape& s;
    };
    struct FillRec : WordFillFormat
    {
        explicit FillRec(RecShape& s) : s(s) {}
        void setVisible(std::int32_t v) override
        {
            s.m_recorder.calls << QStringLiteral("S%1.Fill.Visible=%2").arg(s.m_data.index).arg(v);
            s.m_data.fillVisible = v;
        }
        void setTransparency(float t) override
        {
            s.m_recorder.calls << QStringLiteral("S%1.Fill.Transparency=").arg(s.m_data.index) + num(t);
            s.m_data.transparency = t;
        }
        RecShape& s;
    };

    WordRecorder& m_recorder;
    RecordedShape& m_data;
    RecRange m_range;
    LineRec m_line;
    FillRec m_fill;
};

class RecDocument : public WordDocument,
                    public WordShapes,
                    public WordApplication,
                    public WordSelection,
                    public WordShapeRange
{
public:
    // m_range is the document range whose font sets the document font size. m_lastRange is the
    // range shapes are anchored to, and every Paragraphs().Last().Range() chain leads to it, so
    // comparing pointers later tells an anchored shape from others.
    explicit RecDocument(WordRecorder& r)
        : m_r(r), m_range(docLog(QStringLiteral("Document.Range.")), nullptr, &r.documentFontSize,
                          [this]() -> WordRange& { return m_lastRange; }),
          m_lastRange(docLog(QStringLiteral("Document.LastRange.")), nullptr, nullptr,
                      [this]() -> WordRange& { return m_lastRange; }),
          m_paragraphs(docLog(QStringLiteral("Document.")), nullptr,
                       [this]() -> WordRange& { return m_lastRange; })
    {
    }

    void Activate() override { m_r.calls << QStringLiteral("Document.Activate"); }
    WordRange& Range() override { return m_range; }
    WordParagraphs& Paragraphs() override { return m_paragraphs; }
    WordShapes& Shapes() override { return *this; }
    // The file name is kept only when the planned answer is a success. The answer is returned as
    // is, so tests can make the save fail.
    Result SaveAs2000(const QString& fileName) override
    {
        m_r.calls << QStringLiteral("Document.SaveAs2000(%1)").arg(fileName);
        if (m_r.saveAnswer)
            m_r.savedAs = fileName;
        return m_r.saveAnswer;
    }
    void Close() override
    {
        m_r.calls << QStringLiteral("Document.Close");
        m_r.closed = true;
    }

    WordShape& AddShape(std::int32_t type, float left, float top, float width, float height,
                        WordRange* anchor) override
    {
        RecordedShape& d = add(anchor);
        d.type = type;
        d.left = left;
        d.top = top;
        d.width = width;
        d.height = height;
        m_r.calls << QStringLiteral("Shapes.AddShape(%1,%2,%3,%4,%5,%6)")
                         .arg(type)
                         .arg(num(left), num(top), num(width), num(height), d.anchor);
        // The RecShape was just pushed by add(), so back() is the shape this call created.
        return *m_shapes.back();
    }
    // Besides logging the points, the word processor's bounding box is computed as the shape's
    // position. For 50,200 126,200 114,212 126,224 50,224 50,200 this gives left 50, top 200,
    // width 76 and height 24. With no points the box stays at zero.
    WordShape& AddPolyline(const WordPointArray& points, WordRange* anchor) override
    {
        RecordedShape& d = add(anchor);
        d.polyline = true;
        d.points = points;
        QStringList text;
        for (const auto& p : points)
            text << num(p[0]) + QLatin1Char(',') + num(p[1]);
        if (!points.empty()) {
            float x0 = points[0][0], x1 = x0, y0 = points[0][1], y1 = y0;
            for (const auto& p : points) {
                x0 = std::min(x0, p[0]);
                x1 = std::max(x1, p[0]);
                y0 = std::min(y0, p[1]);
                y1 = std::max(y1, p[1]);
            }
            d.left = x0;
            d.top = y0;
            d.width = x1 - x0;
            d.height = y1 - y0;
        }
        m_r.calls << QStringLiteral("Shapes.AddPolyline(%1;%2)").arg(text.join(QLatin1Char(' ')), d.anchor);
        return *m_shapes.back();
    }
    std::int32_t Count() const override
    {
        m_r.calls << QStringLiteral("Shapes.Count");
        return std::int32_t(m_shapes.size());
    }
    // Item counts from 1, as Count and the recorded indices do. Index 0 or anything past Count
    // yields null.
    WordShape* Item(std::int32_t index) override
    {
        m_r.calls << QStringLiteral("Shapes.Item(%1)").arg(index);
        if (index < 1 || index > std::int32_t(m_shapes.size()))
            return nullptr;
        return m_shapes[std::size_t(index - 1)].get();
    }
    void SelectAll() override
    {
        m_r.calls << QStringLiteral("Shapes.SelectAll");
        // Selecting remembers how many shapes exist now. Group copies that number, so groupedCount
        // shows how many shapes were present when the group was made.
        m_r.selectedCount = int(m_shapes.size());
    }
    WordApplication& Application() override { return *this; }
    WordSelection& Selection() override { return *this; }
    WordShapeRange& ShapeRange() override { return *this; }
    Result Group() override
    {
        m_r.calls << QStringLiteral("Application.Selection.ShapeRange.Group");
        m_r.groupedCount = m_r.selectedCount;
        return Result::success();
    }

private:
    Log docLog(QString prefix)
    {
        return [this, prefix](const QString& call) { m_r.calls << prefix + call; };
    }
    // The index is the count before adding plus one, so the first shape is 1. The anchor is named
    // by identity: the last paragraph's range gives "anchor", any other range "other" and null
    // "none". The RecordedShape is owned by the recorder through a unique_ptr, so it outlives the
    // document and its RecShape, and tests can inspect it after the export has closed and released
    // the document.
    RecordedShape& add(WordRange* anchor)
    {
        auto data = std::make_unique<RecordedShape>();
        data->index = int(m_r.shapes.size()) + 1;
        data->anchor = anchor == &m_lastRange ? QStringLiteral("anchor")
                       : anchor               ? QStringLiteral("other")
                                              : QStringLiteral("none");
        m_r.shapes.push_back(std::move(data));
        m_shapes.push_back(std::make_unique<RecShape>(m_r, *m_r.shapes.back()));
        return *m_r.shapes.back();
    }

    WordRecorder& m_r;
    RecRange m_range;
    RecRange m_lastRange;
    RecParagraphs m_paragraphs;
    std::vector<std::unique_ptr<RecShape>> m_shapes;
};

} // namespace

Result RecordingConnection::NewDocument(std::unique_ptr<WordDocument>& document)
{
    m_recorder.calls << QStringLiteral("NewDocument");
    // The call is logged before the answer is checked, so a failed creation still shows
    // "NewDocument". On failure the document pointer is left untouched.
    if (!m_recorder.createAnswer)
        return m_recorder.createAnswer;
    m_recorder.documentCreated = true;
    document = std::make_unique<RecDocument>(m_recorder);
    return Result::success();
}

} // namespace ostrel::test
