#pragma once

#include "export/visio/VsdxShape.h"

#include <memory>
#include <vector>

namespace ostrel::vsdx {

// Our own stencil. Sizes are what a dropped instance gets before anything resizes it.
struct MasterDefinition
{
    const char* nameU;
    Figure figure;
    double width;
    double height;
};

const MasterDefinition& decisionDefinition();
const MasterDefinition& startEndDefinition();

class VsdxMaster final : public VisioMaster
{
public:
    explicit VsdxMaster(const MasterDefinition& definition) : definition(definition) {}
    const MasterDefinition& definition;
};

class VsdxMasters final : public VisioMasters
{
public:
    VisioReply<VisioMaster> ItemU(const QString& name) override;

    // The id of the master in this document, counted from 1; added when new.
    int idOf(const MasterDefinition& definition);

    std::vector<std::unique_ptr<VsdxMaster>> items;
};

} // namespace ostrel::vsdx
