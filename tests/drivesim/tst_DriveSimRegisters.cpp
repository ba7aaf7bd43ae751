// The simulator's register map, seen through libmodbus's own Modbus TCP client.

#include "DriveSim.h"
#include "RawLink.h"

#include <gtest/gtest.h>
#include <modbus.h>

#include <cerrno>
#include <vector>

namespace {

// Each test gets a simulator on Modbus TCP and a libmodbus client connected to it, addressed to
// unit 1.
class DriveSimRegisters : public ::testing::Test {
protected:
    void startWith(const QStringList &nodes)
    {
        DriveSimOptions options;
        options.nodes = nodes;
        // A failed ASSERT here returns only from startWith, and the test is still marked failed.
        // client stays null when the context could not be made, which TearDown checks.
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        client = modbus_new_tcp("127.0.0.1", sim.port());
        ASSERT_NE(client, nullptr);
        ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);
        // Only bounds a wait for an answer that will not come: a starved simulator may take seconds.
        modbus_set_response_timeout(client, LoadedMachineWaitMs / 1000, 0);
        modbus_set_byte_timeout(client, LoadedMachineWaitMs / 1000, 0);
        modbus_set_slave(client, 1);
    }
    // With no nodes, the simulator's default drive is unit 1, with model 1205 and software 1870.
    void SetUp() override { startWith({}); }
    void TearDown() override
    {
        if (client) {
            modbus_close(client);
            modbus_free(client);
        }
    }

    // The error of a request that must fail: errno, or 0 when it succeeded.
    template <typename Request>
    int failureOf(Request request)
    {
        // errno is cleared first, so a request that succeeds returns 0 rather than a stale error.
        // libmodbus reports a Modbus exception as -1 with an EMBX errno.
        errno = 0;
        return request() == -1 ? errno : 0;
    }

    DriveSim sim;
    modbus_t *client = nullptr;
};

TEST_F(DriveSimRegisters, ReadsAndWritesEveryCountOfAFrame)
{
    // Holds 125 distinct values: 1000, 1007 and so on up to 1868. Function 16 carries at most 123
    // registers, so they go out as two writes of 123 and 2.
    std::vector<uint16_t> written(125);
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = uint16_t(1000 + 7 * i);
    ASSERT_EQ(modbus_write_registers(client, 0, 123, written.data()), 123);
    ASSERT_EQ(modbus_write_registers(client, 123, 2, written.data() + 123), 2);

    // Reads of 1 up to 125 registers, the most function 3 carries, all start at register 0, so
    // each must match the start of what was written.
    for (int count : {1, 2, 13, 124, 125}) {
        std::vector<uint16_t> read(size_t(count), 0);
        ASSERT_EQ(modbus_read_registers(client, 0, count, read.data()), count) << modbus_strerror(errno);
        EXPECT_EQ(read, std::vector<uint16_t>(written.begin(), written.begin() + count)) << count;
    }
    // Register 122 is the last of the first write and 124 the last of the second; both are checked
    // in the simulator itself.
    EXPECT_EQ(sim.reg(1, 122), written[122]);
    EXPECT_EQ(sim.reg(1, 124), written[124]);
}

TEST_F(DriveSimRegisters, MappedBlocksAnswer)
{
    // Edges of the mapped blocks: 0 and 4095, the pair at 3328, 3336, the pair at 9473, and
    // fourteen from 9504, which ends at 9517. Each block is read and then written back unchanged.
    struct Block { int first, count; } blocks[] = {{0, 1}, {4095, 1}, {3328, 2}, {3336, 1}, {9473, 2}, {9504, 14}};
    for (const Block &block : blocks) {
        std::vector<uint16_t> read(size_t(block.count));
        EXPECT_EQ(modbus_read_registers(client, block.first, block.count, read.data()), block.count) << block.first;
        EXPECT_EQ(modbus_write_registers(client, block.first, block.count, read.data()), block.count) << block.first;
    }
}

TEST_F(DriveSimRegisters, UnmappedRegistersAnswerIllegalDataAddress)
{
    // Each block misses or crosses an edge of the blocks above. {4095, 2} and {9517, 2} run one
    // past a mapped end, and {9472, 2} starts one before 9473. A block that is partly mapped is
    // refused whole.
    struct Block { int first, count; } blocks[] = {{4095, 2}, {4096, 1}, {5000, 1}, {9472, 2}, {9475, 1},
                                                   {9503, 1}, {9517, 2}, {9518, 1}, {65535, 1}};
    uint16_t words[2] = {};
    for (const Block &block : blocks) {
        // Reads and writes are refused alike with exception 02, which libmodbus reports as
        // EMBXILADD.
        EXPECT_EQ(failureOf([&] { return modbus_read_registers(client, block.first, block.count, words); }), EMBXILADD)
            << block.first;
        EXPECT_EQ(failureOf([&] { return modbus_write_registers(client, block.first, block.count, words); }), EMBXILADD)
            << block.first;
    }
    // A refused write changes nothing, not even the mapped part.
    EXPECT_EQ(sim.reg(1, 9474), 0);
}

TEST_F(DriveSimRegisters, OtherFunctionsAnswerIllegalFunction)
{
    uint16_t word = 0;
    // Function 4 (input registers) and function 6 (one register) are refused, while 3 and 16 are
    // served.
    EXPECT_EQ(failureOf([&] { return modbus_read_input_registers(client, 0, 1, &word); }), EMBXILFUN);
    EXPECT_EQ(failureOf([&] { return modbus_write_register(client, 0, 1); }), EMBXILFUN);
}

TEST_F(DriveSimRegisters, CountsBeyondAFrameAnswerIllegalDataValue)
{
    RawLink link;
    ASSERT_TRUE(link.connectTcp(sim.port()));
    // Raw MBAP frames: 126 (0x7E) registers is one past the read limit and 0 is below it. The
    // write of one register declares a byte count of 4 instead of 2.
    struct Case { const char *request, *answer; } cases[] = {
        {"00 01 00 00 00 06 01 03 00 00 00 7E", "00 01 00 00 00 03 01 83 03"},           // read 126
        {"00 02 00 00 00 06 01 03 00 00 00 00", "00 02 00 00 00 03 01 83 03"},           // read 0
        {"00 03 00 00 00 09 01 10 00 00 00 01 04 00 01 00 02", "00 03 00 00 00 03 01 90 03"}, // byte count
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(link.send(HexBytes(c.request)));
        // An exception answer over TCP is 9 bytes: the 7-byte MBAP header, then the function with
        // its high bit set (0x83, 0x90) and exception code 03.
        EXPECT_EQ(ToHex(link.receive(9)), c.answer) << c.request;
    }
}

TEST_F(DriveSimRegisters, ResetRegisterRestoresTheDefaults)
{
    uint16_t defaults[2] = {};
    // 0x0101 is register 257. Its two values at start are the defaults that must come back after
    // each reset.
    ASSERT_EQ(modbus_read_registers(client, 0x0101, 2, defaults), 2);
    const uint16_t resetDefault = sim.reg(1, 3336);
    // Codes 1150 and 1160 each restore the defaults. The option list of 13-08 names them as
    // factory resets for 50 Hz and 60 Hz systems.
    for (uint16_t code : {uint16_t(1150), uint16_t(1160)}) {
        const uint16_t values[] = {11, 22};
        ASSERT_EQ(modbus_write_registers(client, 0x0101, 2, values), 2);
        ASSERT_EQ(modbus_write_register(client, 0, 0), -1);   // function 6 stays refused
        // Writing the code to 3336 performs the reset. 257 and 258 return to their defaults, and
        // 3336 does not keep the code. Model and software in 3328 and 3329 stay as they were.
        ASSERT_EQ(modbus_write_registers(client, 3336, 1, &code), 1);
        uint16_t read[2] = {9, 9};
        ASSERT_EQ(modbus_read_registers(client, 0x0101, 2, read), 2);
        EXPECT_EQ(read[0], defaults[0]);
        EXPECT_EQ(read[1], defaults[1]);
        EXPECT_EQ(sim.reg(1, 3336), resetDefault);
        EXPECT_EQ(sim.reg(1, 3328), 1205);
        EXPECT_EQ(sim.reg(1, 3329), 1870);
    }
}

TEST_F(DriveSimRegisters, OtherResetValuesAreKept)
{
    const uint16_t value = 112;
    // Unlike 1150 and 1160, the value 112 stays in 3336 after the write.
    ASSERT_EQ(modbus_write_registers(client, 3336, 1, &value), 1);
    EXPECT_EQ(sim.reg(1, 3336), 112);
}

// Status word, reference and output frequency after a write of the command word and the
// frequency command, by the two command sources.
TEST_F(DriveSimRegisters, CommandSourcesDecideWhatTheCommandWordDoes)
{
    // Registers 2 and 5 hold the run and frequency sources: 2 and 5 select serial, 0 the keypad.
    // 9473 is the command word and 9474 the frequency command. Of the values read from 9504,
    // monitor[0] is the status, monitor[3] (9507) the reference and monitor[4] (9508) the output.
    struct Case {
        const char *name;
        uint16_t runSource, frequencySource, command;
        uint16_t status, reference, output;
    } cases[] = {
        {"serial run and reference", 2, 5, 0x0001, 0x0005, 5000, 5000},
        {"serial reverse", 2, 5, 0x0003, 0x0007, 5000, 5000},
        {"serial stop", 2, 5, 0x0002, 0x0006, 5000, 0},
        {"keypad run source", 0, 5, 0x0001, 0x0004, 5000, 0},
        {"keypad reference", 2, 0, 0x0001, 0x0005, 0, 0},
    };
    // Command bit 0 runs the drive and bit 1 reverses it; these show as status bits 0 and 1, and
    // status bit 2 is set in every case. A keypad run source ignores the run bit but still takes
    // the reference. A keypad reference leaves the reference at 0, so a running drive outputs 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting drive 1 first keeps each case from starting with the previous case's sources
        // and command.
        sim.command(QStringLiteral("reset 1"));
        const uint16_t sources[] = {c.runSource, 0, 0, c.frequencySource};
        // Registers 2 to 5 go in one write, with 3 and 4 set to 0.
        ASSERT_EQ(modbus_write_registers(client, 2, 4, sources), 4);
        const uint16_t command[] = {c.command, 5000};
        ASSERT_EQ(modbus_write_registers(client, 9473, 2, command), 2);
        uint16_t monitor[5] = {};
        ASSERT_EQ(modbus_read_registers(client, 9504, 5, monitor), 5);
        EXPECT_EQ(monitor[0], c.status);
        EXPECT_EQ(monitor[3], c.reference);
        EXPECT_EQ(monitor[4], c.output);
    }
}

TEST_F(DriveSimRegisters, ATripStopsTheMotorUntilARisingFaultReset)
{
    const uint16_t sources[] = {2, 0, 0, 5};
    ASSERT_EQ(modbus_write_registers(client, 2, 4, sources), 4);
    // The drive runs from serial at 3000 before the control channel trips it with code 13.
    const uint16_t run[] = {0x0001, 3000};
    ASSERT_EQ(modbus_write_registers(client, 9473, 2, run), 2);
    EXPECT_EQ(sim.command(QStringLiteral("trip 1 13")), QStringLiteral("OK"));
    EXPECT_EQ(sim.reg(1, 9504), 0x000C);                    // ready, fault, not running
    // 9505 holds the fault code, and 9508, the output frequency, drops to 0 on the trip.
    EXPECT_EQ(sim.reg(1, 9505), 13);
    EXPECT_EQ(sim.reg(1, 9508), 0);

    // A run command does not start a tripped drive.
    const uint16_t again = 0x0001;
    ASSERT_EQ(modbus_write_registers(client, 9473, 1, &again), 1);
    EXPECT_EQ(sim.reg(1, 9504), 0x000C);
    // The fault reset: bit 3 rising clears the trip and stays set in the command word.
    const uint16_t reset = 0x0008;
    ASSERT_EQ(modbus_write_registers(client, 9473, 1, &reset), 1);
    EXPECT_EQ(sim.reg(1, 9504), 0x0004);
    EXPECT_EQ(sim.reg(1, 9505), 0);
    EXPECT_EQ(sim.reg(1, 9473), 0x0008);
    // With bit 3 still set a new trip waits for the bit to go back to 0 and rise again.
    sim.command(QStringLiteral("trip 1 2"));
    const uint16_t stillSet = 0x0008;
    // Writing 0x0008 a second time is not a rising edge, so the trip with code 2 stays.
    ASSERT_EQ(modbus_write_registers(client, 9473, 1, &stillSet), 1);
    EXPECT_EQ(sim.reg(1, 9505), 2);
    // setReg clears the command word without going through Modbus, so the next write of 0x0008
    // rises and clears the fault.
    sim.setReg(1, 9473, 0);
    ASSERT_EQ(modbus_write_registers(client, 9473, 1, &reset), 1);
    EXPECT_EQ(sim.reg(1, 9505), 0);
    // The control channel clears a fault as well.
    sim.command(QStringLiteral("trip 1 5"));
    // Fault code 0 clears the trip and leaves status 0x0004, ready only.
    EXPECT_EQ(sim.command(QStringLiteral("trip 1 0")), QStringLiteral("OK"));
    EXPECT_EQ(sim.reg(1, 9504), 0x0004);
    // An address without a drive and a non-numeric code are each refused with their own message.
    EXPECT_EQ(sim.command(QStringLiteral("trip 3 1")), QStringLiteral("ERR no drive at address 3"));
    EXPECT_EQ(sim.command(QStringLiteral("trip 1 x")), QStringLiteral("ERR bad fault code x"));
}

TEST_F(DriveSimRegisters, EveryNodeHasItsModelAndSoftware)
{
    // SetUp already connected a client. It is closed here and client is set to null, so the final
    // TearDown does not close it a second time before startWith opens a new one.
    TearDown();
    client = nullptr;
    startWith({"1:401:1740", "7:205:422"});
    struct Case { int unit, model, version; } cases[] = {{1, 401, 1740}, {7, 205, 422}};
    for (const Case &c : cases) {
        modbus_set_slave(client, c.unit);
        uint16_t read[2] = {};
        // Reading 3328 and 3329 in one request gives the model and software of the addressed unit.
        ASSERT_EQ(modbus_read_registers(client, 3328, 2, read), 2);
        EXPECT_EQ(read[0], c.model);
        EXPECT_EQ(read[1], c.version);
    }
    EXPECT_EQ(sim.reg(1, 9510), 622);                       // 400 V class DC bus
    EXPECT_EQ(sim.reg(7, 9510), 311);
    modbus_set_slave(client, 9);
    uint16_t word = 0;
    // Unit 9 has no drive. Over TCP this is answered with exception 0x0B, which libmodbus reports
    // as EMBXGTAR.
    EXPECT_EQ(failureOf([&] { return modbus_read_registers(client, 3328, 1, &word); }), EMBXGTAR);
}

TEST_F(DriveSimRegisters, ControlChannelSetsAndGetsRegisters)
{
    // Replies start with OK or ERR and name what was wrong. Numbers may be given in hex: 0x0D00 is
    // 3328 and 0x00C9 is 201, which the get after it reads back. A value above 65535 is refused,
    // and fault bad-crc is refused on a Modbus TCP simulator.
    struct Case { const char *command, *reply; } cases[] = {
        {"set 1 9510 300", "OK"},
        {"get 1 9510", "OK 300"},
        {"set 1 0x0D00 0x00C9", "OK"},
        {"get 1 3328", "OK 201"},
        {"get 1 5000", "ERR register 5000 is not mapped"},
        {"set 1 0 65536", "ERR bad value 65536"},
        {"get 2 0", "ERR no drive at address 2"},
        {"fault bad-crc", "ERR Modbus TCP carries no CRC"},
        {"fault sometimes", "ERR fault: unknown kind sometimes"},
        {"fault delay", "ERR fault delay: wrong number of arguments"},
        {"fault pdu 0", "ERR fault pdu: needs hex bytes"},
        {"fault raw", "ERR fault raw: needs hex bytes"},
        {"fault silent node 3", "ERR no drive at address 3"},
        {"jump", "ERR unknown command: jump"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sim.command(QString::fromLatin1(c.command)).toStdString(), c.reply) << c.command;
    uint16_t word = 0;
    // The value set through the control channel is what Modbus reads.
    ASSERT_EQ(modbus_read_registers(client, 9510, 1, &word), 1);
    EXPECT_EQ(word, 300);

    // reset 1 undoes both sets: the model goes back to 1205 and 9510 back to 311.
    EXPECT_EQ(sim.command(QStringLiteral("reset 1")), QStringLiteral("OK"));
    EXPECT_EQ(sim.reg(1, 3328), 1205);
    EXPECT_EQ(sim.reg(1, 9510), 311);
}

// --- The PLC ----------------------------------------------------------------------------

TEST_F(DriveSimRegisters, PlcAreasAnswerAndTheirNeighboursDoNot)
{
    // The two ten-register blocks cover the ends of two areas: 0xA0C7 - 9 starts at 0xA0BE and
    // runs to 0xA0C7, and 0xA2B8 - 9 starts at 0xA2AF and runs to 0xA2B8.
    struct Block { int first, count; } mapped[] = {
        {0x0F00, 32}, {0xA000, 100}, {0xA0C7 - 9, 10}, {0xA200, 100}, {0xA2B8 - 9, 10}, {0xA401, 10},
        {0xA600, 1}, {0xAA03, 1}};
    for (const Block &block : mapped) {
        std::vector<uint16_t> written(size_t(block.count));
        for (size_t i = 0; i < written.size(); ++i)
            written[i] = uint16_t(block.first == 0xA600 ? 1 : 0x1200 + i);
        ASSERT_EQ(modbus_write_registers(client, block.first, block.count, written.data()), block.count)
            << block.first;
        std::vector<uint16_t> read(size_t(block.count));
        ASSERT_EQ(modbus_read_registers(client, block.first, block.count, read.data()), block.count) << block.first;
        EXPECT_EQ(read, written) << block.first;
    }
    uint16_t word = 0;
    // The live values 0x0F00.. lie inside the parameter registers, which are all mapped.
    for (int reg : {0x9FFF, 0xA0C8, 0xA1FF, 0xA2B9, 0xA400, 0xA40B, 0xA5FF, 0xA602, 0xAA02, 0xAA04}) {
        // Each register lies one before or one after an area above, so the areas end exactly where
        // listed.
        EXPECT_EQ(failureOf([&] { return modbus_read_registers(client, reg, 1, &word); }), EMBXILADD) << reg;
    }
}

TEST_F(DriveSimRegisters, PlcRunControl)
{
    // 0xA600 is the run state, 0 for stopped and 1 for running. Any other value is refused with
    // exception 03 (EMBXILVAL), and the state is kept.
    const auto write = [&](uint16_t state) { return modbus_write_registers(client, 0xA600, 1, &state); };
    EXPECT_EQ(sim.reg(1, 0xA600), 0);                       // stopped
    ASSERT_EQ(write(1), 1);
    EXPECT_EQ(sim.reg(1, 0xA600), 1);
    ASSERT_EQ(write(0), 1);
    EXPECT_EQ(sim.reg(1, 0xA600), 0);
    EXPECT_EQ(failureOf([&] { return write(3); }), EMBXILVAL);
    EXPECT_EQ(sim.reg(1, 0xA600), 0);

    // Clear (1 into 0xA601) empties the ladder image and the function blocks and stops the PLC;
    // another value there is refused.
    const auto clear = [&](uint16_t command) { return modbus_write_registers(client, 0xA601, 1, &command); };
    const uint16_t row[] = {0x1234, 0x5678};
    ASSERT_EQ(modbus_write_registers(client, 0xA000, 2, row), 2);
    // A function-block register is set directly, so the clear has something there to empty.
    sim.setReg(1, 0xA248, 0x0025);
    ASSERT_EQ(write(1), 1);
    // A refused clear leaves the ladder image as it was written.
    EXPECT_EQ(failureOf([&] { return clear(2); }), EMBXILVAL);
    EXPECT_EQ(sim.reg(1, 0xA000), 0x1234);
    ASSERT_EQ(clear(1), 1);
    EXPECT_EQ(sim.reg(1, 0xA000), 0);
    EXPECT_EQ(sim.reg(1, 0xA001), 0);
    EXPECT_EQ(sim.reg(1, 0xA248), 0);
    EXPECT_EQ(sim.reg(1, 0xA600), 0);

    // reset 1 also stops a running PLC and empties 0xA401.
    ASSERT_EQ(write(1), 1);
    sim.setReg(1, 0xA401, 0x00FF);
    EXPECT_EQ(sim.command(QStringLiteral("reset 1")), QStringLiteral("OK"));
    EXPECT_EQ(sim.reg(1, 0xA600), 0);
    EXPECT_EQ(sim.reg(1, 0xA401), 0);
}

} // namespace
