#pragma once
// Shared helpers of the tests.

#include "QtValuePrinting.h"

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

// How long a test waits for a condition before it gives up. Tests wait on conditions, never on
// time spans: this only bounds a wait that will not end, and is long enough for a machine that
// runs many test programs on one core.
inline constexpr int LoadedMachineWaitMs = 60000;

// Handles events until done() holds (checked every few milliseconds) or timeoutMs has passed;
// whether it holds.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = LoadedMachineWaitMs);

// "01 03 00 00" or "01030000" -> bytes.
QByteArray HexBytes(const char *hex);
// bytes -> "01 03 00 00" (upper-case, single blanks).
QString ToHex(const QByteArray &bytes);
// How long a command-line tool may take: three times a condition's wait, since one pdftotext
// beside many test programs and a build on every core has been seen to need most of a minute.
inline constexpr int ToolRunLimitMs = 3 * LoadedMachineWaitMs;
// Standard output of a command-line program (pdftotext, unzip, ...); empty when it fails. One
// that cannot be started or does not finish within timeoutMs fails the test with its name (and
// is ended), so that a slow tool is never read as an empty report.
QByteArray RunTool(const QString &program, const QStringList &arguments, int timeoutMs = ToolRunLimitMs);

// The whole content of a file; "<missing>" when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
// Creates or replaces the file with exactly these bytes; false when that fails.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);
// A stand-in mail program written into folder: it puts each of its arguments on a line of
// folder/args.txt and exits with exitCode. Returns its path (empty when it could not be written).
QString WriteFakeMailProgram(const QString &folder, int exitCode = 0);

// A loopback TCP port that was free a moment ago: nothing listens there.
quint16 UnusedLoopbackPort();

// Settings a test or benchmark starts the program with, written into the settings folder given
// (empty: the store's current one): the update check at start is off, so that no start looks
// the update server up beyond the machine.
void WriteTestStartSettings(const QString &settingsFolder = QString());

// Set-up every test program runs first: ignores SIGPIPE and gives the process a home folder of
// its own (removed at exit).
void PrepareTestProcess();
