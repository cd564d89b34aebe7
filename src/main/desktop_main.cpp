// marquetrine: the desktop program.
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStringList>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "qt/desktop_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marquetrine"));
    QApplication::setDesktopFileName(QStringLiteral("marquetrine"));
    // The icon is looked up in the desktop theme under the program's name, falling back to the SVG
    // under share/icons beside the directory twGetExeDir returns.
    const std::string installed = twGetExeDir() + "/../share/icons/hicolor/scalable/apps/marquetrine.svg";
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("marquetrine"), QIcon(QFile::decodeName(installed.c_str()))));

    // Qt has taken its own options (-platform, ...) out of the arguments.
    std::vector<std::string> args;
    const QStringList list = QApplication::arguments();
    // Index 0 is the program name, so it is skipped; each remaining argument is turned back into
    // the local file-name encoding.
    for (qsizetype i = 1; i < list.size(); ++i) args.push_back(QFile::encodeName(list[i]).toStdString());

    DesktopApp desktop;
    const StartOutcome outcome = desktop.Start(args);
    // The event loop runs only when Start returns Run; any other outcome exits with 0, and
    // Shutdown runs in both cases.
    const int code = outcome == StartOutcome::Run ? QApplication::exec() : 0;
    desktop.Shutdown();
    return code;
}
