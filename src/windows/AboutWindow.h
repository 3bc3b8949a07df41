#pragma once
// The About window: the application icon, the product name and the version text. One at a time
// (App.aboutWin); closing it deletes it, so the next About command builds a new one.

#include "app/MenuCommandTarget.h"

#include <QString>
#include <QWidget>

class QLabel;

class AboutWindow : public QWidget, public MenuCommandTarget {
    Q_OBJECT
public:
    // shortVersion, nonReleaseVersion (the build number) and stageCode (3 final, lower a
    // pre-release) make the version text; iconFolder holds "AppIcon128pt.png" and its @2x form.
    AboutWindow(const QString &shortVersion, int nonReleaseVersion, int stageCode, const QString &iconFolder,
                QWidget *parent = nullptr);

    // "Version 3.2.2 (v873)", " Beta" for a pre-release, the first "√ü" made "ß".
    [[nodiscard]] static QString versionText(const QString &shortVersion, int nonReleaseVersion,
                                             int stageCode);

    // "CloseWindow" closes this window only; handled.
    bool handleMenuCommand(const QString &itemName, Qt::KeyboardModifiers modifiers, bool &result) override;

    QWidget *GLIcon = nullptr;
    QLabel *AppNameStatic = nullptr;
    QLabel *VersionString = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
};
