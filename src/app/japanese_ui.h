// The program speaks Japanese whatever the user's locale: Qt's own texts
// (message box buttons, file dialogs, the options sheet's OK and Cancel,
// context menus of text fields) come from the Japanese translations that Qt
// ships, and the interface font is a Japanese gothic with real half-width
// katakana, so that ｱｲｺﾝ and the like are drawn from one font.
#pragma once

#include <QFont>
#include <QStringList>

class QApplication;

namespace peekar {

// The Japanese gothic families tried for the interface, best first.
QStringList JapaneseUiFamilies();

// The application font: the first of JapaneseUiFamilies() that is installed,
// at the size of `base`; `base` itself when none is.
QFont JapaneseUiFont(const QFont& base);

// Installs Qt's Japanese translations (qtbase_ja), our own Japanese for the
// few texts of Qt's file dialog that qtbase_ja lacks ("Folder", "Drive"...),
// and the Japanese font on the application. False when qtbase_ja could not
// be loaded (the font and our texts are set in any case).
bool InstallJapaneseUi(QApplication& app);

// Whether the environment names no locale (LC_ALL, LANG, LC_TIME and
// LC_NUMERIC each unset, empty, "C" or "POSIX").
bool NoLocaleChosen();

// Before the application is made: where no locale is chosen, makes Japanese
// the system locale (LANG=ja_JP.UTF-8), so that what Qt formats with it, the
// file dialog's sizes, dates and month names, is Japanese too. True when it
// did.
bool ChooseJapaneseLocaleWhenNoneChosen();

}  // namespace peekar
