#include "app/japanese_ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace peekar {

QStringList JapaneseUiFamilies() {
    return {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
            QStringLiteral("IPAGothic"), QStringLiteral("TakaoPGothic"),
            QStringLiteral("VL PGothic")};
}

QFont JapaneseUiFont(const QFont& base) {
    const QStringList installed = QFontDatabase::families(QFontDatabase::Japanese);
    QStringList families;
    for (const QString& family : JapaneseUiFamilies()) {
        if (installed.contains(family, Qt::CaseInsensitive)) families.push_back(family);
    }
    if (families.isEmpty()) return base;
    QFont font(base);
    font.setFamilies(families);
    return font;
}

bool InstallJapaneseUi(QApplication& app) {
    QApplication::setFont(JapaneseUiFont(QApplication::font()));
    // Qt's texts follow the default locale; every other text is Japanese.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace peekar
