#pragma once
// The manual programmer window ("KBOOT Programmer") for a device in the chip's USB bootloader:
// an image file (chosen or downloaded), the serial number and hardware version to write, the
// whole programming sequence or single tool commands, and a console that shows every tool run.
// The fields feed KBootTool's properties on every change; KBootTool does the work.
//
// Long-lived: a close outside quitting hides it (and takes it off the Window menu). While a
// download waits, the window is disabled, so no second download or programming can start.

#include "app/MenuCommandTarget.h"
#include "firmware/KBootConsole.h"

#include <QNetworkReply>

#include <QPointer>
#include <QWidget>
#include <memory>

class KBootTool;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QFrame;

class kbootWindow final : public QWidget, public MenuCommandTarget, public KBootConsole {
    Q_OBJECT

public:
    explicit kbootWindow(KBootTool &tool, QWidget *parent = nullptr);
    ~kbootWindow() override;
    // A window for the tool, as KBootToolEnvironment::makeWindow makes it.
    [[nodiscard]] static std::unique_ptr<KBootConsole> make(KBootTool &tool);

    // --- KBootConsole ---
    void Log2Console(const QString &text) override;
    void setStatus(const QString &text) override;
    void showDone(const QString &caption) override;
    void clearFocusAll() override;
    void showModal() override;
    void beep() override;
    void retire() override;

    void hideWindow();

    // The handlers.
    void CheckKBOOT_Action();
    void ProgramBtn1_Action();
    void ProgramBtn_Action();
    void FileSelect_Action();
    void ClearBtn_Action();
    void DownloadButton_Action();
    void DoneButton_Action();

    bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers, bool &result) override;

    // The largest image a download keeps.
    static constexpr qint64 kMaxDownload = 8 * 1024 * 1024;

    // The controls, for tests and screenshots.
    QStackedWidget *PagePanel1 = nullptr;
    QPlainTextEdit *ConsoleText = nullptr;
    QLineEdit *SerialNumberField = nullptr;
    QLineEdit *HWVersionField = nullptr;
    QLineEdit *FileURLField = nullptr;
    QLineEdit *FilePathField = nullptr;
    QPushButton *ClearBtn = nullptr;
    QPushButton *DownloadButton = nullptr;
    QPushButton *FileSelect = nullptr;
    QPushButton *CheckKBOOT = nullptr;
    QPushButton *ProgramBtn1 = nullptr;
    QPushButton *ProgramBtn = nullptr;
    QFrame *Separator1 = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *DoneButton = nullptr;
    // The download under way, or none.
    [[nodiscard]] QNetworkReply *download() const { return mPending; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void downloadFinished(QNetworkReply *reply, const QString &url);
    // Writes a successful download within its bound to the temporary folder and names it as the file
    // to program; false for any other reply, or when the write fails (logged).
    [[nodiscard]] bool keptDownload(QNetworkReply &reply);
    void layoutControls();

    KBootTool &mTool;
    QPointer<QNetworkReply> mPending;
    bool mTooLarge = false;
};
