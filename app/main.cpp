#include "ui/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The editor takes no arguments, the toolkit's own (-reverse, -style,
    // -platform, ...) included: only the program's name reaches the toolkit.
    // The toolkit's environment variables, such as QT_QPA_PLATFORM and
    // QT_SCALE_FACTOR, still apply.
    char fallbackName[] = "brimvale-sprite-editor";
    char* toolkitArguments[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int toolkitArgumentCount = 1;
    QApplication app(toolkitArgumentCount, toolkitArguments);
    frmMain window;
    window.show();
    return app.exec();
}
