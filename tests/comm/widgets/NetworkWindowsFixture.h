#pragma once
// Tests of the network windows: the multi-drop line of the network scan fixture with the
// windows registered, the multi-drop connection type ticked in the Communication Setup, and
// a network tree standing for the main window's.

#include "CommWindowsFixture.h"
#include "../NetScanFixture.h"
#include "NetwTree.h"

#include <QRadioButton>

class NetworkWindowTest : public NetworkTestOf<CommWindowTest> {
protected:
    void ChooseMultiDrop() override
    {
        if (transport == Transport::RtuSerial)
            setup->Rs485L->setChecked(true);
        else
            setup->optModbTcp_Mult->setChecked(true);
    }

    TNetworkTree tree;
};
