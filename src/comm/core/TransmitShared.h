#pragma once
// Helpers shared by the receiving and the transmitting half of the transfer engine.

#include "Messages.h"
#include "VarDrive.h"

#include <QList>
#include <QString>

// Why a block of a transfer failed: the link closed, another request held it, or the drive
// stopped answering; empty after the user's abort.
QString TransferFailureText();

// A message of the transfer itself: the progress window does not take it for the user
// leaving the window.
void TransferMessage(const QString &text, MessageKind kind);

// A warning that names parameters one per line (number and title) below a heading;
// nothing when the list is empty.
void ReportParameterList(const QString &heading, const TPrmList &list, const QList<int> &parameters);
