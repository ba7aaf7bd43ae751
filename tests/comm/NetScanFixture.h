#pragma once
// Tests of the network scan and the drive selection: a multi-drop line of simulated drives
// (several --node entries), the main window's network tree registered, version texts in
// the en_US style and the "Scan Results" window switched off unless a test wants it.

#include "CommFixture.h"
#include "NetwTree.h"

#include <QRadioButton>

class NetworkTest : public CommTest {
protected:
    void SetUp() override
    {
        CommTest::SetUp();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        OptionShowScanInfo = false;
        OptionStandardSoftware = false;
        OptionMaxScanNode = 16;
        NetworkScanned = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
        previousTree = SetMainNetworkTree(&tree);
    }
    void TearDown() override
    {
        SetMainNetworkTree(previousTree);
        NetworkScanned = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
        OptionMaxScanNode = 16;
        OptionShowScanInfo = false;
        OptionStandardSoftware = false;
        CommTest::TearDown();
    }

    // Starts the drives ("ADDRESS:MODEL:VERSION") on a multi-drop line and goes online.
    void StartLine(Transport transport, const QStringList &nodes, int responseEntry = 5)
    {
        this->transport = transport;
        DriveSimOptions options;
        options.transport = transport;
        options.nodes = nodes;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        ChooseLink(responseEntry);
        if (transport == Transport::RtuSerial)
            setup->Rs485L->setChecked(true);
        else
            setup->optModbTcp_Mult->setChecked(true);
        GoOnline();
    }

    // (address, first register) of every request the line carried, in order.
    QList<QPair<int, int>> Probes() const
    {
        QList<QPair<int, int>> probes;
        for (const QString &line : sim.requestLog()) {
            const QStringList bytes = line.split(' ', Qt::SkipEmptyParts);
            const int unit = transport == Transport::Tcp ? 6 : 0;
            probes.append({bytes.value(unit).toInt(nullptr, 16),
                           bytes.value(unit + 2).toInt(nullptr, 16) * 256 + bytes.value(unit + 3).toInt(nullptr, 16)});
        }
        return probes;
    }

    QList<int> RecordedNodes() const
    {
        QList<int> nodes;
        for (int a = 1; a <= NetworkNodeCount; ++a) {
            if (NetworkNodes[size_t(a)].NODE_ID)
                nodes << a;
        }
        return nodes;
    }

    TNetworkTree tree;
    TNetworkTree *previousTree = nullptr;
};

inline constexpr int ModelRegister = 3328;
inline constexpr int VersionRegister = 3329;
