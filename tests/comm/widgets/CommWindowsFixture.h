#pragma once
// Tests of the link's windows: the core fixture with the windows registered ("Error
// Detected", "Data Transfer", "Scan Results") and the "Communication Setup" made on the
// link, which chooses the link to the simulator through its controls.

#include "../CommFixture.h"
#include "CommWindows.h"
#include "GaugeTr.h"
#include "Serial.h"
#include "TcpLinkEntries.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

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

class CommWindowTest : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        TLinkServices services = LinkServices();
        RegisterCommWindows(services);
        InstallLinkServices(services);
        setup = std::make_unique<TSerialSetup>(link);
    }

    void TearDown() override
    {
        timerOwner.reset();
        setup.reset();
        CommTest::TearDown();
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

    void StartDrive(Transport transport, const QStringList &extraArgs = {}, int responseEntry = 30,
                    bool wireTime = false)
    {
        CommTest::StartDrive(transport, extraArgs, responseEntry, wireTime);
        ChooseLink(responseEntry);
    }

    // The link to the simulator chosen in the Communication Setup's controls.
    void ChooseLink(int responseEntry)
    {
        CommTest::ChooseLink(responseEntry);
        if (transport == Transport::RtuSerial) {
            setup->CommunicationPage->setCurrentWidget(setup->ctsModb);
            setup->ComPort->setCurrentText(sim.serialPort());
            setup->BaudR->setCurrentText(QStringLiteral("19200"));
            setup->Transmit_Delay->setText(QStringLiteral("0"));
            setup->Response->setText(QString::number(responseEntry));
        } else {
            EnterTcpLink(*setup, sim, {transport, responseEntry, {}});
        }
    }

    void GoOnline()
    {
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
        sim.clearRequestLog();
    }

    std::unique_ptr<QObject> timerOwner = std::make_unique<QObject>();
    std::unique_ptr<TSerialSetup> setup;
};
