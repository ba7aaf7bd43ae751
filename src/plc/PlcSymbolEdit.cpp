#include "PlcSymbolEdit.h"

#include "FILEPLC.h"
#include "PlcCell.h"
#include "TypedLength.h"

#include <QLineEdit>
#include <QValidator>

namespace {

class TPlcSymbolValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return Plc::IsValidSymbolText(input) ? Acceptable : Invalid;
    }
};

} // namespace

void LimitToFileSymbols(QLineEdit *edit)
{
    edit->setValidator(new TPlcSymbolValidator(edit));
    LimitTypedLength(edit, Plc::SymbolMax);
}
