#include "app/Anwendung.h"
#include "app/Schriften.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxr-Terminal"));
    qxr::ui::schriftErsatzEinrichten();

    qxr::ui::Anwendung anwendung;
    anwendung.form1().show();
    return QApplication::exec();
}
