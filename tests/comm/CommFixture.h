#pragma once
// Tests of the drive link, its request methods and the transfer engine, without windows: a
// drive simulator, a settings store in a temporary folder, the drive model of the default
// drive, the program's link (TDriveLink) and the link services that record what the link
// asks of the layers above it (buttons, status bar, activity, the error question, progress).

#include "DriveLink.h"
#include "DriveParameters.h"
#include "DriveSim.h"
#include "DriveSize.h"
#include "LinkView.h"
#include "Messages.h"
#include "TemporarySettingsStore.h"
#include "TransferProgress.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

using Transport = DriveSimOptions::Transport;

// One request of the simulator's log: function, first register and register count.
struct LoggedRequest {
    int function = 0;
    int first = 0;
    int count = 0;
    int value = -1; // the first written value of a function-16 request
    int transaction = -1; // Modbus TCP: the transaction identifier, the same in every attempt
};

inline LoggedRequest ParseLogged(const QString &line, Transport transport)
{
    const QStringList bytes = line.split(' ', Qt::SkipEmptyParts);
    const int pdu = transport == Transport::Tcp ? 7 : 1;
    const auto at = [&](int i) { return i < bytes.size() ? bytes[i].toInt(nullptr, 16) : 0; };
    LoggedRequest request{at(pdu), at(pdu + 1) * 256 + at(pdu + 2), at(pdu + 3) * 256 + at(pdu + 4)};
    if (request.function == 16)
        request.value = at(pdu + 6) * 256 + at(pdu + 7);
    if (transport == Transport::Tcp)
        request.transaction = at(0) * 256 + at(1);
    return request;
}

// What the "Data Transfer" window was told, as the transfers tell it.
class RecordedProgress : public TTransferProgress {
public:
    void SetStatusMinMax(uint16_t max1) override { maximum = max1; }
    void SetBar(uint16_t bar1) override { bar = bar1; }
    void SetInfo(const QString &inf) override { info = inf; }
    void ShowWindow() override
    {
        shown = true;
        ++shows;
    }
    void HideWindow() override { shown = false; }

    bool shown = false;
    int shows = 0;
    uint16_t maximum = 0;
    uint16_t bar = 0;
    QString info;
};

// The answers to "Error Detected", as its buttons give them.
enum class ErrorAnswer { Abort, Retry, Ignore };

class CommTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(storeDir.isValid());
        InitializeDriveModel();
        DriveAddress = 1;
        DriveOnline = false;
        OptionIgnoreCommErrors = false;
        OptionCheckLimitsOnRead = false;
        TransferAborted = false;
        TLinkServices services;
        services.setMainOnlineButton = [this](const TOnlineButtonState &state) { mainButton = state; };
        services.updateStatusBar = [this] { ++statusBarUpdates; };
        services.logActivity = [this](const QString &text) { activity << text; };
        services.askError = [this](const QString &text, bool allowIgnore) {
            errorQuestions << text;
            errorIgnoreAllowed.push_back(allowIgnore);
            const ErrorAnswer answer = errorAnswers.empty() ? ErrorAnswer::Abort : errorAnswers.front();
            if (!errorAnswers.empty())
                errorAnswers.pop_front();
            ErrorRetry = answer == ErrorAnswer::Retry;
            ErrorIgnore = answer == ErrorAnswer::Ignore;
        };
        services.transferProgress = &progress;
        previousServices = InstallLinkServices(services);
    }

    void TearDown() override
    {
        HideStatusWindow();
        link.CloseLink();
        DriveOnline = false;
        InstallLinkServices(previousServices);
        FreeDriveTables();
        sim.stop();
        TransferAborted = false;
        OptionIgnoreCommErrors = false;
        OptionCheckLimitsOnRead = false;
    }

    // Starts the simulator and chooses the link to it; responseEntry is in units of 10 ms.
    void StartDrive(Transport transport, const QStringList &extraArgs = {}, int responseEntry = 30,
                    bool wireTime = false)
    {
        this->transport = transport;
        DriveSimOptions options;
        options.transport = transport;
        options.extraArgs = extraArgs;
        options.wireTime = wireTime;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        ChooseLink(responseEntry);
    }

    // The link to the simulator as the Communication Setup describes it.
    void ChooseLink(int responseEntry)
    {
        choice = TLinkChoice();
        if (transport == Transport::RtuSerial) {
            SetLinkChoicePort(choice, sim.serialPort(), 0);
            choice.baudText = QStringLiteral("19200");
            choice.parityText = CommSettings::ParityItems.first();
            choice.stopBitsText = CommSettings::StopBitsItems.first();
            choice.transmitDelayText = QStringLiteral("0");
            choice.responseText = QString::number(responseEntry);
        } else {
            choice.ethernet = true;
            choice.tcpMediumText = CommSettings::TcpMediumItems.value(transport == Transport::Tcp ? 0 : 1);
            choice.ipAddress = QStringLiteral("127.0.0.1");
            choice.tcpPortText = QString::number(sim.port());
            choice.transmitDelayIpText = QStringLiteral("0");
            choice.responseDelayIpText = QString::number(responseEntry);
        }
    }

    // Keeps a TCP link to 127.0.0.1 in the settings the Communication Setup stores (medium 0
    // Modbus TCP, 1 RTU frames over TCP), at the simulator's port unless another is given.
    void StoreTcpLink(int tcpMedium, int responseEntry, int port = -1)
    {
        using namespace CommSettings;
        TReg store;
        store.setPath(Path);
        store.WriteInteger(Section, Integers[Medium], 1);
        store.WriteInteger(Section, Integers[TcpMedium], tcpMedium);
        store.WriteString(Section, CommSettings::TcpHost, QStringLiteral("127.0.0.1"));
        store.WriteInteger(Section, Integers[CommSettings::TcpPort], port < 0 ? int(sim.port()) : port);
        store.WriteInteger(Section, Integers[TcpRequestDelay], 0);
        store.WriteInteger(Section, Integers[TcpResponseTimeout], responseEntry);
    }

    void GoOnline()
    {
        link.OpenLink(choice);
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
    }
    // Opens the link again with another answer time-out (as a user changing it in the
    // Communication Setup); the request log starts empty.
    void GoOnlineWithResponse(int responseEntry)
    {
        ChooseLink(responseEntry);
        GoOnline();
    }

    void Command(const QString &line)
    {
        const QString reply = sim.command(line);
        ASSERT_TRUE(reply.startsWith("OK")) << line.toStdString() << " -> " << reply.toStdString();
    }

    QList<LoggedRequest> Requests() const
    {
        QList<LoggedRequest> requests;
        for (const QString &line : sim.requestLog())
            requests.append(ParseLogged(line, transport));
        return requests;
    }

    // The log from its entry `from` on, each request once however many attempts it took (an
    // answer late on a loaded machine costs a second attempt of the same request). Told apart on Modbus TCP only: there every attempt carries its request's
    // transaction identifier; the other framings' attempts are all listed.
    QList<LoggedRequest> DistinctRequests(qsizetype from = 0) const
    {
        const QStringList log = sim.requestLog();
        QList<LoggedRequest> requests;
        for (qsizetype i = std::min(from, log.size()); i < log.size(); ++i) {
            const LoggedRequest request = ParseLogged(log[i], transport);
            if (request.transaction < 0 || requests.isEmpty() || requests.last().transaction != request.transaction)
                requests.append(request);
        }
        return requests;
    }

    // Parameter number of a display id ("09-00").
    static int Parameter(const QString &id) { return ParameterNumbered(id); }

    static QList<int64_t> ProgramColumn()
    {
        QList<int64_t> values;
        for (int n = 1; n <= ParameterCount; ++n)
            values.append(ParameterList[n]->Value_Index[ValueColumn].raw);
        return values;
    }

    TemporarySettingsStore storeDir;
    ScopedMessageAnswerer answers;
    DriveSim sim;
    Transport transport = Transport::Tcp;
    TDriveLink link;
    TLinkChoice choice;
    TLinkServices previousServices;
    RecordedProgress progress;
    std::optional<TOnlineButtonState> mainButton;
    int statusBarUpdates = 0;
    QStringList activity;
    // "Error Detected": what it was asked and how it answers (Abort once these run out).
    QStringList errorQuestions;
    std::vector<bool> errorIgnoreAllowed;
    std::deque<ErrorAnswer> errorAnswers;
};

// Names the transport of a parameterised link test.
inline std::string TransportName(const ::testing::TestParamInfo<Transport> &info)
{
    switch (info.param) {
    case Transport::Tcp: return "ModbusTcp";
    case Transport::RtuOverTcp: return "RtuOverTcp";
    case Transport::RtuSerial: return "RtuSerial";
    }
    return "Unknown";
}
