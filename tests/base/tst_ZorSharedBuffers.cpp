/*
 * Exercises the ZorShared byte-buffer helpers used for serial frames: Modbus CRC-16 and LRC over a
 * range of a buffer, the rule that turns start and end arguments into 1-based positions, appending
 * bytes and words, and reading or expecting them through a 1-based cursor that stays put on
 * failure. It also covers the bit helpers, the debug sink that receives output line by line, and
 * the wait that keeps processing events. Frames are written as spaced hex through HexBytes and
 * ToHex.
 */
#include "TestSupport.h"
#include "ZorShared.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

// Start and end 0 cover the whole buffer. An empty buffer gives the CRC start value 0xFFFF and an
// LRC of 0.
TEST(Checksums, Crc16ModbusAndLrc)
{
    struct Case {
        QByteArray bytes;
        int32_t start, end;
        uint16_t crc;
        uint8_t lrc;
    } cases[] = {
        {"123456789", 0, 0, 0x4B37, 0x23},
        {HexBytes("01 03 00 00 00 01"), 0, 0, 0x0A84, 0xFB},
        {QByteArray(), 0, 0, 0xFFFF, 0x00},
        {HexBytes("01 03"), 0, 0, 0x2140, 0xFC},
        // end -2 skips the two checksum bytes of a received frame
        {HexBytes("01 03 00 00 00 01 84 0A"), 0, -2, 0x0A84, 0xFB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ToHex(c.bytes).toStdString());
        EXPECT_EQ(Crc16Modbus(c.bytes, c.start, c.end), c.crc);
        EXPECT_EQ(Lrc8(c.bytes, c.start, c.end), c.lrc);
    }
    // On the wire RTU carries the CRC low byte first.
    QByteArray frame = HexBytes("01 03 00 00 00 01");
    // With true the low byte goes first, so the CRC 0x0A84 is appended as 84 0A.
    BufferAppendWord(frame, Crc16Modbus(frame), true);
    EXPECT_EQ(ToHex(frame), "01 03 00 00 00 01 84 0A");
}

// End 0 means the last byte, and a negative end counts back from it (-2 gives 3). An end past the
// buffer stops at its size. The start is clamped against the computed end, so (9,3) covers only
// byte 3; ClampBufferEnd therefore has to run first.
TEST(Checksums, RangePositions)
{
    const QByteArray five = HexBytes("01 02 03 04 05");
    struct Case {
        int32_t start, end, first, last;
    } cases[] = {
        {0, 0, 1, 5}, {0, -2, 1, 3}, {2, 4, 2, 4}, {-1, 0, 2, 5}, {9, 3, 3, 3}, {0, 9, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.end);
        const int32_t last = ClampBufferEnd(five, c.end);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(ClampBufferStart(five, c.start, last), c.first);
    }
    // -5 and -6 leave nothing: the checksum of an empty range.
    EXPECT_EQ(ClampBufferEnd(five, -5), 0);
    EXPECT_EQ(ClampBufferEnd(five, -6), 0);
    // An empty range returns the CRC start value.
    EXPECT_EQ(Crc16Modbus(five, 0, -5), 0xFFFF);
}

TEST(Buffers, AppendWordsAndHex)
{
    QByteArray b;
    // Without the flag a word is appended high byte first; with true the two bytes are swapped.
    BufferAppendWord(b, 0x1234);
    BufferAppendWord(b, 0x1234, true);
    BufferAppendByte(b, 0xFF);
    EXPECT_EQ(ToHex(b), "12 34 34 12 FF");
    QByteArray h;
    // Each byte becomes two uppercase hex digits with a leading zero and no separator.
    BufferAppendHexByte(h, 10);
    BufferAppendHexByte(h, 0xBE);
    EXPECT_EQ(h, QByteArray("0ABE"));
    EXPECT_EQ(SwapWordBytes(0x1234), 0x3412);
    EXPECT_EQ(MakeWord(0x12, 0x34), 0x1234);
}

// Positions are 1-based: 0, -1 and one past the end fail. A failed read leaves the cursor and
// zeroes the value; v starts at 0xAA so that zeroing shows.
TEST(Buffers, ReadsFailWithoutMovingAndExpectRestores)
{
    const QByteArray b = HexBytes("41 0D 12");
    struct Case {
        int32_t position;
        bool ok;
    } byteCases[] = {{0, false}, {1, true}, {3, true}, {4, false}, {-1, false}};
    for (const Case &c : byteCases) {
        int32_t pos = c.position;
        uint8_t v = 0xAA;
        EXPECT_EQ(BufferReadByte(b, pos, v), c.ok) << c.position;
        EXPECT_EQ(pos, c.ok ? c.position + 1 : c.position);
        if (!c.ok) {
            EXPECT_EQ(v, 0);
        }
    }
    int32_t pos = 1;
    uint16_t w = 0;
    // Words are read high byte first: 41 then 0D gives 0x410D.
    EXPECT_TRUE(BufferReadWord(b, pos, w));
    EXPECT_EQ(w, 0x410D);
    EXPECT_FALSE(BufferReadWord(b, pos, w)); // second byte missing: advanced by one
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(w, 0);

    pos = 1;
    EXPECT_FALSE(BufferExpectByte(b, pos, 0x42));
    EXPECT_EQ(pos, 1);
    EXPECT_TRUE(BufferExpectByte(b, pos, 0x41));
    EXPECT_EQ(pos, 2);
    // A mismatch leaves the cursor in place, so the caller can try another value at the same
    // position.
    EXPECT_FALSE(BufferExpectWord(b, pos, 0x0D13));
    EXPECT_EQ(pos, 2);
    EXPECT_TRUE(BufferExpectWord(b, pos, 0x0D12));

    const QByteArray request = HexBytes("01 03 00 10");
    const QByteArray response = HexBytes("01 03 00 11");
    int32_t rp = 1, qp = 1;
    // Each buffer is read at its own cursor, and both cursors advance only on a match. The word 00
    // 11 against 00 10 fails and leaves both at 3.
    EXPECT_TRUE(BuffersMatchByte(response, request, rp, qp));
    EXPECT_TRUE(BuffersMatchByte(response, request, rp, qp));
    EXPECT_FALSE(BuffersMatchWord(response, request, rp, qp));
    EXPECT_EQ(rp, 3);
    EXPECT_EQ(qp, 3);

}

TEST(Buffers, ReadHexByte)
{
    // Two characters read as a hexadecimal number; anything else gives 0 (and true).
    struct Case {
        const char *text;
        bool ok;
        uint8_t value;
    } cases[] = {{"1F", true, 0x1F}, {"a0", true, 0xA0}, {"zz", true, 0}, {"1G", true, 0},
                 {" F", true, 0x0F}, {"-1", true, 0},    {"F", false, 0}, {"", false, 0}};
    for (const Case &c : cases) {
        int32_t pos = 1;
        uint8_t v = 0xAA;
        // The cursor moves by two whenever two characters are there, even when they are not hex. "
        // F" still reads as 0x0F.
        EXPECT_EQ(BufferReadHexByte(QByteArray(c.text), pos, v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(pos, c.ok ? 3 : 1) << c.text;
    }
}

TEST(Bits, UnsignedHelpersAreDefinedEverywhere)
{
    // PowerOfTwo(64, 5) gives 5 and ByteWidthMask(8) gives all ones, so widths of 64 bits stay
    // defined instead of shifting by 64.
    EXPECT_EQ(PowerOfTwo(0), 1u);
    EXPECT_EQ(PowerOfTwo(3, 1), 9u);
    EXPECT_EQ(PowerOfTwo(63), 0x8000000000000000ull);
    EXPECT_EQ(PowerOfTwo(64, 5), 5u);
    EXPECT_EQ(ByteWidthMask(0), 0u);
    EXPECT_EQ(ByteWidthMask(2), 0xFFFFu);
    EXPECT_EQ(ByteWidthMask(8), ~0ull);
    // The mask's bits are cleared and only the low width bytes are kept: 0x5678 without 0x0F00 is
    // 0x5078, and one byte of it is 0x78.
    EXPECT_EQ(MaskBitsInWidth(0x5678, 0x0F00, 2), 0x5078);
    EXPECT_EQ(MaskBitsInWidth(0x5678, 0x0F00, 1), 0x78);
    EXPECT_EQ(MaskBitsInWidth(0x5678, 0x0F00, 0), 0);
    EXPECT_EQ(MaskBitsInWidth(-1, 0, 4), -1);
}

namespace {
// The sink is handed a plain function with no state of its own, so captured lines collect in this
// namespace-scope list, which each test clears first.
QStringList g_debugLines;
void captureDebugLine(const QString &line)
{
    g_debugLines += line;
}
} // namespace

TEST(Debug, OutputGoesToTheSinkLineByLine)
{
    g_debugLines.clear();
    SetDebugSink(captureDebugLine);
    const uint8_t bytes[] = {0x41, 0x0D};
    // One dump gives one line: each byte as 0xNN followed by its character in parentheses, with
    // '.' for a non-printable byte and a blank after each byte.
    DebugHexDump(bytes, 2, "<<< ");
    DebugOutput(QString()); // empty texts are not sent
    DebugOutputFmt("%1 frames", 3);
    // Resetting the sink keeps later tests from writing into g_debugLines.
    SetDebugSink(nullptr);
    EXPECT_EQ(g_debugLines, QStringList({"<<< 0x41 (A) 0x0D (.) ", "3 frames"}));
    // Zero bytes give only the prefix.
    EXPECT_EQ(DebugHexDumpText(bytes, 0, ">>> "), ">>> ");
}

TEST(Wait, CancelEndsTheWaitEarly)
{
    // The flag is already set, so the wait should return at its first check.
    bool cancel = true;
    QElapsedTimer t;
    t.start();
    // Ended long before its length, however busy the machine.
    WaitMilliseconds(LoadedMachineWaitMs, &cancel);
    EXPECT_LT(t.elapsed(), LoadedMachineWaitMs / 2);
}

TEST(Wait, ZeroIntervalStillProcessesPendingEvents)
{
    bool fired = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&fired] { fired = true; });
    // A zero interval must still run the event loop once, otherwise the queued zero-delay timer
    // would never fire.
    WaitMilliseconds(0);
    EXPECT_TRUE(fired);
}
