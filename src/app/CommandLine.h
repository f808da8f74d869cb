#pragma once

namespace ostrel {

// Runs the command line; returns the process exit status (0 success, 1 an input or output
// failed, 2 a usage error).
int runCommandLine(int argc, char* argv[]);

} // namespace ostrel
