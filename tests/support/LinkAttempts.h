#pragma once
// Every attempt the program's link makes, as the program sees it: the frame it sends and whether
// anything came back before the attempt ended. On a loaded machine an answer can come after the
// link's time-out; the link then asks again, as it should. requests() leaves out the attempt that
// went unanswered before such a repeat, so a test counts what the program decided to send and
// still sees every request it should not have sent (a drive that never answers keeps both
// attempts).

#include "TestSupport.h"
#include "ZorModbus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

class LinkAttempts {
public:
    // The link's send and receive events are this record's for as long as it lives; the ones
    // they replaced come back after.
    explicit LinkAttempts(TZorModbus &link)
        : m_link(link), m_previousSend(link.SendEvent()), m_previousReceive(link.ReceiveEvent())
    {
        link.SetSendEvent([this](const TZorBuffer &frame) { m_attempts.append({ToHex(frame), false}); });
        link.SetReceiveEvent([this](const TZorBuffer &answer) {
            if (!m_attempts.isEmpty())
                m_attempts.last().answered = !answer.isEmpty();
        });
    }
    ~LinkAttempts()
    {
        m_link.SetSendEvent(m_previousSend);
        m_link.SetReceiveEvent(m_previousReceive);
    }
    LinkAttempts(const LinkAttempts &) = delete;
    LinkAttempts &operator=(const LinkAttempts &) = delete;

    void clear() { m_attempts.clear(); }
    qsizetype size() const { return m_attempts.size(); }

    // The frames sent, as the simulator's request log shows them ("01 03 0D 01 00 01 D7 66"),
    // without an unanswered attempt whose request the next attempt repeated and got answered.
    QStringList requests() const { return requests(0, size()); }
    // The same of the attempts from `first` up to `end`, counted from the record's start.
    QStringList requests(qsizetype first, qsizetype end) const
    {
        QStringList decided;
        for (qsizetype i = std::max<qsizetype>(first, 0); i < std::min(end, size()); ++i) {
            if (!askedAgainAfter(i))
                decided << m_attempts[i].frame;
        }
        return decided;
    }
    // Every attempt's frame from `first` up to `end`, a repeat too: as the simulator logs them.
    QStringList frames(qsizetype first, qsizetype end) const
    {
        QStringList sent;
        for (qsizetype i = std::max<qsizetype>(first, 0); i < std::min(end, size()); ++i)
            sent << m_attempts[i].frame;
        return sent;
    }

private:
    struct Attempt {
        QString frame;
        bool answered = false;
    };
    bool askedAgainAfter(qsizetype i) const
    {
        return !m_attempts[i].answered && i + 1 < m_attempts.size() && m_attempts[i + 1].frame == m_attempts[i].frame
               && m_attempts[i + 1].answered;
    }

    TZorModbus &m_link;
    TZorModbus::TZorModbus_FrameEvent m_previousSend;
    TZorModbus::TZorModbus_FrameEvent m_previousReceive;
    QList<Attempt> m_attempts;
};
