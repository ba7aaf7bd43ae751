/*
 * Passes the command line to RunK730Desk and returns its result.
 */
#include "Desk.h"

int main(int argc, char **argv)
{
    return RunK730Desk(argc, argv);
}
