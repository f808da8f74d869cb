#pragma once

#include "export/visio/PackedShapes.h"
#include "export/visio/VsdxMasters.h"
#include "export/visio/VsdxShape.h"

#include <QByteArray>

#include <limits>
#include <memory>
#include <vector>

namespace ostrel::vsdx {

// The application's documents, windows, pages and shape collections, kept in memory as the
// automation calls build them; VsdxPackageWriter writes a document's page as a .vsdx package.
//
// Only the last top-level shapes of a page live as objects: the `window` most recent ones, with
// their members. When a new shape pushes the oldest one out of that window it is packed (see
// PackedShapes), and from then on it can only be written, no longer reached: Shapes().Item() of
// it fails with a message, and so does grouping a selection that held it. A shape (or cell) handed
// out earlier must not be used once it has been packed. The export's surface only ever works on
// the last few shapes (a connector, an arrow head's lines and group), far fewer than the window.

class VsdxShapes final : public VisioShapes
{
public:
    // Enough for any group the surface makes (at most six lines), with plenty of room to spare.
    static constexpr int DefaultWindow = 64;

    // Packed shapes count: the indexes of the page's shapes do not change when they are packed.
    int Count() const override { return packed.count() + int(list.size()); }
    VisioReply<VisioShape> Item(int index) override;

    // The index in `list`, searched from the end: the shapes selected and grouped are nearly
    // always the last ones. -1 when the shape is not a live top-level shape.
    int indexOf(const VsdxShape* shape) const;

    // The top-level shapes packed so far, in stacking order, then the live ones.
    PackedShapes packed;
    std::vector<std::unique_ptr<VsdxShape>> list;
    int window = DefaultWindow;

    // The extent of the packed top-level shapes on the page, taken in stacking order as they were
    // packed (the page writer goes on from here with the live ones).
    double packedLeft = std::numeric_limits<double>::max();
    double packedBottom = std::numeric_limits<double>::max();
    double packedRight = std::numeric_limits<double>::lowest();
    double packedTop = std::numeric_limits<double>::lowest();
};

class VsdxSelection;

class VsdxPage final : public VisioPage
{
public:
    // `window`: how many of the last top-level shapes stay live (see VsdxShapes), at least 1.
    VsdxPage(VsdxMasters& documentMasters, int window = VsdxShapes::DefaultWindow);

    VisioReply<VisioShape> DrawLine(double xBegin, double yBegin, double xEnd, double yEnd) override;
    VisioReply<VisioShape> DrawRectangle(double x1, double y1, double x2, double y2) override;
    VisioReply<VisioShape> Drop(VisioMaster& master, double x, double y) override;
    VisioShapes& Shapes() override { return shapes; }

    int newId() { return m_nextId++; }

    VsdxShapes shapes;
    // The selection of the page's window, which loses the shapes that are packed.
    VsdxSelection* selection = nullptr;

private:
    VsdxShape& add(Figure figure);
    // Packs the oldest live top-level shapes until no more than the window are live.
    void packBeyondWindow();

    VsdxMasters& m_documentMasters;
    int m_nextId = 1;
};

class VsdxSelection final : public VisioSelection
{
public:
    explicit VsdxSelection(VsdxPage& page) : m_page(page) { page.selection = this; }

    VisioReply<VisioShape> Group() override;
    void clear()
    {
        selected.clear();
        lostToPacking = false;
    }

    std::vector<VsdxShape*> selected;
    // A selected shape was packed since the selection was cleared: Group() refuses.
    bool lostToPacking = false;

private:
    VsdxPage& m_page;
};

class VsdxWindow final : public VisioWindow
{
public:
    explicit VsdxWindow(VsdxPage& page) : m_page(page), m_selection(page) {}

    VisioPage& Page() override { return m_page; }
    void DeselectAll() override { m_selection.clear(); }
    Result Select(VisioShape& shape, int action) override;
    VisioSelection& Selection() override { return m_selection; }

private:
    VsdxPage& m_page;
    VsdxSelection m_selection;
};

class VsdxDocument final : public VisioDocument
{
public:
    // A drawing with its one page and window.
    // With `savedInto` SaveAsex keeps the package there instead of writing the file it names.
    // `window`: see VsdxShapes.
    explicit VsdxDocument(QString name, QByteArray* savedInto = nullptr,
                          int window = VsdxShapes::DefaultWindow);
    // The flowchart stencil, opened with the template.
    static std::unique_ptr<VsdxDocument> flowchartStencil();

    VisioMasters& Masters() override { return m_masters; }
    Result SaveAsex(const QString& fileName, int) override;

    VsdxWindow* window() { return m_window.get(); }

    QString name;

private:
    VsdxDocument() = default;

    QByteArray* m_savedInto = nullptr;
    VsdxMasters m_masters;
    std::unique_ptr<VsdxPage> m_page;
    std::unique_ptr<VsdxWindow> m_window;
};

class VsdxDocuments final : public VisioDocuments
{
public:
    VsdxDocuments(QByteArray* savedInto, int window) : m_savedInto(savedInto), m_window(window) {}

    VisioReply<VisioDocument> AddEx(const QString& templateName, int, int) override;
    VisioReply<VisioDocument> Item(const QString& name) override;

    VsdxDocument* find(const QString& name);

    std::vector<std::unique_ptr<VsdxDocument>> documents;
    VsdxDocument* active = nullptr;

private:
    QByteArray* m_savedInto;
    int m_window;
    int m_drawings = 0;
};

class VsdxApplication final : public VisioApplication
{
public:
    // With `savedInto` its drawings keep what they save there instead of writing files.
    // `window`: how many of the last top-level shapes of a page stay live (see VsdxShapes); tests
    // make it small to pack early.
    explicit VsdxApplication(QByteArray* savedInto = nullptr, int window = VsdxShapes::DefaultWindow)
        : m_documents(savedInto, window)
    {
    }

    VisioDocuments& Documents() override { return m_documents; }
    VisioReply<VisioDocument> ActiveDocument() override;
    VisioReply<VisioWindow> ActiveWindow() override;
    void Quit() override;

private:
    VsdxDocuments m_documents;
};

} // namespace ostrel::vsdx
