#include "panel/file_delete.h"

#include <sys/stat.h>

#include <QFile>

#include "app/native_path.h"
#include "app/path_helpers.h"
#include "panel/message_box.h"

namespace peekar {

namespace {

bool StillThere(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int DeleteFiles(QWidget* owner, const std::vector<std::string>& paths, int useRecycleBin) {
    if (paths.empty()) return 1;
    const bool trash = useRecycleBin == 1;

    QString question;
    if (paths.size() == 1) {
        const QString name = FromNativePath(PathFileName(paths.front()));
        question = trash ? QStringLiteral("'%1' をごみ箱に移しますか?").arg(name)
                         : QStringLiteral("'%1' を削除しますか?").arg(name);
    } else {
        question = trash ? QStringLiteral("これらの %1 個の項目をごみ箱に移しますか?").arg(paths.size())
                         : QStringLiteral("これらの %1 個の項目を削除しますか?").arg(paths.size());
    }
    const QString caption = paths.size() == 1 ? QStringLiteral("ファイルの削除の確認")
                                              : QStringLiteral("複数ファイルの削除の確認");
    if (ShowMessageBox(owner, question, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) !=
        QMessageBox::Yes)
        return 0;

    int result = 1;
    for (const std::string& path : paths) {
        QFile file(FromNativePath(path));
        const bool done = trash ? file.moveToTrash() : file.remove();
        if (!done) {
            result = 0;
            const QString why = file.errorString();
            ShowMessageBox(owner,
                           QStringLiteral("'%1' を削除できません: %2").arg(FromNativePath(PathFileName(path)), why),
                           QStringLiteral("ファイルの削除エラー"), QMessageBox::Ok, QMessageBox::Critical);
            break;
        }
    }
    if (StillThere(paths.front())) result = 0;
    return result;
}

}  // namespace peekar
