// The option table as Qt's command-line parser reads it, with Qt's own options beside it.
#pragma once

#include "optiontable.h"

#include <QCommandLineParser>

namespace quorvella {

// Declares every option of the table, the operand, and Qt's options (hidden).
void describeOptions(QCommandLineParser &parser);
// The option's long name as the parser knows it.
QString optionName(const Option &option);

} // namespace quorvella
