#pragma once
// Byte-level pieces of Modbus frames the simulator reads and writes itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

using Bytes = std::vector<uint8_t>;

uint16_t Crc16(const uint8_t *data, size_t length);

// Appends the CRC of everything in frame, low byte first (high byte first when swapped).
void AppendCrc(Bytes &frame, bool swapped = false);

enum class CrcOrder { Bad, Normal, Swapped };
// How the last two bytes of an RTU frame carry the CRC of the bytes before them.
CrcOrder CheckCrc(const Bytes &frame);

// Length of the RTU request at the start of data: the full length once it is known,
// 0 while more bytes are needed to know it, -1 for a function whose length the
// simulator does not know (such a frame ends at the next pause on the line).
int RtuRequestLength(const uint8_t *data, size_t available);

// Modbus TCP: 7 header bytes, the length field counts the unit identifier and the PDU.
constexpr size_t MbapHeaderLength = 7;
// Total frame length once the header is there, 0 before; -1 for a length field no
// client sends (the connection is then dropped).
int MbapFrameLength(const uint8_t *data, size_t available);

// "01 03 0D 00" (upper-case, single blanks).
std::string HexLine(const Bytes &bytes);

inline void AppendWord(Bytes &bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value & 0xFF));
}

inline uint16_t WordAt(const uint8_t *data)
{
    return uint16_t((data[0] << 8) | data[1]);
}

} // namespace drivesim
