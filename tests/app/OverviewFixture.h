#pragma once
// The drive model for the overview, report and edit dialog tests: the compiled-in tables of
// the default model, English number style, the program started.

#include "AppTestSupport.h"
#include "DriveSize.h"
#include "ModalHelper.h"
#include "VarDrive.h"

#include <QLocale>
#include <functional>

class OverviewTest : public AppTest {
protected:
    void SetUp() override
    {
        InitializeDriveModel();
        InitNumberFormatFrom(QLocale(QLocale::English, QLocale::UnitedStates));
        ApplicationStarted = true;
        ProjectModified = false;
        OverviewFilterMode = 0;
        OptionConfirmParameterChange = false;
        SelectedParameterIndex = -1;
    }
    void TearDown() override
    {
        ApplicationStarted = false;
        OptionConfirmParameterChange = false;
        DriveOnline = false;
        FreeDriveTables();
    }

public:
    // The first parameter the grid shows that satisfies the condition; 0 when none does.
    static int FindParameter(const std::function<bool(int n, const PRM_REC &rec)> &condition)
    {
        for (int n = 1; n <= ParameterCount; ++n) {
            if (IsParameterVisible(ParameterList, n, ValueColumn, 2) && condition(n, *ParameterList[n]))
                return n;
        }
        return 0;
    }
    // An editable number parameter whose range leaves room above its default.
    static int PlainNumberParameter(int skip = 0)
    {
        return FindParameter([&skip](int n, const PRM_REC &rec) {
            if (rec.MONITOR_ONLY || !IsEditBoxParameter(ParameterList, n) || IsTextParameter(ParameterList, n)
                || IsSteppedParameter(ParameterList, n) || HasDisabledValue(ParameterList, n)
                || rec.EDIT_TYPE != 0
                || ParameterMaximum(ParameterList, n, ValueColumn) - ParameterValue(ParameterList, n, DefaultColumn, false)
                       < Currency::fromInt(2))
                return false;
            return skip-- == 0;
        });
    }
    static int ReadOnlyParameter()
    {
        return FindParameter([](int, const PRM_REC &rec) { return rec.MONITOR_ONLY; });
    }
    static void SetProgram(int n, Currency value) { SetParameterValue(ParameterList, n, ValueColumn, true, value); }
    static Currency Program(int n) { return ParameterValue(ParameterList, n, ValueColumn, false); }
    static Currency Default(int n) { return ParameterValue(ParameterList, n, DefaultColumn, false); }
};
