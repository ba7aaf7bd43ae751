/*
 * Ignores SIGXFSZ so that oversized writes fail instead of ending the process.
 */
#include "ProgramProcess.h"

#include <csignal>

void PrepareProgramProcess()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
