#pragma once

#include <QFont>
#include <QString>

class QApplication;
class QWidget;

// Program-wide routines: the version text, the temporary folder, the number format and the language
// of Qt's own texts.
namespace m47 {

// Major, minor and release number, each in decimal with a leading "0" below 10, joined:
// 3.4.15 gives "030415", 100.2.3 gives "1000203".
QString VersionText(int major, int minor, int release);
// The program's own version as above.
QString VersionText();

// "M47Format [" VersionText "]".
QString baseCaption();

// The system's folder for temporary files, ending in a separator.
QString TempPath();

// The folder part of a path: everything up to and including its last separator (or the drive colon
// on Windows); empty when the path has none.
QString folderOf(const QString& path);

// "." as decimal separator and "," as group separator for the whole run, whatever the user's
// regional settings.
void applyProcessNumberFormat();

// Loads Qt's Turkish texts (buttons, file dialogs) from Qt's translations folder. False when the
// translation file is missing.
bool installTurkishTranslations(QApplication& app);

// The font of the windows: Tahoma 8 where present, else the platform's sans font at 8 points.
QFont windowFont();
// The font of the line lists: Courier New 8 where present, else the platform's fixed font.
QFont listFont();

// Puts a top-level window in the middle of the screen it is on.
void centreOnScreen(QWidget* window);

} // namespace m47
