// The file types the icon save dialogs offer (the viewer's icon extraction
// and the cursor frames dialog): the 766-byte 32 x 32 16-colour icon, which
// stays the default, and a full-colour icon with every image the source
// offers.
#pragma once

#include <QString>
#include <QStringList>

namespace peekar {

enum IconSaveType : int { kSixteenColourIcon = 0, kFullColourIcon = 1 };

inline QStringList IconSaveTypes() {
    return {QStringLiteral(" (*.ico)"), QStringLiteral("アイコンファイル（フルカラー） (*.ico)")};
}

}  // namespace peekar
