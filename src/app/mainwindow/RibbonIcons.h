#pragma once
// The pictures of the main window's commands, drawn in code.
//
// They are drawn on a 32-unit grid so that they stay sharp at every size and share one line
// weight and palette.

#include <QIcon>

enum class TK730Icon {
    New, Open, Save, SaveAs, ProjectInfo, Online, Offline, DriveModel, ReadDrive, WriteDrive,
    Parameters, ModifiedParameters, Wizard, FactoryReset, Compare, CompareFile, Restore, Mail,
    Export, Search, Trend, Monitor, Diagnostics, Keypad, KeypadDemo, AutoTuning, OpenPlc,
    PlcEditor, HelpContents, Examples, Update, Welcome, ParameterPage, HelpPage, Go,
    ScanNetwork, Properties, Print, Document, Web,
};

QIcon K730Icon(TK730Icon id);
// The picture alone at one size (welcome page, help page).
QPixmap K730IconPixmap(TK730Icon id, int size);
