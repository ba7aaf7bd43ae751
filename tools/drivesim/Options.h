#pragma once
// The simulator's command line.

#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

enum class Transport { None, Tcp, RtuOverTcp, RtuSerial };

struct NodeSpec {
    int address = 1;
    uint16_t model = 1205;
    uint16_t version = 1870;
};

struct Options {
    Transport transport = Transport::None;
    int port = 0;                  // Tcp, RtuOverTcp; 0 = any free port
    std::string device;            // RtuSerial
    int baud = 19200;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
    std::vector<NodeSpec> nodes;   // empty on the command line = one default drive
    std::string logFile;
    bool wireTime = false;
    bool help = false;
};

// Returns false and sets error for a command line it cannot use.
bool ParseOptions(int argc, char **argv, Options &options, std::string &error);

const char *HelpText();

} // namespace drivesim
