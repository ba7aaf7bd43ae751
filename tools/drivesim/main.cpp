// k730-drivesim: plays K730 drives on a Modbus link for the tests (see --help).

#include "Options.h"
#include "Simulator.h"

#include <cstdio>

int main(int argc, char **argv)
{
    drivesim::Options options;
    std::string error;
    if (!drivesim::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "k730-drivesim: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(drivesim::HelpText(), stdout);
        return 0;
    }
    drivesim::Simulator simulator(options);
    if (!simulator.open(error)) {
        std::fprintf(stderr, "k730-drivesim: %s\n", error.c_str());
        return 1;
    }
    return simulator.run();
}
