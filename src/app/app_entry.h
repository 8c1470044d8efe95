#pragma once

class QMainWindow;

// The application's entry: builds the application inside the program's main window.
void startApplication(QMainWindow& window);
