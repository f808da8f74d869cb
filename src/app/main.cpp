/*
 * Passes the process arguments to runCommandLine and returns its exit status.
 */
#include "app/CommandLine.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    return ostrel::runCommandLine(argc, argv);
}
