#include "app/Ana.h"
#include "app/Program.h"
#include "app/SingleInstance.h"
#include "app/Texts.h"
#include "ui/UiSeam.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    m47::applyProcessNumberFormat();
    QApplication::setApplicationName(m47::texts::AppTitle);
    // The installed desktop entry (m47format.desktop): its icon and name for the window on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("m47format"));
    m47::installTurkishTranslations(app);

    m47::QtUiSeam startUi(nullptr);
    m47::SingleInstance instance(m47::SingleInstance::defaultName());
    if (!m47::startAsOnlyInstance(instance, startUi))
        return 0;

    m47::AppOptions options;
    // Qt takes the arguments in Unicode on every platform, so no file name loses characters.
    options.arguments = QCoreApplication::arguments().mid(1);
    m47::TAnaForm window(std::move(options));
    window.show();
    return QApplication::exec();
}
