/*
 * Asks once for the whole list, then removes the files one after the other and stops at the first
 * failure. The removal functions report a fault code and a detail text; the code is turned into
 * the Japanese message for the user, and the detail goes to stderr. There is no rollback, so files
 * handled before a failure stay removed.
 */
#include "panel/file_delete.h"

#include <cstdio>

#include "model/native_path.h"
#include "model/path_helpers.h"
#include "panel/file_removal.h"
#include "panel/message_box.h"

namespace peekar {

namespace {

QString FaultText(RemovalFault fault, bool trash) {
    switch (fault) {
    case RemovalFault::NotFound: return QStringLiteral("ファイルが見つかりません。");
    case RemovalFault::AccessDenied: return QStringLiteral("アクセスが拒否されました。");
    case RemovalFault::Busy: return QStringLiteral("ファイルは使用中です。");
    case RemovalFault::ReadOnly: return QStringLiteral("ディスクは書き込み禁止です。");
    case RemovalFault::NoSpace: return QStringLiteral("ディスクの空き領域が足りません。");
    case RemovalFault::TooLong: return QStringLiteral("パスが長すぎます。");
    // The one fault whose wording depends on the operation, since a file system without a usable
    // trash may still allow deleting.
    case RemovalFault::NotSupported:
        return trash ? QStringLiteral("このファイルシステムではごみ箱を使えません。")
                     : QStringLiteral("このファイルシステムでは削除できません。");
    case RemovalFault::NoTrash: return QStringLiteral("ごみ箱に書き込めません。");
    // Both end in the general message below. Without a default label, a compiler that checks
    // switches can point out a newly added fault.
    case RemovalFault::None:
    case RemovalFault::Other: break;
    }
    return QStringLiteral("エラーが発生しました。");
}

}  // namespace

QString RemovalFailureText(const std::string& path, bool trash, const RemovalResult& result) {
    const QString name = FromNativePath(PathFileName(path));
    const QString head = trash ? QStringLiteral("'%1' をごみ箱に移せません: ").arg(name)
                               : QStringLiteral("'%1' を削除できません: ").arg(name);
    // The reason is appended rather than filled in with a second arg, so a "%1" inside a file name
    // is not taken for a placeholder.
    return head + FaultText(result.fault, trash);
}

int DeleteFiles(QWidget* owner, const std::vector<std::string>& paths, int useRecycleBin) {
    if (paths.empty()) return 1;
    // Any value other than 1 deletes for good.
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
    // Anything but Yes counts as declining, and no file has been touched by then.
    if (ShowMessageBox(owner, question, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) !=
        QMessageBox::Yes)
        return 0;

    int result = 1;
    for (const std::string& path : paths) {
        const RemovalResult removal = trash ? MoveFileToTrash(path) : RemoveFileForGood(path);
        if (!removal.done()) {
            result = 0;
            // The box speaks Japanese only; the system's own words, which are
            // English as a rule, go to the terminal for whoever looks further.
            std::fprintf(stderr, "peekar: %s '%s': %s\n", trash ? "cannot move to the trash" : "cannot delete",
                         path.c_str(), removal.detail.c_str());
            ShowMessageBox(owner, RemovalFailureText(path, trash, removal), QStringLiteral("ファイルの削除エラー"),
                           QMessageBox::Ok, QMessageBox::Critical);
            // Later paths are left alone: if the second of three fails, the first is gone, the
            // third is still there and the result is 0.
            break;
        }
    }
    // A removal reported as done is checked once more against the disk, for the first path only.
    // front() is valid here because an empty list returned at the top.
    if (NameStillThere(paths.front())) result = 0;
    return result;
}

}  // namespace peekar
