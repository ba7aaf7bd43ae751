// The TCP client of the link on the network module (loaded on first use): a connection to a
// loopback server that answers, and the reason when nothing listens.
#include "TestSupport.h"
#include "ZorNetworkModule.h"
#include "ZorTcpClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace {

TEST(TcpClient, TalksThroughTheNetworkModule)
{
    // The server answers from a thread of its own: the client's waits block this one. Every wait
    // is as long as a loaded machine may need; only a fault makes one run out.
    std::promise<quint16> listening;
    std::thread server([&listening] {
        QTcpServer listener;
        listening.set_value(listener.listen(QHostAddress::LocalHost, 0) ? listener.serverPort() : 0);
        if (!listener.waitForNewConnection(LoadedMachineWaitMs))
            return;
        std::unique_ptr<QTcpSocket> peer(listener.nextPendingConnection());
        QByteArray request;
        while (request.size() < 6 && peer->waitForReadyRead(LoadedMachineWaitMs))
            request += peer->readAll();
        peer->write(request.toUpper());
        peer->waitForBytesWritten(LoadedMachineWaitMs);
        peer->waitForDisconnected(LoadedMachineWaitMs);
    });
    const quint16 port = listening.get_future().get();
    ASSERT_NE(port, 0);

    ZorTcpClient client;
    EXPECT_TRUE(client.connectToHost("127.0.0.1", port, LoadedMachineWaitMs)) << qPrintable(client.errorText());
    EXPECT_TRUE(NetworkModuleLoaded());
    EXPECT_TRUE(client.isOpen());
    EXPECT_TRUE(client.write("modbus"));
    QByteArray answer;
    while (answer.size() < 6 && client.waitForData(LoadedMachineWaitMs))
        answer += client.takeInput();
    EXPECT_EQ(answer, "MODBUS");
    client.disconnectFromHost();
    EXPECT_FALSE(client.isOpen());
    server.join();
}

TEST(TcpClient, SaysWhyNothingAnswered)
{
    QTcpServer probe; // a port that was free a moment ago and is closed again
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ZorTcpClient client;
    EXPECT_FALSE(client.connectToHost("127.0.0.1", port, LoadedMachineWaitMs));
    EXPECT_FALSE(client.isOpen());
    EXPECT_FALSE(client.errorText().isEmpty());
}

} // namespace
