#pragma once
// Small text helpers of the command line and the control channel.

#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

std::vector<std::string> SplitWords(const std::string &text, char separator = ' ');

// Decimal, or hexadecimal with a "0x" prefix; false unless the whole word is a number
// within minimum..maximum.
bool ParseNumber(const std::string &word, long minimum, long maximum, long &value);

// Hex bytes from words[first] on ("01 03" or "0103"); false for anything else.
bool ParseHexBytes(const std::vector<std::string> &words, size_t first, std::vector<uint8_t> &bytes);

} // namespace drivesim
