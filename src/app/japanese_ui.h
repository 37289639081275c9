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

// Installs Qt's Japanese translations (qtbase_ja) and the Japanese font on
// the application. False when the translations could not be loaded (the
// font is set in any case).
bool InstallJapaneseUi(QApplication& app);

}  // namespace peekar
