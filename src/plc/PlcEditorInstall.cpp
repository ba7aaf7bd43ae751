/*
 * Creates the editor window on first use and registers hooks that show it modally, dispose the
 * recent files and pass on the online-button state.
 */
#include "PlcEditorInstall.h"

#include "LinkView.h"
#include "Menu2.h"
#include "PLCForm.h"
#include "PlcServices.h"

TPLCForm1 *PlcEditorWindow()
{
    if (!PLCForm1)
        PLCForm1 = new TPLCForm1(MainForm);
    return PLCForm1;
}

void InstallPlcEditor()
{
    TPlcEditorHooks hooks;
    hooks.showModal = [] { PlcEditorWindow()->exec(); };
    hooks.disposeRecentFiles = [] { Plc::VarPlc.DisposePlcRecentFiles(); };
    SetPlcEditorHooks(std::move(hooks));
    SetPlcEditorOnlineButtonSetter([](const TOnlineButtonState &state) {
        // With no window yet, the state is dropped rather than creating one.
        if (PLCForm1)
            PLCForm1->setOnlineButton(state);
    });
}
