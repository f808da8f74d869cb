#pragma once

#include "export/visio/VisioAutomation.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ostrel::test {

// A stand-in for Visio that records the calls that change the drawing, one line each, numbers
// in their shortest form and shapes by their id ("#3"):
//   AddEx(basflo_m.vst,0,4)   Item(BASFLO_M.VSS)   ItemU(Decision)   Drop(Decision,3,7) #5
//   DrawLine(0.65,8.2,0.65,8) #3   DrawRectangle(1,2,3,4) #4   #4.Text=Code
//   #4.CellsSRC(1,1,0)=0.65   DeselectAll   Select(#3,2)   Group(#1,#2) #6
//   SaveAsex(out.vsdx,0)   Quit
// It keeps the page's top-level shapes the way Visio does (a group replaces its members), so
// that indexing by Count finds what Visio would find.
class RecordingVisio
{
public:
    struct Shape;

    // A factory for ExportChartVisio; every application it starts records into this object.
    VisioApplicationFactory factory();
    std::unique_ptr<VisioApplication> start();

    // Calls as above, and those of them that start with one of the prefixes.
    QStringList calls;
    QStringList callsStartingWith(const QStringList& prefixes) const;

    // The page as it stands: one line per top-level shape, a group as "group(...)" of its
    // members, a line as "line", a rectangle as "rect", a master instance by its name.
    QStringList topLevel() const;

    // Failures to stage.
    bool applicationMissing = false;
    bool templateMissing = false;
    QSet<QString> missingMasters;

    // Shared state of the application started last.
    std::vector<std::unique_ptr<Shape>> allShapes;
    std::vector<Shape*> page;
    std::vector<Shape*> selection;
    int nextId = 1;
};

struct RecordingVisio::Shape
{
    int id = 0;
    QString kind; // "line", "rect", a master name, "group"
    QString text;
    std::map<QString, QString> cells; // "1,1,0" -> formula
    std::vector<Shape*> members;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // lines: where DrawLine put them
};

QString describe(const RecordingVisio::Shape& shape);

} // namespace ostrel::test
