#pragma once
// What every fuzz target shares: a Qt core application, no windows and no output (messages
// are answered with their default button, as a user pressing Enter would; Qt's warnings are
// dropped), and the input handed to readers that open files by name.

#include <QString>

#include <cstddef>
#include <cstdint>

// Call at every input: sets up once per process, and then calls once (when given), e.g. to
// build the drive model's tables.
void FuzzSetUp(void (*once)() = nullptr);
// A private folder for the target's files, removed at exit.
QString FuzzFolder();
// Writes the input to FuzzFolder() + "/" + name and returns that path.
QString FuzzInputFile(const uint8_t *data, size_t size, const QString &name);
// Ends the process with a message when a property the target checks does not hold (libFuzzer
// then keeps the input as a finding).
void FuzzCheck(bool holds, const char *property);
