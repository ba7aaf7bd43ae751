// The main window's drive commands against the simulated drive: read all, write all,
// compare, backup, factory reset and restore defaults, with their online checks.
#include "MainCommandsFixture.h"
#include "InitF.h"
#include "TestSupport.h"

#include <QRadioButton>

namespace {

// Every parameter of the last read holds the drive's register in its program setting.
void ExpectProgramEqualsDrive(DriveSim &drive)
{
    // Asserted so that an empty read cannot pass this check with nothing compared.
    ASSERT_FALSE(TransferIndexList.isEmpty());
    for (uint16_t n : TransferIndexList) {
        // Skipped, because the check below compares one register word per parameter.
        if (IsMultiRegisterParameter(ParameterList, n))
            continue;
        // Each parameter's program value is converted back to its register word and compared with
        // the simulator's register at PRMADDR.
        EXPECT_EQ(ParameterRegisterWord(ParameterList, n, ValueColumn), drive.reg(1, ParameterList[n]->PRMADDR))
            << ParameterList[n]->Title.toStdString();
    }
}

// Titles of the parameters whose program setting differs from the drive's, among the
// settings a project carries (the drive's own identity values are only shown).
QStringList DifferingParameters()
{
    QStringList titles;
    for (uint16_t n : TransferIndexList) {
        // Monitor-only parameters are left out. Each remaining parameter compares the program
        // column with the transfer column filled by compare.
        if (!ParameterList[n]->MONITOR_ONLY && Program(n) != Transfer(n))
            titles << ParameterList[n]->Title;
    }
    return titles;
}

} // namespace

TEST_F(MainCommandsTest, ReadSaveOpenWriteAndCompareEndToEnd)
{
    StartDrive(Transport::Tcp);
    const int accel = Acceleration();
    Command(QStringLiteral("set 1 %1 234").arg(ParameterList[accel]->PRMADDR));

    // Offline: the Communication Setup command opens the link to the simulator.
    commands.Readsettingsfromdrive1Click();
    // Read while offline first shows the Communication Setup once. That opens the link to the
    // simulator, and the read then goes ahead.
    ASSERT_TRUE(DriveOnline);
    EXPECT_EQ(window.setupShown, 1);
    // The register was set to 234, and it reads back as 23.4, one decimal place.
    EXPECT_EQ(Program(accel), Currency::fromDouble(23.4));
    ExpectProgramEqualsDrive(sim);
    EXPECT_EQ(window.overviewRefreshed, 1);
    EXPECT_TRUE(activity.contains(QStringLiteral("Read settings from K730, address: 1")));

    // One parameter changed in the program and written.
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(12.5));
    answers.answer(MessageButton::Yes); // change the drive's value?
    // Yes answers the question before writing. 12.5 goes out as 125 in the parameter's register.
    ASSERT_TRUE(TransmitSingleParameter(ParameterList, accel, ValueColumn)) << answers.texts().join('|').toStdString();
    EXPECT_EQ(sim.reg(1, ParameterList[accel]->PRMADDR), 125);

    // Saved, changed, opened again: the saved value returns.
    const QString project = SavedProject(QStringLiteral("pump.K730Proj"));
    // Saving clears the modified flag. The value set next must not survive OpenFile.
    EXPECT_FALSE(ProjectModified);
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(40));
    EXPECT_TRUE(commands.OpenFile(project));
    EXPECT_EQ(Program(accel), Currency::fromDouble(12.5));
    EXPECT_EQ(CurrentFileName, project);

    // Written to a second drive and compared: no differences.
    DriveSim second;
    // A second simulator on its own port. The setup's fixed port is pointed at it before the link
    // is reopened.
    ASSERT_TRUE(second.start({})) << second.errorText().toStdString();
    setup->Close_Communications();
    setup->FixedPort502->setText(QString::number(second.port()));
    setup->open_communications();
    ASSERT_TRUE(DriveOnline);
    // Every question of write-all is answered Yes.
    answers.answerWith([](const MessageRequest &) { return MessageButton::Yes; });
    commands.Writesettingstodrive1Click();
    EXPECT_EQ(second.reg(1, ParameterList[accel]->PRMADDR), 125);
    ExpectProgramEqualsDrive(second);

    // Compare shows the comparison, switches the overview to filter mode 2, and should find no
    // differing setting right after the write.
    commands.Programsettingstodrive1Click();
    EXPECT_EQ(window.comparisonShown, 1);
    EXPECT_EQ(OverviewFilterMode, 2);
    EXPECT_EQ(DifferingParameters().join(", ").toStdString(), "");
    setup->Close_Communications();
    second.stop();
}

TEST_F(MainCommandsTest, OfflineCommandsEndWithTheirMessage)
{
    // The setup dialog is shown but opens no link. Each command therefore ends with its own
    // offline message, and two commands show the setup twice.
    setupOpensLink = false;
    const struct {
        std::function<void(TMainCommands &)> command;
        const char *message;
    } cases[] = {
        {&TMainCommands::Readsettingsfromdrive1Click,
         "You are currently offline, please go online to read all parameters from the K730."},
        {&TMainCommands::Programsettingstodrive1Click,
         "You are currently offline, please go online to compare K730 parameters."},
    };
    for (const auto &c : cases) {
        answers.clear();
        c.command(commands);
        EXPECT_EQ(answers.texts().join('|').toStdString(), c.message);
    }
    EXPECT_EQ(window.setupShown, 2);
    EXPECT_EQ(BusyCount, 0);

    // Write all opens the stored link without the dialog: here one to a drive that is gone.
    StartDrive(Transport::Tcp);
    sim.stop();
    setup->Save_Baud();
    answers.clear();
    commands.Writesettingstodrive1Click();
    ASSERT_FALSE(answers.texts().isEmpty());
    EXPECT_EQ(answers.texts().last(),
              QStringLiteral("You are currently offline, please go online to write the parameters to the K730."));
    EXPECT_EQ(window.setupShown, 2);
}

TEST_F(MainCommandsTest, ASilentDriveCannotBeReadNorWritten)
{
    StartDrive(Transport::Tcp, {}, 10);
    GoOnline();
    Command(QStringLiteral("fault silent"));
    // The read still reports "Unable to communicate" with this option set, and so does the write
    // after Yes to the overwrite question.
    OptionIgnoreCommErrors = true;
    commands.Readsettingsfromdrive1Click();
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Unable to communicate with the K730.")));
    answers.clear();
    answers.answer(MessageButton::Yes); // overwrite
    EXPECT_FALSE(commands.WriteSettingsToDrive());
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Unable to communicate with the K730.")));
}

TEST_F(MainCommandsTest, WriteAbortedAtTheQuestionSendsNothing)
{
    StartDrive(Transport::Tcp);
    GoOnline();
    // Abort at the overwrite question ends the write before any request is sent.
    answers.answer(MessageButton::Abort);
    EXPECT_FALSE(commands.WriteSettingsToDrive());
    EXPECT_EQ(answers.texts(), QStringList{"Overwrite K730 settings?"});
    EXPECT_TRUE(sim.requestLog().isEmpty());
}

TEST_F(MainCommandsTest, ASoftwareMismatchWritesNothing)
{
    // The drive reports software 1860, which differs from the version the program has selected.
    // The write stops with the mismatch message.
    StartDrive(Transport::Tcp, {QStringLiteral("--node"), QStringLiteral("1:1205:1860")});
    GoOnline();
    ASSERT_NE(SelectedSoftwareVersion, 0);
    ASSERT_NE(SelectedSoftwareVersion, 1860);
    answers.answer(MessageButton::Yes);
    EXPECT_FALSE(commands.WriteSettingsToDrive());
    EXPECT_EQ(answers.texts().last(),
              QStringLiteral("Software Version does not match active Software Version selected in program.\r\r"
                             "To download parameters to the K730 the Software Version has to match."));
    // Function 3 is the Modbus read of holding registers. Only reads are allowed in the log, so no
    // write request went out.
    for (const LoggedRequest &request : Requests())
        EXPECT_EQ(request.function, 3);
}

TEST_F(MainCommandsTest, CompareLeavesTheProgramSettings)
{
    StartDrive(Transport::Tcp);
    GoOnline();
    const int accel = Acceleration();
    commands.Readsettingsfromdrive1Click();
    // Compare fills the transfer column from the drive and leaves the program column at 33.3. That
    // is the one difference found, and the project stays modified.
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(33.3));
    commands.Programsettingstodrive1Click();
    EXPECT_EQ(Program(accel), Currency::fromDouble(33.3));
    EXPECT_NE(Transfer(accel), Currency::fromDouble(33.3));
    EXPECT_EQ(DifferingParameters(), QStringList{"Acceleration Time 1"});
    EXPECT_TRUE(ProjectModified);
}

TEST_F(MainCommandsTest, ACommandIsRefusedWhileAnotherCommandRuns)
{
    StartDrive(Transport::Tcp);
    GoOnline();
    // All four commands are refused with LinkBusyText, nothing is sent, and the refusals leave
    // BusyCount at 1.
    BusyCount = 1; // another command or window the user started holds the link
    commands.Readsettingsfromdrive1Click();
    commands.Writesettingstodrive1Click();
    commands.Programsettingstodrive1Click();
    commands.InitializeDriveClick();
    EXPECT_TRUE(sim.requestLog().isEmpty());
    // Refused with the reason, not silently.
    EXPECT_EQ(answers.texts(), QStringList(4, LinkBusyText()));
    EXPECT_EQ(BusyCount, 1);
}

TEST_F(MainCommandsTest, FactoryResetWritesTheCodeAndReadsAllAgain)
{
    StartDrive(Transport::RtuOverTcp);
    GoOnline();
    // The initialize dialog is answered by checking S3 and accepting. The next question is then
    // answered Yes.
    WhenModal<TInitMode>([](TInitMode *dialog) {
        dialog->S3->setChecked(true);
        dialog->AcceptButtonClick();
    });
    answers.answer(MessageButton::Yes); // "Initialize to factory setting (50Hz)?"
    commands.InitializeDriveClick();
    const QStringList log = sim.requestLog();
    // The reset's write request is looked up in the log as a frame text. Every request after it is
    // checked next.
    const qsizetype reset = log.indexOf(QStringLiteral("01 10 0D 08 00 01 02 04 7E F9 38"));
    ASSERT_GE(reset, 0) << log.join('\n').toStdString();
    // After the reset: the drive's model and version, then the parameters.
    int reads = 0;
    // Reads (function 3) after the reset are counted. More than 10 shows that the model, the
    // version and then every parameter were read again.
    for (qsizetype i = reset + 1; i < log.size(); ++i)
        reads += ParseLogged(log[i], transport).function == 3;
    EXPECT_GT(reads, 10);
    EXPECT_TRUE(activity.contains(QStringLiteral("Read settings from K730, address: 1")));
}

TEST_F(MainCommandsTest, FactoryResetOfflineOffersTheLinkOnly)
{
    // Yes to going online only shows the setup, which opens no link here, so nothing more is
    // asked.
    setupOpensLink = false;
    answers.answer(MessageButton::Yes);
    commands.InitializeDriveClick();
    EXPECT_EQ(answers.texts(), QStringList{"You are currently OFFLINE!, would you like to go ONLINE?"});
    EXPECT_EQ(window.setupShown, 1);
}

TEST_F(MainCommandsTest, RestoreDefaults)
{
    const int accel = Acceleration();
    // The default is captured before the change. The offline restore must bring it back without
    // offering a write.
    const Currency defaultValue = Program(accel);
    SetParameterValue(ParameterList, accel, ValueColumn, false, Currency::fromDouble(44.4));

    // Offline: defaults again, no write offered.
    answers.answer(MessageButton::Yes);
    commands.RestoreDefaultClick();
    EXPECT_EQ(answers.texts(), QStringList{"Restore program parameters to factory default values, are you sure?"});
    EXPECT_EQ(Program(accel), defaultValue);

    // Online: the defaults may go to the drive.
    StartDrive(Transport::Tcp);
    GoOnline();
    Command(QStringLiteral("set 1 %1 444").arg(ParameterList[accel]->PRMADDR));
    answers.clear();
    answers.answerWith([](const MessageRequest &) { return MessageButton::Yes; });
    commands.RestoreDefaultClick();
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Would you like to download default parameters to the K730?")));
    // Online, the restore offers the download, and the drive register then holds the default's
    // register word in place of 444.
    EXPECT_EQ(sim.reg(1, ParameterList[accel]->PRMADDR), ParameterRegisterWord(ParameterList, accel, ValueColumn));
}

TEST_F(MainCommandsTest, RestoreDefaultsAsksToSaveUnsavedSettings)
{
    const int accel = Acceleration();
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(44.4));
    ASSERT_TRUE(ProjectModified);
    // Yes to "are you sure", then Abort at the save question. The restore stops and 44.4 stays.
    answers.answer(MessageButton::Yes);   // are you sure
    answers.answer(MessageButton::Abort); // save?
    commands.RestoreDefaultClick();
    EXPECT_EQ(answers.texts().last(), QStringLiteral("Save K730 active parameter settings?"));
    EXPECT_EQ(Program(accel), Currency::fromDouble(44.4));
}

TEST_F(MainCommandsTest, BackupNames)
{
    StartDrive(Transport::Tcp);
    GoOnline();
    const struct {
        const char *typed;
        const char *written;
    } cases[] = {{"BACKUP", "BACKUP.K7B"}, {"pump.K7B", "pump.K7B"}, {"pump.k7b", "pump.k7b.K7B"}};
    for (const auto &c : cases) {
        ProjectModified = false;
        ScopedSaveFileAnswerer save;
        save.answer(FilePath(c.typed));
        answers.answer(MessageButton::No); // project information
        commands.BackupDriveToFile();
        EXPECT_TRUE(QFile::exists(FilePath(c.written))) << c.written;
        ASSERT_EQ(save.requests().size(), 1);
        EXPECT_EQ(save.requests()[0].caption, QStringLiteral("Save K730 Program Files"));
        EXPECT_TRUE(save.requests()[0].suggestedPath.endsWith(QStringLiteral("/BACKUP")));
    }
    // An existing backup is replaced only after OK.
    ScopedSaveFileAnswerer save;
    save.answer(FilePath("BACKUP"));
    answers.clear();
    ProjectModified = false;
    // The file already exists, and Cancel at the overwrite question ends the backup.
    answers.answer(MessageButton::Cancel);
    commands.BackupDriveToFile();
    EXPECT_EQ(answers.texts(), QStringList{"File Already Exists!, Overwrite"});
}

TEST_F(MainCommandsTest, ReadingAnotherDriveTypeOffersToSaveFirst)
{
    StartDrive(Transport::Tcp, {QStringLiteral("--node"), QStringLiteral("1:201:1870")});
    GoOnline();
    const int accel = Acceleration();
    SetParameterValue(ParameterList, accel, ValueColumn, true, Currency::fromDouble(17.5));
    const int modelCode = DriveModelCode;
    ASSERT_NE(modelCode, 201);

    // Yes, then Save As cancelled: nothing is adopted nor read.
    answers.answer(MessageButton::Yes);
    commands.Readsettingsfromdrive1Click();
    EXPECT_EQ(answers.texts(), QStringList{"Save K730 active parameter settings?"});
    EXPECT_EQ(DriveModelCode, modelCode);
    EXPECT_EQ(Program(accel), Currency::fromDouble(17.5));

    answers.clear();
    // No skips saving. The read adopts model 201 and then fills the program from the drive.
    answers.answer(MessageButton::No);
    commands.Readsettingsfromdrive1Click();
    EXPECT_EQ(DriveModelCode, 201);
    ExpectProgramEqualsDrive(sim);
}

TEST_F(MainCommandsTest, ABackupOfAnotherModelHoldsTheDrivesValues)
{
    StartDrive(Transport::Tcp, {QStringLiteral("--node"), QStringLiteral("1:201:1870")});
    GoOnline();
    const int accel = Acceleration();
    Command(QStringLiteral("set 1 %1 234").arg(ParameterList[accel]->PRMADDR));
    ScopedSaveFileAnswerer save;
    save.answer(FilePath("BACKUP"));
    answers.answer(MessageButton::No); // project information
    commands.BackupDriveToFile();
    // The backup adopts the drive's model 201 and its values. The file therefore holds the 23.4
    // read from register value 234.
    EXPECT_EQ(DriveModelCode, 201);
    EXPECT_EQ(Program(accel), Currency::fromDouble(23.4));
    QFile file(FilePath("BACKUP.K7B"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("=23.4;"))) << text.left(600).toStdString();
}
