// The report tests read exported files through command-line tools (pdftotext, unzip).
// A tool that hangs on a loaded machine, or is not there, must fail the reading test with the
// tool's name, not hand an empty text on as the report.

#include "TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ReportTools, AToolThatDoesNotFinishOrCannotStartFailsTheTestNamingIt)
{
    QByteArray output = "not run";
    EXPECT_NONFATAL_FAILURE(output = RunTool(QStringLiteral("sleep"), {QStringLiteral("infinity")}, 200),
                            "the tool did not finish within 0.2 s: sleep infinity");
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
    output = "not run";
    EXPECT_NONFATAL_FAILURE(output = RunTool(QStringLiteral("k730-no-such-tool"), {QStringLiteral("a.pdf")}),
                            "the tool could not be started: k730-no-such-tool a.pdf");
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
}

// A tool that ran and failed (a part missing from a container) gives an empty text and leaves
// the verdict to the test; one that ran well gives its output.
TEST(ReportTools, AToolThatFinishedGivesItsOutputOrNothingWhenItFailed)
{
    EXPECT_EQ(RunTool(QStringLiteral("printf"), {QStringLiteral("page 1")}), QByteArray("page 1"));
    EXPECT_TRUE(RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo partial; exit 11")}).isEmpty());
}
