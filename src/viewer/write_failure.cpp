/*
 * Turns the errno of a failed write into a Japanese sentence and shows it with the file's path in
 * a message box. The box goes through Dialogs(), as the viewer's other dialogs do. The errno comes
 * in as a value, so callers must save it before other calls change it.
 */
#include "viewer/write_failure.h"

#include <cerrno>

#include "app/native_path.h"
#include "viewer/dialog_provider.h"

namespace peekar {

QString WriteFailureReason(int error) {
    switch (error) {
        case ENOSPC:
        // A used-up quota reads to the user like a full disk.
        case EDQUOT:
            return QStringLiteral("ディスクの空き領域が足りません。");
        case EFBIG:
            return QStringLiteral("ファイルが大きすぎます。");
        case EACCES:
        case EPERM:
            return QStringLiteral("書き込む権限がありません。");
        case EROFS:
            return QStringLiteral("読み取り専用の場所には書き込めません。");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("保存先のフォルダがありません。");
        case EISDIR:
            return QStringLiteral("同じ名前のフォルダがあります。");
        case ENAMETOOLONG:
            return QStringLiteral("ファイル名が長すぎます。");
        // Opening a FIFO for writing without blocking gives this when nobody has it open for
        // reading.
        case ENXIO:
            return QStringLiteral("読み取る側のいない名前付きパイプには書き込めません。");
        case EINVAL:
            return QStringLiteral("通常のファイルではないため書き込めません。");
        case ELOOP:
            return QStringLiteral("シンボリックリンクが多すぎます。");
        // Any other value lands here, 0 included.
        default:
            return QStringLiteral("書き込み中にエラーが起きました。");
    }
}

void ReportWriteFailure(QWidget* owner, const std::string& path, int error) {
    Dialogs().MessageBox(owner,
                         QStringLiteral("ファイルを保存できませんでした。\n") + FromNativePath(path) +
                             QStringLiteral("\n") + WriteFailureReason(error),
                         QStringLiteral("エラー"), QMessageBox::Ok);
}

}  // namespace peekar
