#include "MailAttachmentFolder.h"

#include "AtomicFileWriter.h"

#include <QByteArrayList>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const NoteName = ".k730mail";
const QByteArray NoteTitle = QByteArrayLiteral("K730 mail attachment");
// QTemporaryDir puts six letters or digits for the Xs.
const char *const FolderPattern = "k730mail-XXXXXX";
const char *const FolderFilter = "k730mail-??????";

// What /proc/<pid>/stat says of a process that runs; nothing (an empty start time) of one that
// is not there, or has ended and waits only for its parent to take its exit status.
struct ProcessStat {
    qint64 session = 0;
    QByteArray startTime; // clock ticks since the boot: with the id, names the process for good
};

ProcessStat ReadProcessStat(qint64 pid)
{
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int handle = ::open(path, O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return {};
    char buffer[2048];
    const ssize_t size = ::read(handle, buffer, sizeof buffer);
    ::close(handle);
    if (size <= 0)
        return {};
    // The command name, in parentheses, may hold blanks and parentheses of its own.
    const QByteArray line(buffer, size);
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    // From the state on: field n of the line is [n - 3].
    const QByteArrayList fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return {};
    return {fields[3].toLongLong(), fields[19]};
}

QByteArray BootId()
{
    static const QByteArray id = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    return id;
}

// The note of a folder, as far as it can be read.
struct FolderNote {
    QByteArray boot;
    qint64 owner = 0;
    QByteArray ownerStart;
    std::optional<qint64> session; // 0: its mail program was being started
};

std::optional<FolderNote> ParseNote(const QByteArray &text)
{
    const QByteArrayList lines = text.split('\n');
    if (lines.value(0) != NoteTitle)
        return std::nullopt;
    FolderNote note;
    for (const QByteArray &line : lines.mid(1)) {
        const QByteArrayList words = line.split(' ');
        if (words.size() == 2 && words[0] == "boot")
            note.boot = words[1];
        else if (words.size() == 3 && words[0] == "owner") {
            note.owner = words[1].toLongLong();
            note.ownerStart = words[2];
        }
        else if (words.size() == 2 && words[0] == "mail")
            note.session = words[1].toLongLong();
    }
    if (note.owner <= 0 || note.ownerStart.isEmpty())
        return std::nullopt;
    return note;
}

bool IsOwnEntry(const QByteArray &path, mode_t type)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0 && (info.st_mode & S_IFMT) == type && info.st_uid == ::geteuid();
}

// The note of a folder that is ours (a folder, not a link, with a note that is a file of ours).
std::optional<FolderNote> OwnFolderNote(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray notePath = path + '/' + NoteName;
    if (!IsOwnEntry(path, S_IFDIR) || !IsOwnEntry(notePath, S_IFREG))
        return std::nullopt;
    QFile file(QFile::decodeName(notePath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseNote(file.read(4096));
}

bool MayRemove(const FolderNote &note)
{
    // Whatever ran in an earlier boot has ended.
    if (note.boot != BootId())
        return true;
    if (ReadProcessStat(note.owner).startTime == note.ownerStart)
        return false;
    // A mail program being started when its program ended may run: there is no telling.
    if (note.session == 0)
        return false;
    return !SessionHasProcesses(note.session.value_or(0));
}

} // namespace

std::shared_ptr<TMailAttachmentFolder> TMailAttachmentFolder::Create(QString *error)
{
    QTemporaryDir dir(QDir::temp().filePath(QString::fromLatin1(FolderPattern)));
    if (!dir.isValid()) {
        if (error)
            *error = dir.errorString();
        return nullptr;
    }
    dir.setAutoRemove(false);
    std::shared_ptr<TMailAttachmentFolder> folder(new TMailAttachmentFolder(dir.path()));
    if (!folder->writeNote()) {
        if (error)
            *error = QStringLiteral("its note could not be written");
        return nullptr;
    }
    return folder;
}

TMailAttachmentFolder::TMailAttachmentFolder(QString path)
    : m_path(std::move(path))
{
}

TMailAttachmentFolder::~TMailAttachmentFolder()
{
    if (!mailProgramRuns())
        QDir(m_path).removeRecursively();
}

QString TMailAttachmentFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

void TMailAttachmentFolder::noteMailProgram(qint64 session)
{
    m_session = session;
    // A note that cannot be written costs only the later start's removal.
    writeNote();
}

bool TMailAttachmentFolder::mailProgramRuns() const
{
    return m_session == 0 || SessionHasProcesses(m_session);
}

bool TMailAttachmentFolder::writeNote() const
{
    const ProcessStat self = ReadProcessStat(::getpid());
    if (self.startTime.isEmpty())
        return false;
    QByteArray text = NoteTitle + "\nboot " + BootId() + "\nowner " + QByteArray::number(::getpid()) + ' '
                      + self.startTime + '\n';
    if (m_session >= 0)
        text += "mail " + QByteArray::number(m_session) + '\n';
    return WriteFileAtomically(filePath(QString::fromLatin1(NoteName)), text);
}

int RemoveLeftMailAttachmentFolders()
{
    const QDir temp = QDir::temp();
    int removed = 0;
    for (const QString &name : temp.entryList({QString::fromLatin1(FolderFilter)},
                                              QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString folder = temp.filePath(name);
        const std::optional<FolderNote> note = OwnFolderNote(folder);
        if (note && MayRemove(*note) && QDir(folder).removeRecursively())
            ++removed;
    }
    return removed;
}

bool SessionHasProcesses(qint64 session, qint64 *hint)
{
    if (session <= 0)
        return false;
    // Its leader, then the one seen last, before every process is looked at.
    for (const qint64 known : {session, hint ? *hint : 0}) {
        if (known > 0 && ReadProcessStat(known).session == session)
            return true;
    }
    DIR *processes = ::opendir("/proc");
    if (!processes)
        return true; // no telling: as if it ran on
    bool found = false;
    while (const dirent *entry = ::readdir(processes)) {
        char *end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || ReadProcessStat(pid).session != session)
            continue;
        if (hint)
            *hint = pid;
        found = true;
        break;
    }
    ::closedir(processes);
    return found;
}
