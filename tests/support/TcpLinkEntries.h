#pragma once
// The Communication Setup's Ethernet page filled in as a user fills it, for a link to the drive
// simulator on this machine.

#include "DriveSim.h"
#include "Serial.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <optional>

struct TcpLinkEntries {
    // Transport::Tcp (Modbus TCP) or Transport::RtuOverTcp (RTU frames over TCP), the two
    // entries of the page's medium box.
    DriveSimOptions::Transport frames = DriveSimOptions::Transport::RtuOverTcp;
    // The answer time-out in the page's units of 10 ms; unset: as the page shows it.
    std::optional<int> responseEntry = PatientResponseEntry;
    // A multi-drop line or one drive; unset: as the page has it ticked.
    std::optional<bool> multiDrop = false;
};

// The simulator's address (127.0.0.1 and its port), no pause before a request, and the entries.
inline void EnterTcpLink(TSerialSetup &setup, const DriveSim &sim, const TcpLinkEntries &entries = {})
{
    setup.CommunicationPage->setCurrentWidget(setup.ctsModbTcp);
    setup.cboModbTcp_Medm->setCurrentIndex(entries.frames == DriveSimOptions::Transport::Tcp ? 0 : 1);
    setup.IpAddr->setText(QStringLiteral("127.0.0.1"));
    setup.FixedPort502->setText(QString::number(sim.port()));
    setup.Transmit_Delay_Ip->setText(QStringLiteral("0"));
    if (entries.responseEntry)
        setup.Response_Delay_Ip->setText(QString::number(*entries.responseEntry));
    if (entries.multiDrop)
        (*entries.multiDrop ? setup.optModbTcp_Mult : setup.optModbTcp)->setChecked(true);
}
