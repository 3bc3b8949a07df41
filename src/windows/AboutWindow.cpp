/*
 * Lays out a fixed 300 x 262 dialog with a picture, a name and a version line, all placed by hand.
 * The constructor takes the raw version parts and passes them through versionText, which needs no
 * window and can be called alone. The Ctrl+W shortcut, the menu command and the close box all end
 * in closeEvent, after which Qt deletes the object.
 */
#include "windows/AboutWindow.h"

#include "platform/window/FrameHints.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>

namespace {

// The icon canvas: paints the 128-point picture at its own size, unscaled, from (0, 0).
class IconCanvas : public QWidget {
public:
    IconCanvas(const QString &folder, QWidget *parent) : QWidget(parent)
    {
        const QDir dir(folder);
        mNormal.load(dir.filePath(QStringLiteral("AppIcon128pt.png")));
        mDoubleRes.load(dir.filePath(QStringLiteral("AppIcon128pt@2x.png")));
        // With a ratio of 2 a 256-pixel picture covers 128 logical units, so both pictures fill
        // the same place on the canvas.
        if (!mDoubleRes.isNull())
            mDoubleRes.setDevicePixelRatio(2.0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Any scale above 1, such as 1.5, takes the larger picture; if that failed to load, the
        // normal one serves. When neither loaded, nothing is painted.
        const QPixmap &picture = devicePixelRatioF() > 1.0 && !mDoubleRes.isNull() ? mDoubleRes : mNormal;
        if (!picture.isNull())
            p.drawPixmap(0, 0, picture);
    }

private:
    QPixmap mNormal;
    QPixmap mDoubleRes;
};

} // namespace

QString AboutWindow::versionText(const QString &shortVersion, int nonReleaseVersion, int stageCode)
{
    QString text = QStringLiteral("Version ") + shortVersion + QStringLiteral(" (v") +
                   QString::number(nonReleaseVersion) + QStringLiteral(")");
    if (stageCode < 3)
        text += QStringLiteral(" Beta");
    const QString mangled = QStringLiteral("\u221A\u00FC");
    const qsizetype at = text.indexOf(mangled);
    if (at >= 0)
        text.replace(at, mangled.size(), QStringLiteral("\u00DF"));
    return text;
}

AboutWindow::AboutWindow(const QString &shortVersion, int nonReleaseVersion, int stageCode,
                         const QString &iconFolder, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(300, 262);

    GLIcon = new IconCanvas(iconFolder, this);
    GLIcon->setGeometry(86, 21, 128, 128);
    GLIcon->setEnabled(false);

    AppNameStatic = new QLabel(QStringLiteral("Glintar\u2122 Control"), this);
    AppNameStatic->setGeometry(0, 158, 300, 36);
    AppNameStatic->setAlignment(Qt::AlignCenter);
    AppNameStatic->setWordWrap(true);
    QFont nameFont = AppNameStatic->font();
    nameFont.setBold(true);
    nameFont.setPixelSize(24);
    AppNameStatic->setFont(nameFont);

    VersionString = new QLabel(versionText(shortVersion, nonReleaseVersion, stageCode), this);
    VersionString->setGeometry(20, 197, 260, 24);
    VersionString->setAlignment(Qt::AlignCenter);
    // Plain text keeps Qt from reading markup into a version string that comes from the caller.
    VersionString->setTextFormat(Qt::PlainText);
    QFont versionFont(QStringLiteral("Helvetica"));
    versionFont.setBold(true);
    versionFont.setPixelSize(11);
    VersionString->setFont(versionFont);
    for (QLabel *l : {AppNameStatic, VersionString}) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(palette);
    }

    auto *closeShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    // No full-screen mode (and, at a fixed size, no maximise) in any window manager.
    FrameHints::withoutFullScreen(this);
}

bool AboutWindow::handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers, bool &result)
{
    if (itemName != QStringLiteral("CloseWindow"))
        return false;
    // The deletion that follows a close is deferred to the event loop, so the object still exists
    // while the lines below run.
    close();
    result = true;
    return true;
}

void AboutWindow::closeEvent(QCloseEvent *event)
{
    // Hidden, then deleted (WA_DeleteOnClose), which empties App.aboutWin (a QPointer).
    hide();
    event->accept();
}
