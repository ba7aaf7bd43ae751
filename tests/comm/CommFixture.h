#pragma once
// Tests of the Communication Setup, the request methods and the transfer engine: a drive
// simulator, a settings store in a temporary folder, the drive model of the default drive,
// the "Communication Setup" instance and the hooks the main window will install.

#include "DriveSim.h"
#include "DriveSize.h"
#include "GaugeTr.h"
#include "LinkView.h"
#include "Messages.h"
#include "Serial.h"
#include "Transmit.h"
#include "VarDrive.h"
#include "uReg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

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
};

inline LoggedRequest ParseLogged(const QString &line, Transport transport)
{
    const QStringList bytes = line.split(' ', Qt::SkipEmptyParts);
    const int pdu = transport == Transport::Tcp ? 7 : 1;
    const auto at = [&](int i) { return i < bytes.size() ? bytes[i].toInt(nullptr, 16) : 0; };
    LoggedRequest request{at(pdu), at(pdu + 1) * 256 + at(pdu + 2), at(pdu + 3) * 256 + at(pdu + 4)};
    if (request.function == 16)
        request.value = at(pdu + 6) * 256 + at(pdu + 7);
    return request;
}

// Answers modal windows of type W as they come: act gets each one once and returns whether
// to wait for another. The polling ends with owner (tests pass their fixture's guard).
template <typename W>
void AnswerModals(QObject *owner, std::function<bool(W *)> act)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(5);
    auto waitingForClose = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, waitingForClose] {
        auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) {
            *waitingForClose = false;
            return;
        }
        if (*waitingForClose)
            return;
        *waitingForClose = true;
        if (!act(window))
            timer->stop();
    });
    timer->start();
}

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
        setup = std::make_unique<TSerialSetup>();
        SetLinkViewHooks({[this](const TOnlineButtonState &state) { mainButton = state; },
                          [this] { ++statusBarUpdates; },
                          [this](const QString &text) { activity << text; }});
    }

    // Modal windows of type W get act once each (see AnswerModals).
    template <typename W>
    void WhenModal(std::function<void(W *)> act)
    {
        AnswerModals<W>(timerOwner.get(), [act](W *window) {
            act(window);
            return false;
        });
    }

    void TearDown() override
    {
        timerOwner.reset();
        HideStatusWindow();
        setup.reset();
        DriveOnline = false;
        SetLinkViewHooks({});
        FreeDriveTables();
        sim.stop();
        TransferAborted = false;
        OptionIgnoreCommErrors = false;
        OptionCheckLimitsOnRead = false;
    }

    // Starts the simulator and fills the form for it; responseEntry is in units of 10 ms.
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

    void ChooseLink(int responseEntry)
    {
        if (transport == Transport::RtuSerial) {
            setup->CommunicationPage->setCurrentWidget(setup->ctsModb);
            setup->ComPort->setCurrentText(sim.serialPort());
            setup->BaudR->setCurrentText(QStringLiteral("19200"));
            setup->Transmit_Delay->setText(QStringLiteral("0"));
            setup->Response->setText(QString::number(responseEntry));
        } else {
            setup->CommunicationPage->setCurrentWidget(setup->ctsModbTcp);
            setup->cboModbTcp_Medm->setCurrentIndex(transport == Transport::Tcp ? 0 : 1);
            setup->IpAddr->setText(QStringLiteral("127.0.0.1"));
            setup->FixedPort502->setText(QString::number(sim.port()));
            setup->Transmit_Delay_Ip->setText(QStringLiteral("0"));
            setup->Response_Delay_Ip->setText(QString::number(responseEntry));
        }
    }

    void GoOnline()
    {
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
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

    // Parameter number of a display id ("09-00").
    static int Parameter(const QString &id)
    {
        for (int n = 1; n <= ParameterCount; ++n) {
            if (ParameterList[n]->PARAMETER_ID == id)
                return n;
        }
        ADD_FAILURE() << "no parameter " << id.toStdString();
        return 0;
    }

    static QList<int64_t> ProgramColumn()
    {
        QList<int64_t> values;
        for (int n = 1; n <= ParameterCount; ++n)
            values.append(ParameterList[n]->Value_Index[ValueColumn].raw);
        return values;
    }

    std::unique_ptr<QObject> timerOwner = std::make_unique<QObject>();
    QTemporaryDir storeDir;
    ScopedSettingsStoreRoot storeRoot{storeDir.path()};
    ScopedMessageAnswerer answers;
    DriveSim sim;
    Transport transport = Transport::Tcp;
    std::unique_ptr<TSerialSetup> setup;
    std::optional<TOnlineButtonState> mainButton;
    int statusBarUpdates = 0;
    QStringList activity;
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
