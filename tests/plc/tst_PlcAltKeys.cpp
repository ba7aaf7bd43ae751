// The Alt keys of the PLC editor and its dialogs as the user meets them: the editor on each
// page of its side panel, the contact type, contact or coil (each kind's page) and input
// selection dialogs, the cell information and the PLC project information, offline, online
// with one drive and online on a multi-drop line. No key is claimed by two controls, and each
// acts once on the control whose caption names it.

#include "AltKeys.h"
#include "CommFixture.h"

#include "CellData.h"
#include "CommWindows.h"
#include "PLCEDIT.h"
#include "PLCEDIT2.h"
#include "PLCEDIT3.h"
#include "PLCForm.h"
#include "PlcServices.h"
#include "Serial.h"
#include "TcpLinkEntries.h"
#include "Userinfo_PLC.h"
#include "VarPlc.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

class PlcAltKeys : public CommTest, public ::testing::WithParamInterface<AltKeys::LinkState> {
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        CommTest::SetUp();
        Plc::VarPlc = {};
        TLinkServices services = LinkServices();
        RegisterCommWindows(services);
        InstallLinkServices(services);
        setup = std::make_unique<TSerialSetup>(link);
        if (GetParam() == AltKeys::LinkState::Offline)
            return;
        // Opened through the Communication Setup, as the program opens it.
        const bool multiDrop = GetParam() == AltKeys::LinkState::MultiDrop;
        DriveSimOptions options;
        options.transport = transport = Transport::RtuOverTcp;
        if (multiDrop)
            options.nodes = AltKeys::MultiDropDrives;
        ASSERT_TRUE(sim.start(options)) << sim.errorText().toStdString();
        EnterTcpLink(*setup, sim, {.multiDrop = multiDrop});
        setup->open_communications();
        ASSERT_TRUE(DriveOnline);
    }
    void TearDown() override
    {
        windows.clear();
        editor.reset();
        setup.reset();
        Plc::VarPlc = {};
        PlcFormActive = false;
        CommTest::TearDown();
    }

    TPLCForm1 *Editor()
    {
        if (!editor)
            editor = std::make_unique<TPLCForm1>();
        return editor.get();
    }

    std::vector<AltKeys::WindowState> States()
    {
        const auto at = [this](const std::string &window) { return window + ", " + AltKeys::Describe(GetParam()); };
        std::vector<AltKeys::WindowState> states;
        TPLCForm1 *plc = Editor();
        for (int page = 0; page < plc->PLC_OPTIONS->count(); ++page)
            states.push_back({at("PLC editor, page " + plc->PLC_OPTIONS->tabText(page).toStdString()),
                              [plc, page]() -> QWidget * {
                                  AltKeys::Shown(plc)->PLC_OPTIONS->setCurrentIndex(page);
                                  return plc;
                              },
                              // Close's own Alt+X and the mnemonics of Close and Project
                              // information (its caption on two lines) on the ribbon.
                              {{AltKeys::Alt(Qt::Key_X), "Close"},
                               {AltKeys::Alt(Qt::Key_C), "Close"},
                               {AltKeys::Alt(Qt::Key_P), "Project\ninformation"}}});
        states.push_back({at("Add/Edit Contact Type"), [this] { return AltKeys::Shown(windows.made<TPLCEDITFORM>()); }});
        Plc::TPlcGrid &grid = plc->grid();
        auto *block = windows.made<TPLCEDITFORM2>(grid);
        for (int page = 0; page < block->OutputControl->count(); ++page)
            states.push_back({at("Add/Edit Contact or Coil, page " + block->OutputControl->tabText(page).toStdString()),
                              [block, page]() -> QWidget * {
                                  AltKeys::Shown(block)->OutputControl->setCurrentIndex(page);
                                  return block;
                              }});
        states.push_back({at("Input Selection"), [this] { return AltKeys::Shown(windows.made<TPLCFORM3>()); }});
        states.push_back({at("Cell Information Data"), [this, &grid] { return AltKeys::Shown(windows.made<TCellView>(grid)); }});
        states.push_back({at("PLC Project Information"), [this] { return AltKeys::Shown(windows.made<TUserInformation_PLC>()); }});
        return states;
    }

    std::unique_ptr<TSerialSetup> setup;
    std::unique_ptr<TPLCForm1> editor;
    AltKeys::Windows windows;
};

TEST_P(PlcAltKeys, EachAltKeyOfTheEditorAndItsDialogsActsOnce)
{
    AltKeys::CheckAltKeys(States());
}

INSTANTIATE_TEST_SUITE_P(Lines, PlcAltKeys, ::testing::ValuesIn(AltKeys::EveryLinkState),
                         [](const auto &info) { return AltKeys::TestName(info.param); });

} // namespace
