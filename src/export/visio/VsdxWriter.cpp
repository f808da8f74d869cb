/*
 * Factories for the Visio export: both make a VsdxApplication, and the second hands it the buffer
 * that receives saved packages.
 */
#include "export/visio/VsdxWriter.h"

#include "export/visio/VsdxDrawing.h"

namespace ostrel {

std::unique_ptr<VisioApplication> createVsdxApplication()
{
    return std::make_unique<vsdx::VsdxApplication>();
}

std::unique_ptr<VisioApplication> createVsdxApplicationInMemory(QByteArray* savedInto)
{
    return std::make_unique<vsdx::VsdxApplication>(savedInto);
}

} // namespace ostrel
