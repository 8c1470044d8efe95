#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QString>

#include "platform/crash_report_client.h"

class LoadingOverlay;
class QMainWindow;
class QMessageBox;
class QWidget;

// The application's entry: builds the object graph, starts the crash-report client and shows
// the screen tree in the program's main window. When the graph cannot be built a message box
// says why (another instance runs, the documents folder cannot be used) and the program ends
// with exit code 1 once it is closed.
void startApplication(QMainWindow& window);

// Why the program could not start, translated.
QString startFailureText(std::exception_ptr failure);
// The window-modal message of a failed start; closing it ends the program with exit code 1.
QMessageBox* showStartFailure(QWidget* parent, std::exception_ptr failure);

// Puts the loading overlay over the window's content and lets the HTTP layer drive it. Needs
// the object graph.
LoadingOverlay* installLoadingOverlay(QMainWindow& window);

// The crash-report filter: client errors of the back end (any 4xx answer) are dropped; server
// errors, failures without an answer and every other error are sent.
std::optional<CrashEvent> beforeSend(CrashEvent event);
