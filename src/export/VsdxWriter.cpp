/*
 * Gives callers the .vsdx-writing VisioApplication, created anew on each call and owned by the
 * caller.
 */
#include "export/VsdxWriter.h"

#include "export/VsdxDrawing.h"

namespace ostrel {

std::unique_ptr<VisioApplication> createVsdxApplication()
{
    return std::make_unique<vsdx::VsdxApplication>();
}

} // namespace ostrel
