/*
 * Builds the programmer window with hand-set geometry and connects it to KBootTool: edits and
 * chosen files go straight into the tool's fields, and the command buttons call the tool directly.
 * A download takes a longer path: DownloadButton_Action starts the request and disables the
 * window, signal handlers check redirects and size, and downloadFinished enables the window again
 * and has keptDownload store the image. mPending marks the request under way, and mTooLarge
 * records that it passed the size limit. Outside quitting, closing ends in hideWindow, so the same
 * object can be shown again.
 */
#include "firmware/window/kbootWindow.h"

#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "core/gui/DesignFont.h"
#include "core/gui/PlainText.h"
#include "core/gui/WindowMenu.h"
#include "firmware/FirmwareTemp.h"
#include "firmware/KBootTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 656;

bool webAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

kbootWindow::kbootWindow(KBootTool &kboot, QWidget *parent) : QWidget(parent, Qt::Window), mTool(kboot)
{
    setObjectName(QStringLiteral("kbootWindow"));
    setWindowTitle(QStringLiteral("KBOOT Programmer"));
    // CustomizeWindowHint switches off the default title bar buttons, leaving just the hints named
    // here: a title and a close box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::CustomizeWindowHint);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);

    PagePanel1 = new QStackedWidget(this);
    auto *page1 = new QWidget(PagePanel1);
    PagePanel1->addWidget(page1);
    PagePanel1->addWidget(new QWidget(PagePanel1));
    PagePanel1->setCurrentIndex(0);

    ConsoleText = new QPlainTextEdit(page1);
    ConsoleText->setObjectName(QStringLiteral("ConsoleText"));
    ConsoleText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const auto label = [page1](const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), page1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    const auto field = [page1](const char *name) {
        auto *f = new QLineEdit(page1);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    const auto button = [](QWidget *parentWidget, const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, parentWidget);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    // layoutControls finds these four labels by their order of creation, not by name, so a new
    // label on this page must come after them or have its own row added there.
    label("Serial Number")->setGeometry(20, 417, 100, 20);
    SerialNumberField = field("SerialNumberField");
    label("HW Version")->setGeometry(20, 442, 100, 22);
    HWVersionField = field("HWVersionField");
    label("File URL")->setGeometry(20, 469, 100, 20);
    FileURLField = field("FileURLField");
    label("File Path")->setGeometry(20, 495, 100, 20);
    FilePathField = field("FilePathField");
    ClearBtn = button(page1, QStringLiteral("Clear Console"), "ClearBtn");
    DownloadButton = button(page1, QStringLiteral("Download"), "DownloadButton");
    FileSelect = button(page1, QStringLiteral("Choose File\u2026"), "FileSelect");
    CheckKBOOT = button(page1, QStringLiteral("Check KBOOT"), "CheckKBOOT");
    ProgramBtn1 = button(page1, QStringLiteral("Reset"), "ProgramBtn1");
    ProgramBtn = button(page1, QStringLiteral("Program Module"), "ProgramBtn");

    Separator1 = new QFrame(this);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    StatusLabel = new QLabel(QStringLiteral("Starting"), this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setTextFormat(Qt::PlainText);
    QFont statusFont = StatusLabel->font();
    statusFont.setBold(true);
    DesignFont::setSize(statusFont, 40);
    StatusLabel->setFont(statusFont);
    DoneButton = button(this, QStringLiteral("Done"), "DoneButton");
    DoneButton->setDefault(true);
    QFont doneFont = DoneButton->font();
    doneFont.setBold(true);
    DesignFont::setSize(doneFont, 20);
    DoneButton->setFont(doneFont);
    // Stays hidden until showDone. Its visibility is also what lets Return or Enter close the
    // window in keyReleaseEvent.
    DoneButton->hide();

    connect(FilePathField, &QLineEdit::textChanged, this,
            [this](const QString &t) { this->mTool.filePath = t; });
    connect(FileURLField, &QLineEdit::textChanged, this,
            [this](const QString &t) { this->mTool.fileURL = t; });
    connect(SerialNumberField, &QLineEdit::textChanged, this,
            [this](const QString &t) { this->mTool.serialNumber = t; });
    connect(HWVersionField, &QLineEdit::textChanged, this,
            [this](const QString &t) { this->mTool.hwVersion = t; });
    connect(ClearBtn, &QPushButton::clicked, this, &kbootWindow::ClearBtn_Action);
    connect(DownloadButton, &QPushButton::clicked, this, &kbootWindow::DownloadButton_Action);
    connect(FileSelect, &QPushButton::clicked, this, &kbootWindow::FileSelect_Action);
    connect(CheckKBOOT, &QPushButton::clicked, this, &kbootWindow::CheckKBOOT_Action);
    connect(ProgramBtn1, &QPushButton::clicked, this, &kbootWindow::ProgramBtn1_Action);
    connect(ProgramBtn, &QPushButton::clicked, this, &kbootWindow::ProgramBtn_Action);
    connect(DoneButton, &QPushButton::clicked, this, &kbootWindow::DoneButton_Action);
    // Runs last because layoutControls dereferences every control made above.
    layoutControls();
}

kbootWindow::~kbootWindow()
{
    // A close accepted during quitting does not pass through hideWindow, so the window can still
    // be on the menu here.
    WindowMenu::RemoveWindow(this);
    // The network manager is the reply's parent, not this window, so the transfer would otherwise
    // go on after the window is gone.
    if (mPending)
        mPending->abort();
}

std::unique_ptr<KBootConsole> kbootWindow::make(KBootTool &tool)
{
    return std::make_unique<kbootWindow>(tool);
}

// Positions are written for the 800 × 656 design size and shifted or stretched by the excess. At
// 1000 × 756, dw is 200 and dh is 100: the console grows to 960 × 488 and the separator moves from
// y 573 to 673. The minimum size keeps both from going negative.
void kbootWindow::layoutControls()
{
    const int dw = width() - kWidth;
    const int dh = height() - kHeight;
    PagePanel1->setGeometry(0, 0, 800 + dw, 572 + dh);
    ConsoleText->setGeometry(20, 20, 760 + dw, 388 + dh);
    // Direct children of the first page only, so StatusLabel, a child of the window itself, is not
    // among them. The tables below follow the labels' creation order.
    const auto labels = PagePanel1->widget(0)->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    const int labelTops[] = {417, 442, 469, 495};
    const int labelHeights[] = {20, 22, 20, 20};
    for (int i = 0; i < labels.size() && i < 4; ++i)
        labels.at(i)->setGeometry(20, labelTops[i] + dh, 100, labelHeights[i]);
    SerialNumberField->setGeometry(132, 416 + dh, 122, 22);
    HWVersionField->setGeometry(132, 442 + dh, 122, 22);
    FileURLField->setGeometry(132, 468 + dh, 534 + dw, 22);
    FilePathField->setGeometry(132, 494 + dh, 534 + dw, 22);
    ClearBtn->setGeometry(678 + dw, 417 + dh, 102, 20);
    DownloadButton->setGeometry(678 + dw, 469 + dh, 102, 20);
    FileSelect->setGeometry(678 + dw, 495 + dh, 102, 20);
    CheckKBOOT->setGeometry(20, 532 + dh, 143, 20);
    ProgramBtn1->setGeometry(175 + dw, 532 + dh, 143, 20);
    ProgramBtn->setGeometry(637 + dw, 532 + dh, 143, 20);
    Separator1->setGeometry(20, 573 + dh, 760 + dw, 4);
    StatusLabel->setGeometry(20, 577 + dh, 760 + dw, 64);
    DoneButton->setGeometry(655, 585, 132, 64); // anchored left and top, as it always was
}

void kbootWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void kbootWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    WindowMenu::AddWindow(this);
    clearFocusAll();
}

void kbootWindow::Log2Console(const QString &text)
{
    // textCursor() returns a copy, so appending moves neither the user's cursor nor the selection.
    // The text goes in as it is, with no line break added; callers supply their own.
    QTextCursor cursor = ConsoleText->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    ConsoleText->verticalScrollBar()->setValue(ConsoleText->verticalScrollBar()->maximum());
}

void kbootWindow::setStatus(const QString &text)
{
    PlainText::setLabel(StatusLabel, text);
    // Paints at once instead of waiting for the event loop, so a status set just before blocking
    // work still appears.
    repaint();
}

void kbootWindow::showDone(const QString &caption)
{
    DoneButton->setText(PlainText::caption(caption));
    DoneButton->show();
}

void kbootWindow::clearFocusAll()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void kbootWindow::showModal()
{
    // Modality takes effect when a window is shown, so it has to be set before show().
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void kbootWindow::hideWindow()
{
    hide();
    WindowMenu::RemoveWindow(this);
}

void kbootWindow::beep()
{
    QApplication::beep();
}

void kbootWindow::retire()
{
    hideWindow();
    // Deletion waits for the event loop, so this may be called from within one of the window's own
    // handlers.
    deleteLater();
}

void kbootWindow::closeEvent(QCloseEvent *event)
{
    // A tool without an application behind it is never quitting.
    const bool quitting = mTool.environment().quitting && mTool.environment().quitting();
    if (quitting) {
        event->accept();
        return;
    }
    // Ignoring the event after hiding makes close() return false and keeps the object alive, which
    // DoneButton_Action relies on when it goes on after close().
    hideWindow();
    event->ignore();
}

void kbootWindow::keyReleaseEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && DoneButton->isVisible()) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void kbootWindow::mousePressEvent(QMouseEvent *event)
{
    // A press on an empty part of the window, or on a label that passes it up, takes the cursor
    // out of the field being edited.
    clearFocusAll();
    QWidget::mousePressEvent(event);
}

// The return value says whether the command was handled here; result is written only for
// CloseWindow. That command goes through close(), so closeEvent decides between hiding and
// quitting.
bool kbootWindow::handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers, bool &result)
{
    if (itemName != QLatin1String("CloseWindow"))
        return false;
    close();
    result = true;
    return true;
}

void kbootWindow::CheckKBOOT_Action()
{
    mTool.CheckKBOOT();
}

void kbootWindow::ProgramBtn1_Action()
{
    mTool.Reset();
}

void kbootWindow::ProgramBtn_Action()
{
    mTool.Program();
}

void kbootWindow::ClearBtn_Action()
{
    ConsoleText->clear();
}

void kbootWindow::FileSelect_Action()
{
    const QString path =
        mTool.environment().chooseImageFile ? mTool.environment().chooseImageFile() : QString();
    // Without a chooser, or with nothing chosen, the earlier path stays in force.
    if (path.isEmpty())
        return;
    // Set directly as well as through the field: setText emits textChanged only when the text
    // differs. If the field shows A while a download has since changed filePath, choosing A again
    // would otherwise leave the download selected.
    mTool.filePath = QDir::toNativeSeparators(path);
    FilePathField->setText(mTool.filePath);
}

void kbootWindow::DoneButton_Action()
{
    close();
    if (mTool.environment().rebuildList)
        mTool.environment().rebuildList();
}

void kbootWindow::DownloadButton_Action()
{
    // Disabling the window stops clicks, but not a direct call to this handler.
    if (mPending)
        return;
    const QString address = mTool.fileURL;
    const QUrl url(address);
    if (!webAddress(url)) {
        // A null reply means that no request was made; the refusal is reported in the same way as
        // a failed transfer.
        downloadFinished(nullptr, address);
        return;
    }
    QNetworkRequest request(url);
    // A redirect is followed only to another web address, never to a local file.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Limits the time without any data moving, in milliseconds, not the length of the whole
    // download.
    request.setTransferTimeout(5000);
    mTooLarge = false;
    QNetworkReply *reply = mTool.network().get(request);
    mPending = reply;
    setEnabled(false);
    // Under the user-verified policy the reply waits at each redirect until redirectAllowed is
    // emitted. Aborting instead ends it with an error, which still arrives at downloadFinished
    // through finished.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (webAddress(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        // total is -1 while the server gives no length, so the received count has to be checked
        // too. A declared length over the limit stops the transfer early.
        if (received > kMaxDownload || total > kMaxDownload) {
            mTooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, address] { downloadFinished(reply, address); });
}

void kbootWindow::downloadFinished(QNetworkReply *reply, const QString &url)
{
    bool ok = false;
    if (reply) {
        // Deletion is deferred, so keptDownload can still read the reply below. The window is
        // enabled again before any message, whatever the outcome, so the user can retry.
        reply->deleteLater();
        mPending.clear();
        setEnabled(true);
        ok = keptDownload(*reply);
    }
    if (ok)
        return;
    const QString text = QStringLiteral("KBOOT Programmer: Failed to download ") + url;
    if (mTool.environment().ask)
        mTool.environment().ask->showMessage(AskUser::Icon::Stop, text);
    else
        VorloCore::Log(VorloCore::kError, text);
}

bool kbootWindow::keptDownload(QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status gives 0 and is refused along with everything else outside 200
    // to 299.
    if (reply.error() != QNetworkReply::NoError || mTooLarge || status < 200 || status >= 300)
        return false;
    // Asks for one byte beyond the limit to tell a full-sized image from a larger one: 8388608
    // bytes are kept, while 8388609 fail the size check below.
    const QByteArray body = reply.read(kMaxDownload + 1);
    const QString folder =
        mTool.environment().tempFolder.isEmpty() ? FirmwareTemp::folder() : mTool.environment().tempFolder;
    if (body.size() > kMaxDownload || folder.isEmpty())
        return false;
    // The name is fixed, so each download uses the same file instead of adding another.
    const QString target = QDir(folder).filePath(QStringLiteral("temp-file.s19"));
    const WholeFile::Result written = WholeFile::write(target, body);
    if (!written) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + written.error);
        return false;
    }
    // Changed only after the write has succeeded, so a failed download leaves the earlier choice
    // of file in place.
    mTool.filePath = QDir::toNativeSeparators(target);
    return true;
}
