#pragma once
// The program's message handler: a modal QMessageBox for every ShowMessageDialog call.

#include "Messages.h"

void InstallMessageBoxHandler();
MessageButton ShowMessageBox(const MessageRequest &request);
