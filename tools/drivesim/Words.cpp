/*
 * Splits command text into words and turns words into bounded numbers or byte strings;
 * ParseHexBytes reuses ParseNumber by prefixing each pair of hex digits with "0x".
 */
#include "Words.h"

#include <cerrno>
#include <cstdlib>

namespace drivesim {

std::vector<std::string> SplitWords(const std::string &text, char separator)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // The default space separator treats any run of whitespace as one gap and drops empty
        // words; any other separator keeps empty fields, so "a,,b" split on ',' gives "a", "",
        // "b".
        const bool blank = separator == ' ' ? (c == ' ' || c == '\t' || c == '\r' || c == '\n') : c == separator;
        if (blank) {
            if (!word.empty() || separator != ' ')
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty() || (separator != ' ' && !text.empty()))
        words.push_back(word);
    return words;
}

bool ParseNumber(const std::string &word, long minimum, long maximum, long &value)
{
    if (word.empty())
        return false;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char *start = word.c_str() + (hex ? 2 : 0);
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(start, &end, hex ? 16 : 10);
    // strtol accepts a sign and leading spaces, so they are refused here; "0x" alone is not hex
    // (the size must exceed 2) and fails as decimal at the 'x'.
    if (errno != 0 || end == start || *end != '\0' || *start == '-' || *start == '+' || *start == ' ')
        return false;
    if (parsed < minimum || parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ParseHexBytes(const std::vector<std::string> &words, size_t first, std::vector<uint8_t> &bytes)
{
    bytes.clear();
    for (size_t i = first; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word.size() % 2 != 0)
            return false;
        for (size_t j = 0; j < word.size(); j += 2) {
            long value = 0;
            if (!ParseNumber("0x" + word.substr(j, 2), 0, 255, value))
                return false;
            bytes.push_back(uint8_t(value));
        }
    }
    // Returns false when no bytes were read, including when first is at or past the end.
    return !bytes.empty();
}

} // namespace drivesim
