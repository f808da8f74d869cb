#pragma once

// The few members of Visio's automation object model that the Visio export uses, as small
// abstract classes. The export and its surface talk only to these, so a test can record the exact
// calls, and the program itself plugs in VsdxWriter, which builds a .vsdx file from them.
//
// Objects handed out by reference or in a VisioReply belong to the application object and stay
// valid as long as it lives. Indexes of shape collections start at 1, as in Visio.
//
// One exception, of our own application (VsdxWriter): to draw a chart of a million shapes in
// little memory it keeps only the last 64 top-level shapes of a page as objects, with their
// members and cells; an older shape is packed for writing and from then on cannot be reached or
// used. Shapes().Count() still counts it, but Shapes().Item() of it fails with a message, grouping
// a selection that held it fails, and a shape or cell handed out for it before must no longer be
// used. So a caller works only on the last few shapes of a page, as VisioSurface does (it sets the
// cells and text of the last shape and groups at most the last five).

#include "model/Result.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace ostrel {

// What a member that hands out an object gives back: the object, or the error the server
// reported (Visio raises an automation error where this carries the text).
template <typename T> class VisioReply
{
public:
    static VisioReply of(T& object) { return VisioReply(&object, QString()); }
    static VisioReply failure(QString error) { return VisioReply(nullptr, std::move(error)); }

    explicit operator bool() const { return m_object != nullptr; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* get() const { return m_object; }
    const QString& error() const { return m_error; }

private:
    VisioReply(T* object, QString error) : m_object(object), m_error(std::move(error)) {}

    T* m_object;
    QString m_error;
};

// A cell of a shape, addressed by section, row and cell number. FormulaU is the formula in
// universal syntax: a number, optionally followed by a unit ("0.65", "7 pt").
class VisioCell
{
public:
    virtual ~VisioCell() = default;
    virtual QString FormulaU() const = 0;
    virtual Result setFormulaU(const QString& formula) = 0;
};

class VisioShape
{
public:
    virtual ~VisioShape() = default;
    virtual QString Text() const = 0;
    virtual Result setText(const QString& text) = 0;
    virtual VisioReply<VisioCell> CellsSRC(int section, int row, int cell) = 0;
};

// The top-level shapes of a page in stacking order: the shape drawn last is Item(Count()).
class VisioShapes
{
public:
    virtual ~VisioShapes() = default;
    virtual int Count() const = 0;
    virtual VisioReply<VisioShape> Item(int index) = 0;
};

class VisioMaster
{
public:
    virtual ~VisioMaster() = default;
};

class VisioMasters
{
public:
    virtual ~VisioMasters() = default;
    // By universal (language-independent) name.
    virtual VisioReply<VisioMaster> ItemU(const QString& name) = 0;
};

class VisioPage
{
public:
    virtual ~VisioPage() = default;
    // Page coordinates in inches, y growing upwards. Every drawing call adds its shape as the
    // last item of Shapes().
    virtual VisioReply<VisioShape> DrawLine(double xBegin, double yBegin, double xEnd, double yEnd) = 0;
    virtual VisioReply<VisioShape> DrawRectangle(double x1, double y1, double x2, double y2) = 0;
    // An instance of the master with its pin at (x, y).
    virtual VisioReply<VisioShape> Drop(VisioMaster& master, double x, double y) = 0;
    virtual VisioShapes& Shapes() = 0;
};

class VisioSelection
{
public:
    virtual ~VisioSelection() = default;
    // Replaces the selected shapes by one group that holds them; the group becomes the page's
    // last shape.
    virtual VisioReply<VisioShape> Group() = 0;
};

class VisioWindow
{
public:
    virtual ~VisioWindow() = default;
    virtual VisioPage& Page() = 0;
    virtual void DeselectAll() = 0;
    // `action` 2 adds the shape to the selection.
    virtual Result Select(VisioShape& shape, int action) = 0;
    virtual VisioSelection& Selection() = 0;
};

class VisioDocument
{
public:
    virtual ~VisioDocument() = default;
    virtual VisioMasters& Masters() = 0;
    virtual Result SaveAsex(const QString& fileName, int flags) = 0;
};

class VisioDocuments
{
public:
    virtual ~VisioDocuments() = default;
    // A new drawing made from the named template; it becomes the active document.
    virtual VisioReply<VisioDocument> AddEx(const QString& templateName, int measurementSystem,
                                            int flags) = 0;
    // An open document (a drawing or a stencil) by its name.
    virtual VisioReply<VisioDocument> Item(const QString& name) = 0;
};

class VisioApplication
{
public:
    virtual ~VisioApplication() = default;
    virtual VisioDocuments& Documents() = 0;
    virtual VisioReply<VisioDocument> ActiveDocument() = 0;
    virtual VisioReply<VisioWindow> ActiveWindow() = 0;
    virtual void Quit() = 0;
};

// The basic flowchart template that a new drawing is made from, the stencil it opens and the two
// masters of that stencil the export drops.
inline QString visioFlowchartTemplate()
{
    return QStringLiteral("basflo_m.vst");
}
inline QString visioFlowchartStencil()
{
    return QStringLiteral("BASFLO_M.VSS");
}
inline QString visioDecisionMaster()
{
    return QStringLiteral("Decision");
}
inline QString visioStartEndMaster()
{
    return QStringLiteral("Start/End");
}

// Starts the application; nullptr when it cannot be started.
using VisioApplicationFactory = std::function<std::unique_ptr<VisioApplication>()>;

} // namespace ostrel
