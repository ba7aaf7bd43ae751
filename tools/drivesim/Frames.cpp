/*
 * Builds and checks RTU CRCs, finds where an RTU or Modbus TCP frame ends in a receive buffer, and
 * prints bytes as hex for the request log.
 */
#include "Frames.h"

namespace drivesim {

uint16_t Crc16(const uint8_t *data, size_t length)
{
    // Modbus CRC-16: starts at 0xFFFF with the reflected polynomial 0xA001; the low byte goes on
    // the wire first.
    uint16_t crc = 0xFFFF;
    while (length--) {
        crc ^= *data++;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

void AppendCrc(Bytes &frame, bool swapped)
{
    const uint16_t crc = Crc16(frame.data(), frame.size());
    const uint8_t low = uint8_t(crc & 0xFF), high = uint8_t(crc >> 8);
    frame.push_back(swapped ? high : low);
    frame.push_back(swapped ? low : high);
}

CrcOrder CheckCrc(const Bytes &frame)
{
    // Address, function and two CRC bytes are the least a frame can hold.
    if (frame.size() < 4)
        return CrcOrder::Bad;
    const size_t n = frame.size();
    const uint16_t crc = Crc16(frame.data(), n - 2);
    const uint8_t low = uint8_t(crc & 0xFF), high = uint8_t(crc >> 8);
    // Normal is checked first, so a CRC whose two bytes are equal counts as normal.
    if (frame[n - 2] == low && frame[n - 1] == high)
        return CrcOrder::Normal;
    if (frame[n - 2] == high && frame[n - 1] == low)
        return CrcOrder::Swapped;
    return CrcOrder::Bad;
}

int RtuRequestLength(const uint8_t *data, size_t available)
{
    if (available < 2)
        return 0;
    switch (data[1]) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8:
        return 8;                                   // address, function, two words, CRC
    case 7: case 11: case 12: case 17:
        return 4;                                   // address, function, CRC
    case 15: case 16:                               // ... start, count, byte count, data, CRC
        // The byte count sits at offset 6; e.g. writing 2 registers has byte count 4, so the
        // request is 9 + 4 = 13 bytes.
        return available < 7 ? 0 : 9 + data[6];
    case 22:
        return 10;
    case 23:
        return available < 11 ? 0 : 13 + data[10];
    default:
        return -1;
    }
}

int MbapFrameLength(const uint8_t *data, size_t available)
{
    if (available < 6)
        return 0;
    const int length = WordAt(data + 4);
    // The length field at offset 4 counts the unit identifier and the PDU; e.g. a length of 6
    // gives a 12-byte frame.
    if (length < 2 || length > 254)
        return -1;
    return 6 + length;
}

std::string HexLine(const Bytes &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace drivesim
