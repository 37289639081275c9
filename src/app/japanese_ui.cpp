#include "app/japanese_ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <cstring>

namespace peekar {

namespace {

// Texts of Qt's file dialog that Qt 6 asks for under a context its Japanese
// translations (made for Qt 5) do not have.
class MissingQtTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct {
            const char* source;
            const char* japanese;
        } kTexts[] = {
            {"Folder", "フォルダー"},  {"File Folder", "フォルダー"}, {"Drive", "ドライブ"},
            {"File", "ファイル"},      {"%1 File", "%1 ファイル"},     {"Shortcut", "ショートカット"},
            {"Alias", "エイリアス"},   {"Unknown", "不明"},
        };
        for (const auto& text : kTexts)
            if (std::strcmp(sourceText, text.source) == 0) return QString::fromUtf8(text.japanese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

// A locale variable that names a locale. Plain "C" and "POSIX" are what
// the C library runs with when nothing is set, and count as nothing; "C.UTF-8"
// is a choice (of the character set, which a Japanese locale that is not
// installed would take away).
bool Names(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "C") != 0 && std::strcmp(value, "POSIX") != 0;
}

}  // namespace

bool NoLocaleChosen() {
    for (const char* variable : {"LC_ALL", "LANG", "LC_TIME", "LC_NUMERIC"})
        if (Names(variable)) return false;
    return true;
}

bool ChooseJapaneseLocaleWhenNoneChosen() {
    if (!NoLocaleChosen()) return false;
    // LC_ALL outranks LANG: one that says "C" would keep English.
    ::unsetenv("LC_ALL");
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    return true;
}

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
    // Asked after qtbase_ja (the last installed is asked first), so that
    // only what qtbase_ja lacks is answered here.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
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
