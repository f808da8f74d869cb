/*
 * Builds a small XML sample, a file root holding an IF with YES and NO children, and draws it with
 * the chart code for the options dialog. The sample is rebuilt on each draw. The zoom is forced to
 * 1.0, and the NO branch is framed after the chart is drawn.
 */
#include "ui/OptionsPreview.h"

#include "chart/ChartRefresh.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

namespace ostrel {

namespace {

// Each sample node gets Mode, Caption and Source, an empty Comment and Expanded "True", so the
// whole sample is drawn open.
pugi::xml_node appendSampleNode(pugi::xml_node parent, const char* tag, int mode, std::string_view caption,
                                std::string_view source)
{
    pugi::xml_node node = parent.append_child(tag);
    setAttrInt(node, "Mode", mode);
    setAttr(node, "Caption", caption);
    setAttr(node, "Source", source);
    setAttr(node, "Comment", std::string_view());
    setAttr(node, "Expanded", std::string_view("True"));
    return node;
}

} // namespace

void buildOptionsSample(pugi::xml_document& document)
{
    // Passing the document as the parent makes Root its document element, which document_element()
    // returns below.
    pugi::xml_node root = appendSampleNode(document, "Root", ModeFile, "New file", "Newfile.c");
    pugi::xml_node decision = appendSampleNode(root, "IF", ModeIf, "TRUE", "TRUE");
    appendSampleNode(decision, "YES", ModeYes, "YES", {});
    appendSampleNode(decision, "NO", ModeElse, "NO", {});
}

QImage drawOptionsPreview(const TVornConfig& settings)
{
    // A new sample every time: the layout of the last drawing is kept on the elements, and the
    // metrics would take it for this one's.
    pugi::xml_document document;
    buildOptionsSample(document);
    const pugi::xml_node root = document.document_element();

    TVornConfig record = settings;
    // The zoom is fixed at 1.0 so that the preview does not follow the user's chart zoom.
    record.Zoom = 1.0f;
    ChartDrawing drawing;
    // If drawing fails, the result is a null QImage and no frame is drawn.
    if (!DrawChart(root, record, {}, drawing))
        return {};
    DrawSelectionFrame(drawing, root, root.child("IF").child("NO"), record);
    return drawing.image;
}

} // namespace ostrel
