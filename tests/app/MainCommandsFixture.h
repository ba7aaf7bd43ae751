#pragma once
// Tests of the main window's drive and file commands: the link fixture of the transfer
// tests (simulated drive, Communication Setup, hooks), the commands with a window stand-in
// that counts what it was asked, and the file dialogs answered by the test.

#include "../comm/widgets/CommWindowsFixture.h"
#include "DriveParameters.h"
#include "MainCommands.h"
#include "SaveFileDialog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Program setting and transfer (drive) column of a parameter.
inline Currency Program(int n)
{
    return ParameterColumnValue(ParameterList, n, ValueColumn, false);
}
inline Currency Transfer(int n)
{
    return ParameterColumnValue(ParameterList, n, 7, false);
}

class MainCommandsTest : public CommWindowTest {
protected:
    MainCommandsTest() { QStandardPaths::setTestModeEnabled(true); }

    void SetUp() override
    {
        CommWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        ProjectModified = false;
        CurrentFileName.clear();
        RememberDialogFolder({});
        OptionStandardSoftware = false;
        OptionOverviewAfterRead = false;
        OptionOverviewAfterLoad = false;
        OptionUserInfoAfterLoad = false;
        BusyCount = 0;
        // The selection the program starts with (software 1870).
        FlashIndex = 6;
        SelectedSoftwareVersion = 1870;
        BuildDriveTables(RebuildMode);
        TMainWindowAccess access;
        access.updateStatusBar = [this] { ++window.statusBar; };
        access.communicationSetup = [this] {
            ++window.setupShown;
            if (setupOpensLink)
                setup->open_communications();
        };
        access.refreshProgramOverview = [this] { ++window.overviewRefreshed; };
        access.showDriveComparison = [this] { ++window.comparisonShown; };
        access.showParameterPage = [this] { ++window.parameterPage; };
        access.showWelcomePage = [this] { ++window.welcomePage; };
        access.programMemoryOverview = [this] { ++window.memoryOverview; };
        access.setCaption = [this](const QString &caption) { window.caption = caption; };
        access.driveSelection = [this] {
            ++window.selectionShown;
            return false;
        };
        access.showProjectInformation = [this] { ++window.projectInfoShown; };
        commands.setAccess(access);
    }
    void TearDown() override
    {
        BusyCount = 0;
        ProjectModified = false;
        CurrentFileName.clear();
        CommWindowTest::TearDown();
    }

    // The simulator, the link to it chosen; a drive that answers does so within a time-out that a
    // loaded machine does not outlast (a test of a silent drive gives a short one).
    void StartDrive(Transport transport, const QStringList &extraArgs = {}, int responseEntry = PatientResponseEntry)
    {
        CommWindowTest::StartDrive(transport, extraArgs, responseEntry);
    }

    QString FilePath(const QString &name) const { return files.filePath(name); }

    // The parameter "Acceleration Time 1" (one register, one decimal).
    static int Acceleration() { return ParameterTitled(QStringLiteral("Acceleration Time 1")); }

    // Writes a project of the current settings without questions.
    QString SavedProject(const QString &name)
    {
        ScopedSaveFileAnswerer save;
        const QString path = FilePath(name);
        save.answer(path);
        answers.answer(MessageButton::No); // project information
        EXPECT_TRUE(commands.SaveProjectAs());
        return path;
    }

    // Saves the project as `name`, the project information dialog first (a test acts on it).
    QString SavedWithInformation(const QString &name)
    {
        answers.answer(MessageButton::Yes); // change the project information before saving
        ScopedSaveFileAnswerer save;
        const QString path = FilePath(name);
        save.answer(path);
        EXPECT_TRUE(commands.SaveProjectAs());
        return path;
    }

    struct Window {
        int statusBar = 0, setupShown = 0, overviewRefreshed = 0, comparisonShown = 0, parameterPage = 0,
            welcomePage = 0, memoryOverview = 0, selectionShown = 0, projectInfoShown = 0;
        QString caption;
    } window;
    bool setupOpensLink = true;
    // No file dialog ever shows: unanswered questions are cancelled.
    ScopedSaveFileAnswerer noSaveDialog;
    ScopedOpenFileAnswerer noOpenDialog;
    QTemporaryDir files;
    TMainCommands commands;
};
