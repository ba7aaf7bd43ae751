// The maximum scan node from Program Properties to the network scan: held to 1..254 after
// Accept even when the store holds a value outside, and the scan never probes beyond it.
#include "AppTestSupport.h"
#include "NetScan.h"
#include "Setup.h"
#include "VarDrive.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

class ScanNodeOption : public AppTest {
protected:
    void TearDown() override
    {
        OptionMaxScanNode = 16;
        NetworkScanned = false;
    }
};

TEST_F(ScanNodeOption, AcceptKeepsTheLimitAndTheScanStaysInsideTheNodeTable)
{
    const struct {
        const char *stored;
        int expected;
    } cases[] = {{"999", 254}, {"0", 1}};
    for (const auto &c : cases) {
        TReg reg;
        reg.setPath(QString::fromLatin1(SetupSettingsPath));
        reg.WriteString(QString::fromLatin1(ProgramOptionsSection), QStringLiteral("NSC"), QString::fromLatin1(c.stored));
        TPSetup dialog;
        dialog.show();
        dialog.SCANNODE->setText(QStringLiteral("1.5")); // not a whole number: the stored value stays
        dialog.SaveSetupClick();
        EXPECT_EQ(OptionMaxScanNode, c.expected) << c.stored;

        // No link: every probe fails at once, the scan runs through all its addresses.
        QString shownLimit;
        QTimer::singleShot(0, [&shownLimit] {
            if (auto *scan = qobject_cast<TNetwScan *>(QApplication::activeModalWidget()))
                shownLimit = scan->LabelMaxNode->text();
        });
        ScanNetwork();
        EXPECT_EQ(shownLimit, QString::number(c.expected)) << c.stored;
        EXPECT_FALSE(NetworkScanned);
    }
}

} // namespace
