#pragma once
// What the program sets up once its application object exists, before and
// around its main window.

class MainWindow;

// The title "Byteloom", the names QSettings and the desktop know the program
// by, and its icon.
void prepareApplication();
// The window whose unsaved bytes the last resort keeps in a rescue copy
// (nullptr: none).
void rescueFrom(const MainWindow* window);
