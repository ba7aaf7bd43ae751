/*
 * Keeps the state that transfers and the Data Transfer window share: the abort flag, whether the
 * program itself hid the window, and a count of the program's own messages on screen. Every
 * progress call goes to the installed window, or to a do-nothing one when none is installed.
 */
#include "TransferProgress.h"

#include "LinkView.h"

bool TransferAborted = false;

namespace {

// Starts true, so before any ShowStatusWindow the window counts as closed by the program.
bool g_closedByProgram = true;
// A counter and not a flag, so nested messages keep ProgramMessageShown true until the last one
// ends.
int g_programMessages = 0;

class TNoProgress : public TTransferProgress {
public:
    void SetStatusMinMax(uint16_t) override {}
    void SetBar(uint16_t) override {}
    void SetInfo(const QString &) override {}
    void ShowWindow() override {}
    void HideWindow() override {}
};

} // namespace

TTransferProgress &TransferProgress()
{
    // A static do-nothing window, so callers never need a null check.
    static TNoProgress none;
    TTransferProgress *installed = LinkServices().transferProgress;
    return installed ? *installed : none;
}

void ShowStatusWindow()
{
    g_closedByProgram = false;
    TransferProgress().ShowWindow();
}

void HideStatusWindow()
{
    g_closedByProgram = true;
    TransferProgress().HideWindow();
}

bool StatusWindowClosedByProgram() { return g_closedByProgram; }

void StartTransferProgress(uint16_t count, const QString &info)
{
    // The bar is reset before the window shows, so it never appears with the previous transfer's
    // progress.
    TransferProgress().SetBar(0);
    ShowStatusWindow();
    TransferProgress().SetStatusMinMax(count);
    TransferProgress().SetInfo(info);
}

ScopedProgramMessage::ScopedProgramMessage() { ++g_programMessages; }
ScopedProgramMessage::~ScopedProgramMessage() { --g_programMessages; }
bool ProgramMessageShown() { return g_programMessages > 0; }
