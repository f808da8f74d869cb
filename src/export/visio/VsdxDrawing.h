#pragma once

#include "export/visio/VsdxMasters.h"
#include "export/visio/VsdxShape.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace ostrel::vsdx {

// The application's documents, windows, pages and shape collections, kept in memory as the
// automation calls build them; VsdxPackageWriter writes a document's page as a .vsdx package.

class VsdxShapes final : public VisioShapes
{
public:
    int Count() const override { return int(list.size()); }
    VisioReply<VisioShape> Item(int index) override;

    // Searched from the end: the shapes selected and grouped are nearly always the last ones.
    int indexOf(const VsdxShape* shape) const;

    std::vector<std::unique_ptr<VsdxShape>> list;
};

class VsdxPage final : public VisioPage
{
public:
    explicit VsdxPage(VsdxMasters& documentMasters) : m_documentMasters(documentMasters) {}

    VisioReply<VisioShape> DrawLine(double xBegin, double yBegin, double xEnd, double yEnd) override;
    VisioReply<VisioShape> DrawRectangle(double x1, double y1, double x2, double y2) override;
    VisioReply<VisioShape> Drop(VisioMaster& master, double x, double y) override;
    VisioShapes& Shapes() override { return shapes; }

    int newId() { return m_nextId++; }

    VsdxShapes shapes;

private:
    VsdxShape& add(Figure figure);

    VsdxMasters& m_documentMasters;
    int m_nextId = 1;
};

class VsdxSelection final : public VisioSelection
{
public:
    explicit VsdxSelection(VsdxPage& page) : m_page(page) {}

    VisioReply<VisioShape> Group() override;

    std::vector<VsdxShape*> selected;

private:
    VsdxPage& m_page;
};

class VsdxWindow final : public VisioWindow
{
public:
    explicit VsdxWindow(VsdxPage& page) : m_page(page), m_selection(page) {}

    VisioPage& Page() override { return m_page; }
    void DeselectAll() override { m_selection.selected.clear(); }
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
    explicit VsdxDocument(QString name, QByteArray* savedInto = nullptr);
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
    explicit VsdxDocuments(QByteArray* savedInto) : m_savedInto(savedInto) {}

    VisioReply<VisioDocument> AddEx(const QString& templateName, int, int) override;
    VisioReply<VisioDocument> Item(const QString& name) override;

    VsdxDocument* find(const QString& name);

    std::vector<std::unique_ptr<VsdxDocument>> documents;
    VsdxDocument* active = nullptr;

private:
    QByteArray* m_savedInto;
    int m_drawings = 0;
};

class VsdxApplication final : public VisioApplication
{
public:
    // With `savedInto` its drawings keep what they save there instead of writing files.
    explicit VsdxApplication(QByteArray* savedInto = nullptr) : m_documents(savedInto) {}

    VisioDocuments& Documents() override { return m_documents; }
    VisioReply<VisioDocument> ActiveDocument() override;
    VisioReply<VisioWindow> ActiveWindow() override;
    void Quit() override;

private:
    VsdxDocuments m_documents;
};

} // namespace ostrel::vsdx
