// The texts of --help, --version and the usage shown with a bad command line.
#pragma once

#include <QString>

namespace quorvella {

QString helpText();
QString usageText();
QString versionText();

} // namespace quorvella
