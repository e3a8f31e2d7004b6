#include "app/Program.h"

#include "app/Texts.h"
#include "base/Version.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <clocale>

namespace m47 {

namespace {

QString twoDigits(int number)
{
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

QFont fontOrFallback(const QString& family, QFontDatabase::SystemFont fallback)
{
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family) : QFontDatabase::systemFont(fallback);
    font.setPointSize(8);
    return font;
}

} // namespace

QString VersionText(int major, int minor, int release)
{
    return twoDigits(major) + twoDigits(minor) + twoDigits(release);
}

QString VersionText()
{
    return VersionText(VersionMajor, VersionMinor, VersionPatch);
}

QString baseCaption()
{
    return texts::AppTitle + QStringLiteral(" [") + VersionText() + QLatin1Char(']');
}

QString TempPath()
{
    QString path = QDir::toNativeSeparators(QDir::tempPath());
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

QString folderOf(const QString& path)
{
    qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
#ifdef Q_OS_WIN
    cut = std::max(cut, path.lastIndexOf(QLatin1Char(':')));
#endif
    return cut < 0 ? QString() : path.left(cut + 1);
}

void applyProcessNumberFormat()
{
    // QApplication takes the C library's locale from the environment; numbers stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

bool installTurkishTranslations(QApplication& app)
{
    const QString name = QStringLiteral("qtbase_tr");
    // A deployed program carries its translations beside itself; a development build uses Qt's.
    const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}

QFont windowFont()
{
    return fontOrFallback(QStringLiteral("Tahoma"), QFontDatabase::GeneralFont);
}

QFont listFont()
{
    return fontOrFallback(QStringLiteral("Courier New"), QFontDatabase::FixedFont);
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace m47
