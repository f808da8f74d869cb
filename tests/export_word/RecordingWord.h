#pragma once

// A hand-written recorder of the word-processor automation interface: every call becomes one
// line of text in `calls`, and the shapes keep what was set on them, so tests can check both the
// order of the calls and their outcome. Polylines report the bounding box of their points as
// their position and size, as the word processor does.

#include "export/word/WordAutomation.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ostrel::test {

// Shortest text that reads back as the same float.
QString num(float value);

struct RecordedShape;

struct WordRecorder
{
    QStringList calls;
    std::deque<std::unique_ptr<RecordedShape>> shapes; // in the order they were added
    float documentFontSize = 0;
    int selectedCount = 0;
    int groupedCount = 0; // how many shapes the last Group call joined
    QString savedAs;
    bool closed = false;
    bool documentCreated = false;
    Result saveAnswer = Result::success();   // what SaveAs2000 answers
    Result createAnswer = Result::success(); // what NewDocument answers
};

// Creates RecordingDocuments that all log into one recorder.
class RecordingConnection : public WordConnection
{
public:
    explicit RecordingConnection(WordRecorder& recorder) : m_recorder(recorder) {}
    Result NewDocument(std::unique_ptr<WordDocument>& document) override;

private:
    WordRecorder& m_recorder;
};

struct RecordedShape
{
    int index = 0; // 1-based, as Shapes.Item counts
    bool polyline = false;
    int type = 0;
    float left = 0, top = 0, width = 0, height = 0;
    WordPointArray points;
    QString anchor; // "anchor" (the last paragraph's range), "none", or "other"
    std::optional<std::int32_t> color;
    std::optional<float> size;
    std::optional<QString> fontName;
    std::optional<std::int32_t> bold;
    std::optional<QString> text;
    std::optional<float> margins[4];
    std::optional<std::int32_t> alignment;
    std::optional<std::int32_t> lineVisible;
    std::optional<std::int32_t> fillVisible;
    std::optional<float> transparency;
};

} // namespace ostrel::test
