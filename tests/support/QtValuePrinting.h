#pragma once
// How GoogleTest shows Qt's values in a failure message: as their text, not as the bytes of the
// object ("2-byte object <36-00>"). Every test file is compiled with this header first
// (tests/support/CMakeLists.txt), so that every program prints them alike: a printer seen by some
// files only would leave the program with whichever instantiation the linker kept.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdio>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

// Bytes as a string literal: printable ASCII as it is, every other byte as \xHH.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            *out << '\\' << c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            *out << c;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            *out << escaped;
        }
    }
    *out << '"';
}

inline void PrintTo(QChar c, std::ostream *out)
{
    char code[8];
    std::snprintf(code, sizeof code, "%04X", c.unicode());
    *out << '\'' << QString(c).toStdString() << "' (U+" << code << ')';
}
