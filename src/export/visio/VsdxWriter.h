#pragma once

#include "export/visio/VisioAutomation.h"

#include <QByteArray>

#include <memory>

namespace ostrel {

// The application behind the Visio export on every platform: it keeps the drawing in memory,
// shape by shape, as the automation calls build it, and SaveAsex writes it as a .vsdx package
// that Visio and LibreOffice Draw open. It knows the basic flowchart template by name only and
// brings its own "Decision" and "Start/End" masters, drawn from Ostrel's own geometry.
std::unique_ptr<VisioApplication> createVsdxApplication();
// The same application keeping every saved drawing's package in `savedInto` instead of a file.
std::unique_ptr<VisioApplication> createVsdxApplicationInMemory(QByteArray* savedInto);

} // namespace ostrel
