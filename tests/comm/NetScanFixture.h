#pragma once
// Tests of the network scan and the drive selection: a multi-drop line of simulated drives
// (several --node entries), version texts in the en_US style and the "Scan Results" window
// switched off unless a test wants it. NetworkTestOf adds this to a link fixture (the
// headless one, or the one with the windows).

#include "CommFixture.h"
#include "LinkAttempts.h"
#include "NetworkScan.h"

template <typename Base>
class NetworkTestOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        OptionShowScanInfo = false;
        OptionStandardSoftware = false;
        OptionMaxScanNode = 16;
        NetworkScanned = false;
        ScanCancelled = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
    }
    void TearDown() override
    {
        NetworkScanned = false;
        ScanCancelled = false;
        for (STAT_REC &node : NetworkNodes)
            node = STAT_REC{};
        OptionMaxScanNode = 16;
        OptionShowScanInfo = false;
        OptionStandardSoftware = false;
        Base::TearDown();
    }

    // Starts the drives ("ADDRESS:MODEL:VERSION") on a multi-drop line and goes online.
    void StartLine(Transport transport, const QStringList &nodes, int responseEntry = 5)
    {
        DriveSimOptions options;
        options.nodes = nodes;
        this->transport = transport;
        options.transport = transport;
        ASSERT_TRUE(this->sim.start(options)) << this->sim.errorText().toStdString();
        this->ChooseLink(responseEntry);
        ChooseMultiDrop();
        this->GoOnline();
        ClearProbes();
    }
    // A window fixture ticks the multi-drop connection type of its form.
    virtual void ChooseMultiDrop() {}

    void ClearProbes()
    {
        this->sim.clearRequestLog();
        attempts.clear();
    }
    // (address, first register) of every request the program sent, in order. The answers' time-out
    // is short, for the addresses without a drive: an answer that came after it on a loaded
    // machine was asked for again, and that request is here once.
    QList<QPair<int, int>> Probes() const
    {
        QList<QPair<int, int>> probes;
        for (const QString &line : attempts.requests()) {
            const QStringList bytes = line.split(' ', Qt::SkipEmptyParts);
            const int unit = this->transport == Transport::Tcp ? 6 : 0;
            probes.append({bytes.value(unit).toInt(nullptr, 16),
                           bytes.value(unit + 2).toInt(nullptr, 16) * 256 + bytes.value(unit + 3).toInt(nullptr, 16)});
        }
        return probes;
    }

    // The probes of a scan up to last, when only the addresses in answering answer: model
    // and version of each drive, the model twice at an address without one.
    static QList<QPair<int, int>> ExpectedProbes(int last, const QList<int> &answering)
    {
        QList<QPair<int, int>> probes;
        for (int a = 1; a <= last; ++a) {
            if (answering.contains(a))
                probes << qMakePair(a, ModelRegister) << qMakePair(a, VersionRegister);
            else
                probes << qMakePair(a, ModelRegister) << qMakePair(a, ModelRegister);
        }
        return probes;
    }

    static QList<int> RecordedNodes()
    {
        QList<int> nodes;
        for (int a = 1; a <= NetworkNodeCount; ++a) {
            if (NetworkNodes[size_t(a)].NODE_ID)
                nodes << a;
        }
        return nodes;
    }

    static constexpr int ModelRegister = 3328;
    static constexpr int VersionRegister = 3329;

    LinkAttempts attempts{this->link.Modbus()};
};

using NetworkTest = NetworkTestOf<CommTest>;
