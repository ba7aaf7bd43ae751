#pragma once
// The byte stream under a Modbus link: a serial port or a TCP connection. The link sends a frame,
// then collects the answer until it is complete, the time-out passes or the caller cancels.
// Everything runs in the UI thread: the waits pump events so that an Abort button still works.

#include <QByteArray>
#include <QDeadlineTimer>
#include <deque>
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
    QByteArray takeInput();
    // Drops what was received (stale replies, line noise).
    void clearInput();
    // What has come by now, removed from the port, without waiting.
    QByteArray takeArrived();

    // Each byte of input has its place in all the input since the port opened, handed over or
    // dropped: the next byte takeInput hands over stands at inputPosition().
    qint64 inputPosition() const { return m_position; }
    // When the byte at that place reached the program, at the latest: the moment the port read
    // it in from the system (while the event loop ran, or a wait or a look took it), however
    // much later it was handed over. Not read in yet: now.
    QDeadlineTimer arrivalOf(qint64 position) const;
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

protected:
    // What the port holds, removed from it.
    virtual QByteArray readInput() = 0;
    // Drops what the port holds; how many bytes of it it had read in.
    virtual qint64 dropInput() = 0;
    // The port has read input in from the system and now holds this many bytes not handed over.
    void inputCame(qint64 held);
    // Bytes the port held were dropped without clearInput (a connection made afresh).
    void inputDropped(qint64 count) { m_position += count; }

private:
    void arrivedUpTo(qint64 end);

    // When the input up to each end (a place) had been read in; the oldest are let go.
    struct Arrival
    {
        qint64 end;
        QDeadlineTimer at;
    };
    std::deque<Arrival> m_arrivals;
    qint64 m_position = 0;
};
