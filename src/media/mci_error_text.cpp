// The texts the user sees for media device errors: one sentence a line, so
// that a message box never wraps Japanese text in the middle of a word.
#include "media/mci_device.h"

namespace peekar {

std::string MciGetErrorString(MciError error) {
    switch (error) {
    case MciError::None:
        return "エラーはありません。";
    case MciError::InvalidDeviceId:
        return "指定されたメディア デバイスは開かれていません。";
    case MciError::NoDeviceType:
        return "このファイルの拡張子に対応するメディア デバイスが登録されていません。";
    case MciError::UnknownDeviceType:
        return "指定された種類のメディア デバイスはこのシステムにありません。";
    case MciError::FileNotFound:
        return "ファイルが見つかりません。\nパスとファイル名を確認してください。";
    case MciError::UnreadableFile:
        return "ファイルを読み込めません。\nアクセス権やディスクの状態を確認してください。";
    case MciError::UnsupportedFile:
        return "このファイルは再生できない形式か、壊れています。";
    case MciError::NoSoundFont:
        return "MIDI の再生に必要な音色ファイル (SoundFont) が見つかりません。";
    case MciError::DeviceBusy:
        return "メディア デバイスは使用中です。\n再生が終わるまで待つか、停止してからやり直してください。";
    case MciError::NoOutputDevice:
        return "音声を出力できるデバイスがありません。\nサウンドの設定を確認してください。";
    case MciError::Timeout:
        return "メディア デバイスが時間内に応答しませんでした。";
    case MciError::DeviceError:
        return "メディア デバイスでエラーが発生しました。";
    }
    return "不明なエラーが発生しました。";
}

}  // namespace peekar
