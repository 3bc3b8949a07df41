/*
 * Builds the software-load window, turns its buttons into calls on ProgramFirmware, and offers
 * setters for the unit's data, the log, the status and the progress. A chosen file is read and
 * checked on a worker thread; the result returns to the window's thread, where takeCheckedFile
 * offers it to the update and sets the buttons. The window closes only after close() has set
 * mClosing, and the same flag makes a check result that arrives late be dropped.
 */
#include "firmware/window/LoadSoftwareWindow.h"

#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "firmware/ProgramFirmware.h"
#include "windows/WindowCentring.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>

namespace {

// The parent owns the label. A pointSize of 0 keeps the default font size, and vertical centring
// is added to whichever horizontal alignment is passed.
QLabel *makeLabel(QWidget *parent, const QString &text, QRect geometry, Qt::Alignment align = Qt::AlignLeft,
                  int pointSize = 0, bool bold = false, bool italic = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(align | Qt::AlignVCenter);
    QFont font = label->font();
    if (pointSize > 0)
        DesignFont::setSize(font, pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    return label;
}

QLineEdit *makeField(QWidget *parent, const char *name, QRect geometry)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setGeometry(geometry);
    return field;
}

QFrame *makeSeparator(QWidget *parent, QRect geometry)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

} // namespace

LoadSoftwareWindow::LoadSoftwareWindow(ProgramFirmware &program, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mFirmware(program)
{
    setObjectName(QStringLiteral("LoadSoftwareWindow"));
    setWindowTitle(QStringLiteral("Update Software"));
    // The children are placed by absolute coordinates without a layout, so the size must not
    // change. The lowest one, the log, ends at 314 + 187 = 501, within the 512 of the height.
    setFixedSize(480, 512);

    makeLabel(this, QStringLiteral("Current Software"), {10, 6, 121, 20}, Qt::AlignLeft, 0, true);
    makeLabel(this, QStringLiteral("Model"), {41, 38, 43, 20}, Qt::AlignRight);
    ModelField = makeField(this, "ModelField", {96, 38, 128, 22});
    makeLabel(this, QStringLiteral("Serial Number"), {251, 38, 95, 20}, Qt::AlignRight);
    SerialNumberField = makeField(this, "SerialNumberField", {358, 38, 112, 22});
    makeLabel(this, QStringLiteral("HW Version"), {10, 72, 75, 20}, Qt::AlignRight);
    HWVersionField = makeField(this, "HWVersionField", {97, 72, 128, 22});
    makeLabel(this, QStringLiteral("SW Version"), {251, 72, 95, 20}, Qt::AlignRight);
    SWVersionField = makeField(this, "SWVersionField", {358, 72, 112, 22});
    // Runs from -33 to 498, past both edges of the 480 wide window, so the clipped line spans its
    // full width.
    makeSeparator(this, {-33, 106, 531, 2});
    makeLabel(this, QStringLiteral("New Software"), {10, 111, 121, 20}, Qt::AlignLeft, 0, true);
    makeLabel(this, QStringLiteral("Choose a module software file (.gls) to load."), {10, 130, 460, 20},
              Qt::AlignLeft, 11, false, true);
    auto *icon = new QLabel(this);
    icon->setGeometry(10, 156, 32, 32);
    icon->setEnabled(false);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32));
    SoftwareFileField = makeField(this, "SoftwareFileField", {50, 162, 195, 22});
    SoftwareFileField->setFocusPolicy(Qt::NoFocus);
    ChooseFileButton = new QPushButton(QStringLiteral("Choose File\u2026"), this);
    ChooseFileButton->setGeometry(259, 163, 117, 20);
    makeSeparator(this, {-33, 196, 513, 5});
    Progress = new QProgressBar(this);
    Progress->setGeometry(10, 213, 460, 18);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    StatusTextStatic = makeLabel(this, QStringLiteral("Status"), {10, 233, 200, 20}, Qt::AlignLeft, 11);
    ProgressTextStatic = makeLabel(this, QStringLiteral("Progress"), {245, 233, 225, 20}, Qt::AlignRight, 11);
    ExitButton = new QPushButton(QStringLiteral("Cancel"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setGeometry(242, 263, 87, 20);
    // This is a plain widget and not a QDialog, so the default flag does not make Return press the
    // button by itself; keyPressEvent reads the flag and does it.
    ExitButton->setDefault(true);
    LoadSoftwareButton = new QPushButton(QStringLiteral("Load Software\u2026"), this);
    LoadSoftwareButton->setObjectName(QStringLiteral("LoadSoftwareButton"));
    LoadSoftwareButton->setGeometry(341, 263, 129, 20);
    // Stays off until takeCheckedFile has an accepted file.
    LoadSoftwareButton->setEnabled(false);
    LoadSoftwareButton->setAutoDefault(false);
    ChooseFileButton->setAutoDefault(false);
    makeLabel(this, QStringLiteral("Update Progress"), {10, 292, 120, 20}, Qt::AlignLeft, 12);
    LogField = new QPlainTextEdit(this);
    LogField->setObjectName(QStringLiteral("LogField"));
    LogField->setReadOnly(true);
    LogField->setGeometry(10, 314, 460, 187);
    LogField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LogField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont logFont = LogField->font();
    DesignFont::setSize(logFont, 10);
    LogField->setFont(logFont);

    connect(ChooseFileButton, &QPushButton::clicked, this, &LoadSoftwareWindow::ChooseFileButton_Action);
    connect(LoadSoftwareButton, &QPushButton::clicked, this, &LoadSoftwareWindow::LoadSoftwareButton_Action);
    connect(ExitButton, &QPushButton::clicked, this, &LoadSoftwareWindow::ExitButton_Action);
    // Needs the status and progress labels, so it comes after they are made.
    Event_Open();
    // Made while the main window is still shown, which the update hides before this one opens:
    // it opens where the main window was, as the other windows open over the one in front.
    WindowCentring::centreOverFrontWindow(this);
}

void LoadSoftwareWindow::Event_Open()
{
    StatusTextStatic->setText(QStringLiteral("Select a firmware file to begin."));
    ProgressTextStatic->clear();
}

void LoadSoftwareWindow::showUnit(const QString &title, const QString &model, const QString &serial,
                                  const QString &hwVersion, const QString &swVersion)
{
    setWindowTitle(PlainText::caption(title));
    ModelField->setText(model);
    SerialNumberField->setText(serial);
    HWVersionField->setText(hwVersion);
    SWVersionField->setText(swVersion);
    // Removes the prompt that Event_Open put there.
    StatusTextStatic->clear();
}

void LoadSoftwareWindow::LogToWindow(const QString &text)
{
    // One CR between lines, none before the first: the field's text is the log as it was always kept.
    mLogText = mLogText.isEmpty() ? text : mLogText + QChar(13) + text;
    // Text is inserted at the cursor, so it is moved to the end first in case the user clicked
    // elsewhere in the log. The second move after the insertion keeps the newest line in view.
    LogField->moveCursor(QTextCursor::End);
    // The field parts its lines with LF where mLogText has CR: after "a" and "b" the field holds
    // "a\nb" and mLogText "a\rb".
    if (!LogField->document()->isEmpty())
        LogField->insertPlainText(QStringLiteral("\n"));
    LogField->insertPlainText(text);
    LogField->moveCursor(QTextCursor::End);
}

void LoadSoftwareWindow::SetStatusText(const QString &text)
{
    PlainText::setLabel(StatusTextStatic, text);
}

void LoadSoftwareWindow::SetProgressText(const QString &text)
{
    PlainText::setLabel(ProgressTextStatic, text);
}

// A percent of -1 makes the bar a busy indicator, which Qt shows when minimum and maximum are both
// 0. Other values bring the maximum back to 100 and are clamped: 130 shows as 100, and -5 as 0.
void LoadSoftwareWindow::UpdateProgress(int percent)
{
    if (percent == -1) {
        Progress->setMaximum(0);
        return;
    }
    Progress->setMaximum(100);
    Progress->setValue(std::clamp(percent, 0, 100));
}

void LoadSoftwareWindow::updateStarted()
{
    // Return then no longer cancels a running update by accident; Escape and the button itself
    // still do.
    ExitButton->setDefault(false);
    ChooseFileButton->setEnabled(false);
    LoadSoftwareButton->setEnabled(false);
}

void LoadSoftwareWindow::scriptEnded()
{
    // Only the caption changes, not the handler: Done still calls ProgramFirmware::Cancel through
    // ExitButton_Action.
    ExitButton->setText(QStringLiteral("Done"));
    ExitButton->setEnabled(true);
    ExitButton->setDefault(true);
    LoadSoftwareButton->setEnabled(false);
    ChooseFileButton->setEnabled(false);
}

void LoadSoftwareWindow::open()
{
    show();
    raise();
    activateWindow();
}

void LoadSoftwareWindow::close()
{
    // Set before QWidget::close, which delivers the close event before it returns; closeEvent
    // would ignore the event without the flag.
    mClosing = true;
    QWidget::close();
}

void LoadSoftwareWindow::closeEvent(QCloseEvent *event)
{
    // No close box: only the update's end closes the window.
    if (mClosing)
        event->accept();
    else
        event->ignore();
}

void LoadSoftwareWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape presses Cancel at any time; Return presses it while it is the default button.
    if (event->key() == Qt::Key_Escape ||
        ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && ExitButton->isDefault())) {
        // A click on a disabled button does nothing, so the keys can do no more than the mouse.
        ExitButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoadSoftwareWindow::ChooseFileButton_Action()
{
    const QString path = mFirmware.askForSoftwareFile();
    if (path.isEmpty())
        return;
    // The file is read and checked on a worker: a file of millions of lines holds no window.
    // Until its answer comes, nothing else is chosen or started; Cancel still ends the update.
    mCheckedBefore = LoadSoftwareButton->isEnabled();
    // The state of the load button is saved before it is switched off here, because
    // takeCheckedFile needs it to restore the button after a refused file.
    ChooseFileButton->setEnabled(false);
    LoadSoftwareButton->setEnabled(false);
    // Shared by the worker, which fills it, and the finished handler, which moves it out. The
    // handler runs only after the worker's function has returned, so the two do not use it at the
    // same time.
    auto checked = std::make_shared<ProgramFirmware::CheckedFile>();
    // The hardware version and the module flag are copied into the lambda here, on the window's
    // thread, so the worker does not read them from mFirmware while it runs.
    QThread *worker = QThread::create(
        [checked, path, hw = mFirmware.targetHWVersion, wrenlet = mFirmware.targetHasWrenlet] {
            *checked = ProgramFirmware::readAndCheck(path, hw, wrenlet);
        });
    // Queued to this window, and dropped with it.
    connect(worker, &QThread::finished, this, [this, checked] { takeCheckedFile(std::move(*checked)); });
    // The worker has no parent, so it deletes itself when finished, even if the window is gone by
    // then.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // A check still running when the program quits is waited for: the thread must not outlive
    // the application object.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, worker,
            [worker] { worker->wait(); });
    // Started after the connections are made, so the end of even a very short check is not missed.
    worker->start();
}

void LoadSoftwareWindow::takeCheckedFile(ProgramFirmware::CheckedFile file)
{
    if (mClosing)
        return; // the update ended while the file was checked
    // Another file may be chosen whatever the answer was.
    ChooseFileButton->setEnabled(true);
    // A refused choice leaves an earlier accepted file in force.
    const bool accepted = mFirmware.acceptCheckedFile(std::move(file));
    // The name changes only on acceptance, so after a refusal the field still shows the file in
    // force.
    if (accepted)
        SoftwareFileField->setText(mFirmware.softwareFileName());
    // With an earlier accepted file, a refusal gives false || true and the button comes back on;
    // when the very first choice is refused, false || false leaves it off.
    LoadSoftwareButton->setEnabled(accepted || mCheckedBefore);
    // Emitted last, when the buttons and the name already show the outcome. A result dropped
    // because the window is closing emits nothing.
    emit fileChecked();
}

void LoadSoftwareWindow::LoadSoftwareButton_Action()
{
    // Asks the update itself instead of relying on the button's state, so nothing starts without
    // an accepted script.
    if (!mFirmware.scriptAccepted())
        return;
    mFirmware.StartUpdate();
}

void LoadSoftwareWindow::ExitButton_Action()
{
    // The window does not close itself here; it stays open until its close() is called.
    mFirmware.Cancel();
}
