#pragma once
// The preferences window's toolbar: two toggle buttons, one per page. A button's name is the
// section name ShowPrefSection takes.

#include <QToolBar>

class QAction;

class PreferenceToolbar : public QToolBar {
    Q_OBJECT
public:
    // iconFolder holds "Toolbar_Icon_General.png", "Toolbar_Icon_Framewick.png" and @2x forms.
    explicit PreferenceToolbar(const QString &iconFolder, QWidget *parent = nullptr);

    QAction *GeneralPrefsTB = nullptr;
    QAction *ScreenSelectionPrefsTB = nullptr;
};
