// Writes the program's icon (IkonaProgramu: the overview's card picture) as one PNG a
// size into a folder, for tools/ikona.sh, which makes the Windows .ico of them.
//
//   trivalo-ikona FOLDER
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <iostream>

#include "app/Hlavni.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: trivalo-ikona FOLDER\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QIcon ikona = IkonaProgramu();
    for (const QSize& s : ikona.availableSizes()) {
        const QString soubor = QString("%1/trivalo-%2.png").arg(argv[1]).arg(s.width());
        if (!ikona.pixmap(s).save(soubor)) {
            std::cerr << "trivalo-ikona: cannot write " << soubor.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
