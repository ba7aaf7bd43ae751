// Pictures of the editor online for a person to look at: the PLC running in the drive
// simulator, the lamp, the live states of the ladder and the value of the block under the
// cursor; then the drive silent. scripts/screenshots.sh runs this program with K730_SCREENSHOT_DIR set.

#include "PlcSimFixture.h"

#include <QDir>
#include <QLabel>

namespace {

TEST_F(PlcSimEditorTest, EditorOnlineWithARunningPlc)
{
    const QString folder = qEnvironmentVariable("K730_SCREENSHOT_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "K730_SCREENSHOT_DIR names the folder of the pictures";
    show();
    program();
    runningPlc();
    pass();
    ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("RUN"));
    EXPECT_TRUE(editor->grab().save(QDir(folder).filePath(QStringLiteral("PlcEditorOnline.png"))));

    // The drive falls silent: no element's state, the value greyed.
    GoOnlineWithResponse(ShortResponseEntry);
    Command(QStringLiteral("fault silent"));
    pass();
    ASSERT_EQ(editor->PLCSTATUS->text(), QStringLiteral("OFF"));
    EXPECT_TRUE(editor->grab().save(QDir(folder).filePath(QStringLiteral("PlcEditorDriveSilent.png"))));
}

} // namespace
