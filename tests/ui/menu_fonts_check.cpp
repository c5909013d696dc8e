// Starts the window on the headless platform, opens and closes each of its
// menus and pop-up lists, and ends: run under strace, it shows which font
// files the window and its menus open.
//
//   menu_fonts_check
#include "tests/support/PrivateHome.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <cstdio>

namespace {

// Waits until a pop-up is open and painted, then closes it.
bool openedAndClosed()
{
    for (int waited = 0; !QApplication::activePopupWidget(); waited += 10) {
        if (waited > 5000) return false;
        QTest::qWait(10);
    }
    QWidget* popup = QApplication::activePopupWidget();
    popup->repaint();
    QTest::qWait(50);
    popup->close();
    QTest::qWait(50);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const testsupport::PrivateHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    frmMain window;
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowExposed(&window)) return 2;
    window.repaint();

    // The File menu by its access key, as a user opens it.
    QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
    const bool fileMenu = openedAndClosed();
    window.cboSprite->showPopup();
    const bool list = openedAndClosed();
    // A text box's own menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), window.txtR->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(window.txtR, &menuEvent);
    const bool contextMenu = openedAndClosed();
    if (!(fileMenu && list && contextMenu)) {
        std::fprintf(stderr, "menu_fonts_check: did not open:%s%s%s\n", fileMenu ? "" : " the File menu",
                     list ? "" : " the catalogue list", contextMenu ? "" : " a text box's menu");
        return 1;
    }
    return 0;
}
