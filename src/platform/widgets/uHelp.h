#pragma once
// The program's help: HTML pages (topic + ".htm") in the folder "help" beside the program,
// shown by the desktop's browser. Without that folder help stays silent.

#include <QObject>
#include <QString>

class TCustomHelp : public QObject {
    Q_OBJECT
public:
    explicit TCustomHelp(QObject *owner = nullptr);

    // Opens the page topic + ".htm" of the help folder. Returns 1 when the desktop took the
    // page, 0 when there is no help folder, the topic is not a plain page name, or the
    // desktop's opener is missing or refused it (which the user is told, OpenDesktopUrl).
    int HelpTopic(const QString &topic);

protected:
    QString m_helpFolder; // empty until a help folder was found
};

class THelp : public TCustomHelp {
    Q_OBJECT
public:
    explicit THelp(QObject *owner = nullptr);

    // The name stands for the program's help file; only its name part counts, and the
    // pages are looked for in the help folder beside the program (then in the per-user
    // data folder), never in the name's own folder. Without a help folder nothing changes.
    void setChmFile(const QString &fileName);
    // The help folder in use, empty when there is none.
    QString ChmFile() const { return m_helpFolder; }
};

inline constexpr const char *HelpFolderName = "help";

// The help object of the main window, through which every screen's help button shows its
// topic. Without one ShowHelpTopic returns 0.
void SetProgramHelp(TCustomHelp *help);
TCustomHelp *ProgramHelp();
int ShowHelpTopic(const QString &topic);
