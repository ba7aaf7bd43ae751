#pragma once
// The byte stream under a Modbus link: a serial port or a TCP connection. The link sends a frame,
// then collects the answer until it is complete, the time-out passes or the caller cancels.
// Everything runs in the UI thread: the waits pump events so that an Abort button still works.

#include <QByteArray>
#include <functional>

class ZorStreamPort
{
public:
    virtual ~ZorStreamPort() = default;

    virtual bool isOpen() const = 0;
    // Queues and pushes out the bytes; false when the port refused them.
    virtual bool write(const QByteArray &bytes) = 0;
    // Blocks until new input arrives or msecs pass; false on time-out or a dropped link.
    virtual bool waitForData(int msecs) = 0;
    // Everything received so far, removed from the port.
    virtual QByteArray takeInput() = 0;
    // Drops what was received (stale replies, line noise).
    virtual void clearInput() = 0;
    // What has come by now, removed from the port, without waiting.
    QByteArray takeArrived();
    // Called from the event loop when input arrives (none: nothing called); a background task
    // waiting for its answer is woken by it.
    virtual void setDataArrivedEvent(std::function<void()> event) { (void)event; }

    // Collects input until needed(input) bytes are there, timeoutMs pass, *cancel becomes true
    // or the link drops. needed() is asked again after every piece, so a frame whose header
    // tells a shorter length (a Modbus exception) ends the wait early.
    QByteArray collect(const std::function<int(const QByteArray &)> &needed, int timeoutMs,
                       const volatile bool *cancel = nullptr);
    // The same wait, until done(input, quietMs) holds; quietMs is how long no byte has come (since
    // the last one, or since the wait began). The event loop runs at least once a slice however
    // the bytes come: a line that keeps sending does not hold the program up.
    QByteArray collectUntil(const std::function<bool(const QByteArray &input, qint64 quietMs)> &done, int timeoutMs,
                            const volatile bool *cancel = nullptr);
    // The same for a fixed byte count.
    QByteArray waitForBytes(int count, int timeoutMs, const volatile bool *cancel = nullptr);
};
