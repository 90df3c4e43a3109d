#pragma once
// What the program remembers between runs lives in QSettings (the user's
// configuration folder, or XDG_CONFIG_HOME): recent files, the window's
// place and the print settings.

class QSettings;

// Writes the settings out, in a file and a folder open to their owner only:
// the names of recent files are nobody else's business.
void syncPrivately(QSettings& settings);
