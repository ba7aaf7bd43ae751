#pragma once
// Parameters of the current drive tables as a test names them (for tests linked with the
// drive model).

#include "VarDrive.h"

#include <QString>
#include <gtest/gtest.h>

// The number of the parameter with this display id ("00-14"); a failure and 0 when the tables
// hold none.
inline int ParameterNumbered(const QString &id)
{
    for (int n = 1; n <= ParameterCount; ++n) {
        if (ParameterList[n]->PARAMETER_ID == id)
            return n;
    }
    ADD_FAILURE() << "no parameter " << id.toStdString();
    return 0;
}

// The number of the parameter with this title ("Acceleration Time 1"); a failure and 0 when
// the tables hold none.
inline int ParameterTitled(const QString &title)
{
    for (int n = 1; n <= ParameterCount; ++n) {
        if (ParameterList[n]->Title == title)
            return n;
    }
    ADD_FAILURE() << "no parameter " << title.toStdString();
    return 0;
}
