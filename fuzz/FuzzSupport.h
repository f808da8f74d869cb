#pragma once

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace ostrel::fuzz {

// Starts the GUI application every target needs for fonts and images, on the offscreen platform.
void startApplication();

// True when the text is well-formed XML 1.0 to a strict parser.
bool isStrictXml(const QByteArray& text);

// A broken promise of the code under test: stops the run, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace ostrel::fuzz
