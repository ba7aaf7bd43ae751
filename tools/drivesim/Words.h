#pragma once
// Small text helpers of the command line and the control channel.

#include <string>
#include <vector>

namespace drivesim {

std::vector<std::string> SplitWords(const std::string &text, char separator = ' ');

// Decimal, or hexadecimal with a "0x" prefix; false unless the whole word is a number
// within minimum..maximum.
bool ParseNumber(const std::string &word, long minimum, long maximum, long &value);

} // namespace drivesim
