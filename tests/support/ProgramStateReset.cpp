// Linked into the test programs of the drive model and everything above it: every test
// starts from the program options the program starts with, whatever the test before it
// loaded (Program Properties, a project file).
#include "VarDrive.h"

#include <gtest/gtest.h>

namespace {

class ProgramStateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        ResetProgramOptions();
    }
};

const bool Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateReset);
    return true;
}();

} // namespace
