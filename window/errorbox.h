// The application's error box, and the guard that sends a handler's failure to it.
#pragma once

#include <QString>
#include <functional>

// The application's standard error report: a modal box titled with the
// application name, an error icon and an OK button.
void ShowErrorReport(const QString &text);

// Runs a handler's work and hands any failure to the error report, so that no
// exception ever crosses the event loop. Returns false when it failed.
bool RunReportingErrors(const std::function<void()> &work);
