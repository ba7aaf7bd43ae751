#pragma once
// The event log "K730LOG.TXT" that the Status and Fault Diagnoses screen keeps from one run
// of the program to the next: 8-bit text with CR LF line ends. It lives in the per-user data
// folder; an older one beside the program is read while the per-user one is missing. It is
// written back only when it was read or created whole, so a log that could not be read is
// never replaced by an empty or partial one.

#include <QDate>
#include <QString>
#include <QStringList>

inline constexpr const char *EventLogFileName = "K730LOG.TXT";
// A longer file is not a log this program wrote: it is left alone.
inline constexpr qint64 MaxEventLogBytes = 16 * 1024 * 1024;

// "K730 Event Log", "File Date: " + the date in the short date format.
QStringList NewEventLogLines(const QDate &today);

// Reads an event log; false with an error text when it cannot be read whole.
bool ReadEventLogFile(const QString &fileName, QStringList &lines, QString *error);

class TEventLog {
public:
    // Loads fileName; when it does not exist, legacyFileName (when given and existing);
    // when neither exists, the two header lines of a new log, written to fileName at once.
    // False with an error text when a file exists but cannot be read (nothing is loaded and
    // nothing will be written back) or when the new log could not be written (its lines
    // are kept and written back at the next save).
    bool open(const QString &fileName, const QString &legacyFileName, const QDate &today, QString *error = nullptr);
    // Writes the lines to the file of open. Refused (false, nothing written) unless the log
    // was read or created whole.
    bool save(QString *error = nullptr) const;

    const QStringList &lines() const { return m_lines; }
    bool isWhole() const { return m_whole; }
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    QStringList m_lines;
    bool m_whole = false;
};
