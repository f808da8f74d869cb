#pragma once

#include <QString>

namespace ostrel {

// Starts the window (opening `file` when it is not empty) and runs it until it closes; returns
// the process exit status.
int runWindow(int& argc, char** argv, const QString& file);

} // namespace ostrel
