// CSearchStatusDlg (dialog 134, "調査状況"): the folder being searched, the
// last file found, and "中断", which asks the running search to stop.
#pragma once

#include <QDialog>

#include <atomic>

class QLabel;
class CPathLabel;
class QPushButton;

class CSearchStatusDlg : public QDialog {
    Q_OBJECT
public:
    CSearchStatusDlg(std::atomic<int>* abortFlag, QWidget* panel);

    void SetFolderText(const QString& text);
    void SetFileText(const QString& text);
    QString folderText() const;
    QString fileText() const;
    QPushButton* abortButton() const { return m_abort; }
    // Lets the window close: the search is over.
    void AllowClose() { m_allowClose = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnAbort();

    std::atomic<int>* m_pAbortFlag;
    CPathLabel* m_folder = nullptr;
    CPathLabel* m_file = nullptr;
    QPushButton* m_abort = nullptr;
    bool m_allowClose = false;
};
