/*
 * Holds the two built-in flowchart master definitions as function-local statics, so each
 * definition has a single address. A document's master list looks masters up by name, or adds a
 * definition and returns its 1-based id.
 */
#include "export/visio/VsdxMasters.h"

namespace ostrel::vsdx {

const MasterDefinition& decisionDefinition()
{
    static const MasterDefinition d{"Decision", Figure::Diamond, 1.0, 0.5};
    return d;
}

const MasterDefinition& startEndDefinition()
{
    static const MasterDefinition d{"Start/End", Figure::Stadium, 0.75, 0.25};
    return d;
}

VisioReply<VisioMaster> VsdxMasters::ItemU(const QString& name)
{
    for (auto& m : items) {
        // Names compare exactly, case included.
        if (name == QLatin1String(m->definition.nameU))
            return VisioReply<VisioMaster>::of(*m);
    }
    return VisioReply<VisioMaster>::failure(QStringLiteral("There is no master \"%1\".").arg(name));
}

int VsdxMasters::idOf(const MasterDefinition& definition)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // Matched by address, not by name, so two definitions with the same nameU would get
        // separate ids.
        if (&items[i]->definition == &definition)
            return int(i) + 1;
    }
    items.push_back(std::make_unique<VsdxMaster>(definition));
    return int(items.size());
}

} // namespace ostrel::vsdx
