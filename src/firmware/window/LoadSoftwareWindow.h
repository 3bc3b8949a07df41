#pragma once
// The window in which a firmware update takes place: the unit's identity, the software file, the
// status line, a progress bar with its text and the update's log. Fixed at 480 × 512, with no
// close box: it is left only through its Cancel (later "Done") button, which ends the update.

#include "firmware/FirmwareServices.h"
#include "firmware/ProgramFirmware.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class LoadSoftwareWindow final : public QWidget, public FirmwareWindow {
    Q_OBJECT

public:
    explicit LoadSoftwareWindow(ProgramFirmware &firmware, QWidget *parent = nullptr);

    // --- FirmwareWindow ---
    void showUnit(const QString &title, const QString &model, const QString &serial, const QString &hwVersion,
                  const QString &swVersion) override;
    void LogToWindow(const QString &text) override;
    void SetStatusText(const QString &text) override;
    void SetProgressText(const QString &text) override;
    void UpdateProgress(int percent) override;
    void updateStarted() override;
    void scriptEnded() override;
    void open() override;
    void close() override;

    // --- the handlers ---
    void Event_Open();
    void ChooseFileButton_Action();
    void LoadSoftwareButton_Action();
    void ExitButton_Action();

    QLineEdit *ModelField = nullptr;
    QLineEdit *SerialNumberField = nullptr;
    QLineEdit *HWVersionField = nullptr;
    QLineEdit *SWVersionField = nullptr;
    QLineEdit *SoftwareFileField = nullptr;
    QPushButton *ChooseFileButton = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *StatusTextStatic = nullptr;
    QLabel *ProgressTextStatic = nullptr;
    QPushButton *ExitButton = nullptr;
    QPushButton *LoadSoftwareButton = nullptr;
    QPlainTextEdit *LogField = nullptr;
    // The log field's text as the update wrote it: its lines joined with CR (the text area shows
    // each CR as a line break).
    [[nodiscard]] const QString &logText() const { return mLogText; }

signals:
    // A chosen file's check has been taken: accepted or refused, with its boxes shown.
    void fileChecked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void takeCheckedFile(ProgramFirmware::CheckedFile file);

    ProgramFirmware &mFirmware;
    bool mClosing = false;
    bool mCheckedBefore = false; // Load Software was enabled when the file being checked was chosen
    QString mLogText;
};
