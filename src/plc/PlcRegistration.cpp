#include "PlcRegistration.h"

#include "DeskServices.h"

void RegisterPlcEditor(TDeskServices &)
{
    // The editor is not built yet. It registers as
    //   services.shell.plcEditor = {showModal, disposeRecentFiles, setOnlineButton};
}
