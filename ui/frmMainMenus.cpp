/*
 * Main-window handlers that show or hide the grid lines, quit the program and show the about text.
 */
#include "ui/frmMain.h"

#include "ui/LineControl.h"
#include "ui/MessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QStringList>

void frmMain::chkGrid_Click()
{
    // A partially checked box counts as on; only a fully cleared one hides the lines.
    const bool visible = chkGrid->checkState() != Qt::Unchecked;
    for (ui::LineControl* line : lnGrid) line->setVisible(visible);
}

void frmMain::mnuFileQuit_Click()
{
    // The result of close() is ignored, so the application is asked to quit either way.
    close();
    QCoreApplication::quit();
}

QString frmMain::aboutText()
{
    return QStringList{
        QStringLiteral("Brimvale Sprite Editor by:"),
        QString(),
        QStringLiteral("The Brimvale Sprite Editor developers"),
        QStringLiteral("Any bugs, recomendations, requests:"),
        QString(),
        QStringLiteral("brimvale@example.org"),
        QStringLiteral("https://brimvale.example.org/"),
    }
        .join(QStringLiteral("\r\n"));
}

void frmMain::mnuAbout_Click() { ui::showInformation(this, aboutText()); }
