// Turns a text file of hexadecimal seeds (one per line, "#" comments) into one binary file
// per line: the binary seeds of the fuzz targets stay readable text in the repository.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEEDS.hex OUTPUT_PREFIX\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::string line;
    int count = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string bytes;
        std::string digits;
        for (char c : line) {
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                std::fprintf(stderr, "%s:%d: not a hexadecimal digit\n", argv[1], number);
                return 1;
            }
            digits += c;
            if (digits.size() == 2) {
                bytes += static_cast<char>(std::stoi(digits, nullptr, 16));
                digits.clear();
            }
        }
        if (!digits.empty()) {
            std::fprintf(stderr, "%s:%d: odd number of digits\n", argv[1], number);
            return 1;
        }
        const std::string name = std::string(argv[2]) + std::to_string(++count);
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], name.c_str());
            return 1;
        }
    }
    // Seeds of lines that are gone since the last run.
    while (std::remove((std::string(argv[2]) + std::to_string(++count)).c_str()) == 0) {
    }
    return 0;
}
