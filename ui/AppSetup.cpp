#include "AppSetup.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ClassicStyle.h"

void SetUpApplication(QApplication& app) {
    // Only the application name: a display name would be appended to the
    // caption of every window and box.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setStyle(new ClassicStyle);

    QFont::insertSubstitutions(QStringLiteral("IPAPGothic"), {QStringLiteral("Noto Sans CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("IPAGothic"),
                               {QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("IPAPMincho"), {QStringLiteral("Noto Serif CJK JP")});

    // Buttons and file dialogs speak the language of the window.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/icons/rowsmith.xpm"));
}
