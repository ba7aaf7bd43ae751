/*
 * Turns the command line into Options. Each option except --help and --wire-time takes the next
 * argument as its value, which is range-checked and stored, and the first bad one stops parsing
 * with a message in error. Exactly one transport must be given and node addresses must differ, and
 * a default node is added when none is given. HelpText is the usage text for --help; its
 * control-channel commands and register map describe what the fault and drive code implement.
 */
#include "Options.h"

#include "Words.h"

#include <set>

namespace drivesim {

namespace {

// Expects exactly three colon-separated numbers; e.g. 2:1205:1870 gives address 2, model 1205 and
// version 1870, while 2:1205 fails. node changes only on success.
bool ParseNode(const std::string &text, NodeSpec &node)
{
    const std::vector<std::string> parts = SplitWords(text, ':');
    long address = 0, model = 0, version = 0;
    if (parts.size() != 3 || !ParseNumber(parts[0], 1, 247, address) || !ParseNumber(parts[1], 0, 65535, model)
        || !ParseNumber(parts[2], 0, 65535, version))
        return false;
    node.address = int(address);
    node.model = uint16_t(model);
    node.version = uint16_t(version);
    return true;
}

bool SetTransport(Options &options, Transport transport, std::string &error)
{
    // A second transport option fails even when it names the same kind, e.g. --tcp 0 --tcp 0.
    if (options.transport != Transport::None) {
        error = "only one of --tcp, --rtu-over-tcp and --rtu may be given";
        return false;
    }
    options.transport = transport;
    return true;
}

} // namespace

bool ParseOptions(int argc, char **argv, Options &options, std::string &error)
{
    // Addresses seen so far, used to refuse a duplicate --node.
    std::set<int> addresses;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Returns success at once: the options after it are not read and the transport check is
        // skipped, so --help works on its own.
        if (option == "--help" || option == "-h") {
            options.help = true;
            return true;
        }
        // The only option without a value.
        if (option == "--wire-time") {
            options.wireTime = true;
            continue;
        }
        // Checked before the option is recognised, so an unknown option given as the last argument
        // is reported as missing a value.
        if (i + 1 >= argc) {
            error = "missing value after " + option;
            return false;
        }
        // Consumes the value, so the loop's own increment moves on to the next option.
        const std::string value = argv[++i];
        long number = 0;
        if (option == "--tcp" || option == "--rtu-over-tcp") {
            if (!SetTransport(options, option == "--tcp" ? Transport::Tcp : Transport::RtuOverTcp, error))
                return false;
            // Port 0 is allowed; the usage text gives it as a request for a free port.
            if (!ParseNumber(value, 0, 65535, number)) {
                error = "bad port " + value;
                return false;
            }
            options.port = int(number);
        } else if (option == "--rtu") {
            if (!SetTransport(options, Transport::RtuSerial, error))
                return false;
            options.device = value;
        } else if (option == "--baud") {
            // Options may repeat: a later --baud, --parity or similar overwrites an earlier one,
            // and only transport and node addresses are checked for repeats.
            if (!ParseNumber(value, 50, 4000000, number)) {
                error = "bad baud rate " + value;
                return false;
            }
            options.baud = int(number);
        } else if (option == "--parity") {
            if (value != "N" && value != "E" && value != "O") {
                error = "parity must be N, E or O";
                return false;
            }
            // Stored as the letter 'N', 'E' or 'O'.
            options.parity = value[0];
        } else if (option == "--data-bits") {
            if (value != "7" && value != "8") {
                error = "data bits must be 7 or 8";
                return false;
            }
            // Already limited to one digit, so subtracting '0' gives 7 or 8.
            options.dataBits = value[0] - '0';
        } else if (option == "--stop-bits") {
            if (value != "1" && value != "2") {
                error = "stop bits must be 1 or 2";
                return false;
            }
            options.stopBits = value[0] - '0';
        } else if (option == "--node") {
            NodeSpec node;
            // A node that fails to parse leaves options.nodes unchanged.
            if (!ParseNode(value, node)) {
                error = "bad node " + value + " (ADDRESS:MODEL:VERSION, address 1..247)";
                return false;
            }
            // insert reports false for an address that is already present.
            if (!addresses.insert(node.address).second) {
                error = "node address " + std::to_string(node.address) + " given twice";
                return false;
            }
            options.nodes.push_back(node);
        } else if (option == "--log") {
            options.logFile = value;
        } else {
            error = "unknown option " + option;
            return false;
        }
    }
    // Checked after the loop, so the transport may appear anywhere among the options.
    if (options.transport == Transport::None) {
        error = "one of --tcp, --rtu-over-tcp or --rtu is needed";
        return false;
    }
    // A default NodeSpec is added only when no --node was given; nodes that were given keep their
    // order.
    if (options.nodes.empty())
        options.nodes.push_back(NodeSpec());
    return true;
}

const char *HelpText()
{
    // Raw string: its lines are printed as written, indentation included.
    return R"(Usage: k730-drivesim TRANSPORT [options]
Plays one or more K730 drives on a Modbus link, for tests.

Transport (exactly one):
  --tcp PORT               Modbus TCP on 127.0.0.1 (PORT 0 = a free port)
  --rtu-over-tcp PORT      RTU frames with CRC over TCP on 127.0.0.1 (PORT 0 = a free port)
  --rtu DEVICE             RTU on a serial device or pseudo-terminal
Options:
  --baud N                 baud rate of the line and of --wire-time (default 19200)
  --parity N|E|O           (default N)
  --data-bits 7|8          (default 8)
  --stop-bits 1|2          (default 1)
  --node ADDRESS:MODEL:VERSION
                           a drive at that address (repeatable; default 1:1205:1870)
  --log FILE               append every received request frame as a line of hex bytes,
                           written before the answer is sent
  --wire-time              hold each answer back by the time request and answer take on
                           the wire (11 bits per character at the baud rate)
  --help                   this text

Once listening it prints "READY tcp=PORT", "READY rtu-over-tcp=PORT" or "READY rtu=DEVICE".
It ends on SIGTERM, SIGINT or when its standard input closes.

Control channel: one command per line on standard input, one answer line ("OK ..." or
"ERR ...") on standard output.
  fault none               clear every fault
  fault silent             answer nothing from now on
  fault silent-after N     answer N more requests, then nothing
  fault silent-register REG
                           no answer to a read or write whose registers include REG
  fault exception CODE     answer every request with that exception code
  fault bad-crc            answer with an inverted CRC (RTU)
  fault swapped-crc        answer with the CRC high byte first (RTU)
  fault wrong-address      answer with another address / unit identifier
  fault echo               send the request back before the answer (RS-485 echo)
  fault delay MS           hold each answer back MS milliseconds
  fault gate               keep each answer until "release"
  fault split BYTES MS     send BYTES bytes of the answer, pause MS, then the rest
  fault hold-rest BYTES    send BYTES bytes of the answer, keep the rest until "release";
                           a request that comes meanwhile is logged and answered once the
                           rest has gone
  fault pdu HEX...         answer with this PDU (function code first), framed as usual
  fault pdu-at REG HEX...  the same, only to a read or write that starts at REG
  fault raw HEX...         answer with exactly these bytes (no address, CRC or header)
  fault stale HEX...       send these bytes just before each answer, in the same write
  fault noise MS           a byte of line noise (FF) every MS milliseconds, between the
                           frames, answers or not (RTU; the line's, not one drive's)
  fault noise-before HEX N this byte of line noise just before every Nth answer, from the
                           next one (1: every answer, 2: every other one; RTU)
  fault paced              each answer's bytes leave one at a time, a character (11 bits
                           at --baud) apart, as a serial adapter hands them over
  ... node N               (after any fault command) only the drive at address N;
                           without it the fault is set on every drive
  close                    drop the connected TCP clients ("OK N": how many)
  set NODE REGISTER VALUE  store a register value (mapped registers only)
  get NODE REGISTER        answer "OK VALUE"
  unmap NODE REGISTER      the register answers exception 2 from now on
  reset NODE               restore the drive's defaults (parameters, commands, monitor, an
                           empty stopped PLC); an unmapped register stays unmapped
  trip NODE CODE           the drive trips with fault code CODE (status bit 3, 9505, the
                           motor stops) until a fault reset; CODE 0 clears the fault
  release                  send every answer kept by "fault gate" and every rest kept by
                           "fault hold-rest" ("OK N": how many), before its answer line;
                           an answer that waited behind them follows after its own delay
  requests                 answer "OK N": request frames received so far
  ping                     answer "OK" once every request received before is handled

Registers of each drive: parameters at group*256+number (0..4095), model code 3328,
software version 3329, reset 3336 (writing 1150 or 1160 restores the parameter defaults),
command word 9473 (bit 0 run, bit 1 reverse, bit 3 fault reset: a rising bit clears a
trip, the bit stays as written), frequency command 9474, status and monitor 9504..9517.
With 00-02 = 2 the command word runs the drive; with 00-05 = 5 the frequency command is
its reference (9507); the output frequency 9508 follows while it runs. The PLC: ladder
image 0xA000..0xA0C7, function blocks 0xA200..0xA2B8, status words 0xA401..0xA40A, run
control 0xA600 (0 stop, 1 run), clear 0xA601 (1 empties the image and the blocks and stops
the PLC), 0xAA03; its live values 0x0F00..0x0F1F lie among the parameters. Any other
register answers exception 2; functions other than 3 and 16 answer exception 1.
On RTU a request with its CRC high byte first is answered the same way; a request with
a bad CRC, or for an address without a drive, gets no answer. On Modbus TCP a unit
identifier without a drive answers exception 11 (gateway target failed to respond).
)";
}

} // namespace drivesim
