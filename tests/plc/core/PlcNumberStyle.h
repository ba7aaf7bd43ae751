#pragma once
// The English number style ("." and ",") and a day-first short date for the life of one
// test, whatever the machine's locale; the previous style comes back afterwards.

#include "VarDrive.h"

#include <QLocale>

class ScopedEnglishNumberStyle {
public:
    ScopedEnglishNumberStyle()
        : m_locale(LocalFormatSettings), m_decimal(LocalDecimalSeparator), m_thousand(LocalThousandSeparator),
          m_date(LocalShortDateFormat), m_time(LocalShortTimeFormat)
    {
        LocalFormatSettings = QLocale(QLocale::English, QLocale::UnitedStates);
        ApplyNumberFormat(QLatin1Char('.'), QLatin1Char(','), QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm"));
    }
    ~ScopedEnglishNumberStyle()
    {
        LocalFormatSettings = m_locale;
        ApplyNumberFormat(m_decimal, m_thousand, m_date, m_time);
    }
    ScopedEnglishNumberStyle(const ScopedEnglishNumberStyle &) = delete;
    ScopedEnglishNumberStyle &operator=(const ScopedEnglishNumberStyle &) = delete;

private:
    QLocale m_locale;
    QChar m_decimal, m_thousand;
    QString m_date, m_time;
};
