#pragma once
// The one way the program writes a file: the new content goes to a temporary file beside
// the target, is written, flushed, checked and synced to disk, and only then renamed over
// the target. A reader therefore finds the old file or the whole new one, never a cut-off
// mix, whatever happens on the way (full disk, file-size limit, crash, power cut).
//
// Failure contract (every routine of this unit): false means the target is exactly as it
// was before (or still missing) and the temporary file is gone; errorString() then names
// the file and the reason. A write that fails, or is short, makes every later step fail,
// so a caller may check only the final flushAndCommit().
//
// The temporary file is named "." + target name + "." + 6 letters or digits + ".k730-tmp".
// Such files left behind by an interrupted save are removed by the next save of that target.

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString &fileName);
    ~AtomicFileWriter(); // without a successful flushAndCommit() the write is cancelled
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Creates the temporary file. False when the folder is missing or not writable, or the
    // file is write-protected. A link as target is followed: the file it points to is
    // replaced, the link stays.
    bool open();
    // The temporary file while open (nullptr otherwise). Writes through it are checked like
    // write(); a device that seeks back and overwrites is fine.
    QIODevice *device();
    // Appends bytes; false (and every later step fails) when the write fails or is short.
    bool write(QByteArrayView bytes);
    // Flushes and checks the temporary file (every write complete, no device error, synced
    // to disk, its size as written), then renames it over the target. False when anything
    // failed or the write was cancelled; the target is then untouched.
    bool flushAndCommit();
    // Ends the write without touching the target.
    void cancel();

    bool isOpen() const;
    // A write or a step has failed since open(); flushAndCommit() will return false.
    bool hasFailed() const;
    QString fileName() const;
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The whole content in one call; the contract above.
bool WriteFileAtomically(const QString &fileName, QByteArrayView content, QString *errorString = nullptr);
// The content written by a callback onto the temporary file; a callback that returns false
// cancels the save (the target stays).
bool WriteFileAtomically(const QString &fileName, const std::function<bool(QIODevice &device)> &writeContent,
                         QString *errorString = nullptr);

// The check before a commit, for a file that another writer renames into place (QSettings
// commits its file once the format's write function returns true): flushes the buffer and
// syncs the file to disk. False, with the reason, when either fails or the file has an error.
bool FlushAndSyncFile(QFileDevice &file, QString *errorString = nullptr);

// Removes the temporary files that interrupted saves of fileName left beside it (see above);
// open() calls it. Returns how many were removed.
int RemoveStrayTemporaryFiles(const QString &fileName);
