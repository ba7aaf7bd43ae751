#include "PlcRegistration.h"

#include "DeskServices.h"
#include "DialogParts.h"
#include "Menu2.h"
#include "PLCForm.h"
#include "VarPlc.h"

TPLCForm1 *PlcEditorWindow()
{
    return EnsureWindow(PLCForm1, MainForm);
}

void RegisterPlcEditor(TDeskServices &services)
{
    TPlcEditorServices &editor = services.shell.plcEditor;
    editor.showModal = [] { PlcEditorWindow()->exec(); };
    editor.disposeRecentFiles = [] { Plc::VarPlc.DisposePlcRecentFiles(); };
    // Only an editor that exists has a button to relabel; a new one shows the link's state.
    editor.setOnlineButton = [](const TOnlineButtonState &state) {
        if (PLCForm1)
            PLCForm1->setOnlineButton(state);
    };
}
